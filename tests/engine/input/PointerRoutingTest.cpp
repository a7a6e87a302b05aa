/*
 * Feeds simulated pointer events through the input stage and checks who receives them: a UI
 * button, a covering graphic or the pan gesture. Events are queued first and take effect in the
 * next scene.Step(), so each test queues a press, move or release, steps, and then reads the click
 * counters or the recorded gesture states. A press that lands on an interactable button is held
 * back from the gesture for the whole drag, while a press elsewhere goes to it. The fixture gives
 * each test a new scene, canvas and recognizer.
 */
#include "../ui/UITestKit.h"

#include "engine/input/GestureSystem.h"
#include "engine/input/Input.h"
#include "engine/input/PanGestureRecognizer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Engine;
using namespace UITestKit;

namespace {

// The scene is declared first, so it is built before SetUp uses it and destroyed after the
// recognizer.
class PointerRoutingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseReferenceScreen();
        canvas = &MakeCanvas();
        pan = std::make_unique<PanGestureRecognizer>();
        // Each state change is appended in order, so a test can compare the whole gesture with an
        // expected list, and an empty list means the gesture saw nothing.
        pan->onStateUpdate.Subscribe([this](PanGestureRecognizer& g) { states.push_back(g.GetState()); }).Release();
    }

    // The handler keeps a reference to the counter, so the counter must live at least as long as
    // the last step that can click the button. The tests use a local declared before the button.
    Button& CountingButton(Vector2 offset, Vector2 size, int& counter, const std::string& name = "Button")
    {
        Button& button = MakeButton(*canvas, offset, size, name);
        button.onClick.Subscribe(&button, [&counter] { ++counter; });
        return button;
    }

    // These helpers only queue an event and pass no pointer id. Tests that need several touches
    // call SimulatePointer with an id themselves.
    static void Press(Vector2 p) { Input::SimulatePointer(PointerPhase::Down, p); }
    static void Move(Vector2 p) { Input::SimulatePointer(PointerPhase::Move, p); }
    static void Release(Vector2 p) { Input::SimulatePointer(PointerPhase::Up, p); }

    TestScene scene;
    Canvas* canvas = nullptr;
    std::unique_ptr<PanGestureRecognizer> pan;
    std::vector<PanGestureRecognizer::State> states;
};

} // namespace

TEST_F(PointerRoutingTest, PressAndReleaseOnAButtonClicks)
{
    int clicks = 0;
    Button& button = CountingButton(Vector2(0.0f), Vector2(300, 120), clicks);
    const Vector2 centre = ScreenCenter(button);

    Input::SimulateTap(centre);
    EXPECT_EQ(clicks, 0) << "events wait for the next frame's input stage";
    scene.Step();
    EXPECT_EQ(clicks, 1);

    Press(centre);
    scene.Step();
    EXPECT_TRUE(button.IsPressed());
    EXPECT_EQ(Input::PressedButton(), &button);
    EXPECT_EQ(clicks, 1) << "no click on the press itself";
    // 100 to the side is within the half width of 150, so press and release share the button
    // although the pointer moved.
    Release(centre + Vector2(100, 0)); // still over the button
    scene.Step();
    EXPECT_EQ(clicks, 2);

    // All three events are handled in one step and in order. The release is 500 away, far past the
    // half height of 60, so the press is dropped without a click.
    Press(centre);
    Move(centre + Vector2(0, 500));
    Release(centre + Vector2(0, 500));
    scene.Step();
    EXPECT_EQ(clicks, 2) << "released outside";

    Press(centre + Vector2(0, 500));
    Release(centre);
    scene.Step();
    EXPECT_EQ(clicks, 2) << "pressed outside, released inside";
}

TEST_F(PointerRoutingTest, APressOnAButtonNeverReachesTheGestures)
{
    int clicks = 0;
    Button& button = CountingButton(Vector2(0.0f), Vector2(300, 120), clicks);
    const Vector2 centre = ScreenCenter(button);
    Press(centre);
    scene.Step();
    // The pointer leaves the button at the second move, 160 against a half width of 150. The
    // gesture must stay silent after that too, because the place of the press decides the route.
    for (int i = 1; i <= 5; ++i) {
        Move(centre + Vector2(80.0f * i, 0));
        scene.Step();
    }
    Release(centre + Vector2(400, 0));
    scene.Step();
    EXPECT_TRUE(states.empty()) << "the drag started on a button";
    EXPECT_EQ(clicks, 0);

    // The same drag away from any button steers.
    const Vector2 free(200, 200);
    // One step per event keeps the phases apart, so press, move and release give exactly three
    // states.
    Press(free);
    scene.Step();
    Move(free + Vector2(80, 0));
    scene.Step();
    Release(free + Vector2(80, 0));
    scene.Step();
    EXPECT_EQ(states, (std::vector<PanGestureRecognizer::State>{PanGestureRecognizer::State::Began,
                                                                  PanGestureRecognizer::State::Executing,
                                                                  PanGestureRecognizer::State::Ended}));
}

TEST_F(PointerRoutingTest, ButtonsThatAreNotInteractableLetTheDragThrough)
{
    int clicks = 0;
    Button& button = CountingButton(Vector2(0.0f), Vector2(300, 120), clicks);
    button.SetInteractable(false);
    const Vector2 centre = ScreenCenter(button);
    Press(centre);
    // 30 stays inside the button, so it is the interactable flag and not the distance that
    // prevents the click.
    Move(centre + Vector2(30, 0));
    Release(centre + Vector2(30, 0));
    scene.Step();
    EXPECT_EQ(clicks, 0);
    // Stops here on an empty list, since front() on an empty vector is undefined.
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.front(), PanGestureRecognizer::State::Began);

    // Same through a canvas group.
    states.clear();
    // The button's own flag is back on, so only the group on its canvas can block the click now.
    button.SetInteractable(true);
    canvas->GetGameObject().AddComponent<CanvasGroup>()->interactable = false;
    Input::SimulateTap(centre);
    scene.Step();
    EXPECT_EQ(clicks, 0);
}

TEST_F(PointerRoutingTest, TheTopmostButtonWins)
{
    int lower = 0, upper = 0, overlay = 0;
    Button& first = CountingButton(Vector2(0.0f), Vector2(300, 300), lower, "Lower");
    CountingButton(Vector2(50, 0), Vector2(300, 300), upper, "Upper");
    // Both buttons are 300 wide and the upper one is shifted by 50. Measured from the lower centre
    // they span -150 to 150 and -100 to 200, so 40 lies in both.
    const Vector2 overlap = ScreenCenter(first) + Vector2(40, 0);
    Input::SimulateTap(overlap);
    scene.Step();
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 1) << "drawn later, so on top";

    // -140 is inside the lower button, whose edge is at -150, but left of the upper one, which
    // starts at -100.
    Input::SimulateTap(ScreenCenter(first) - Vector2(140, 0));
    scene.Step();
    EXPECT_EQ(lower, 1) << "the part of the lower button that nothing covers";

    // A canvas with a higher sorting order is on top even when it was made first... or last.
    Canvas& popup = MakeCanvas(5, "Popup");
    Button& top = MakeButton(popup, Vector2(0.0f), Vector2(100, 100), "Top");
    top.onClick.Subscribe(&top, [&] { ++overlay; });
    Input::SimulateTap(ScreenCenter(top));
    scene.Step();
    EXPECT_EQ(overlay, 1);
    // Still 1 from the first tap: the popup's button took this press alone.
    EXPECT_EQ(upper, 1);
}

TEST_F(PointerRoutingTest, APanelOverAButtonTakesThePress)
{
    int clicks = 0;
    Button& button = CountingButton(Vector2(0.0f), Vector2(300, 120), clicks);
    // Made after the button and therefore drawn above it. Being half transparent does not let
    // presses through; raycastTarget decides that.
    Image& panel = MakeImage(*canvas, Vector2(0.0f), Vector2(1248, 2688), "Panel", Color(0, 0, 0, 0.5f));
    Input::SimulateTap(ScreenCenter(button));
    scene.Step();
    EXPECT_EQ(clicks, 0) << "covered";

    panel.raycastTarget = false; // a decoration, not a blocker
    Input::SimulateTap(ScreenCenter(button));
    scene.Step();
    EXPECT_EQ(clicks, 1);

    // A child graphic of the button (its label) passes presses up to the button.
    panel.GetGameObject().SetActive(false);
    // The icon has no click handler of its own, so the count can only rise through its parent.
    Image& icon = MakeImage(button, Vector2(0.0f), Vector2(50, 50), "Icon");
    Input::SimulateTap(ScreenCenter(icon));
    scene.Step();
    EXPECT_EQ(clicks, 2);
}

TEST_F(PointerRoutingTest, HidingOrDestroyingThePressedButtonIsSafe)
{
    int clicks = 0;
    Button& button = CountingButton(Vector2(0.0f), Vector2(300, 120), clicks);
    const Vector2 centre = ScreenCenter(button);
    Press(centre);
    scene.Step();
    // The step while hidden lets the input stage drop the press. The button is active again before
    // the release, so a press that was still remembered would show up as a click.
    button.GetGameObject().SetActive(false);
    scene.Step();
    button.GetGameObject().SetActive(true);
    Release(centre);
    scene.Step();
    EXPECT_EQ(clicks, 0);

    Press(centre);
    scene.Step();
    // Destroys the button at once while it is held down. The reference dangles from here on, so
    // the remaining lines use only the copied centre.
    Object::DestroyImmediate(&button.GetGameObject());
    Move(centre + Vector2(5, 0));
    Release(centre);
    scene.Step();
    EXPECT_EQ(clicks, 0);
    // The release must end the pointer's down state even though the pressed object no longer
    // exists.
    EXPECT_FALSE(Input::IsPointerDown());
}

TEST_F(PointerRoutingTest, MouseHoverHighlights)
{
    int clicks = 0;
    Button& button = CountingButton(Vector2(0.0f), Vector2(300, 120), clicks);
    const Vector2 centre = ScreenCenter(button);
    // A move without any press is enough to highlight; moving 400 away, beyond the half height of
    // 60, restores the normal state.
    Move(centre);
    scene.Step();
    EXPECT_EQ(button.CurrentState(), ButtonState::Highlighted);
    EXPECT_EQ(Input::PointerPosition(), centre);
    Move(centre + Vector2(0, 400));
    scene.Step();
    EXPECT_EQ(button.CurrentState(), ButtonState::Normal);
}

TEST_F(PointerRoutingTest, EachTouchIsRoutedOnItsOwn)
{
    int clicks = 0;
    Button& button = CountingButton(Vector2(0, 800), Vector2(300, 120), clicks);
    const Vector2 free(300, 2000);
    // Pointer 1 starts a drag on free space while pointer 2 presses the button, both within the
    // same frame.
    Input::SimulatePointer(PointerPhase::Down, free, 1);
    Input::SimulatePointer(PointerPhase::Down, ScreenCenter(button), 2);
    scene.Step();
    Input::SimulatePointer(PointerPhase::Move, free + Vector2(50, 0), 1);
    Input::SimulatePointer(PointerPhase::Up, ScreenCenter(button), 2);
    scene.Step();
    EXPECT_EQ(clicks, 1);
    // Two states and no Ended: pointer 2 going up must not finish the drag that pointer 1 still
    // holds.
    ASSERT_EQ(states.size(), 2u);
    EXPECT_FLOAT_EQ(pan->DeltaX(), 50.0f);
    EXPECT_EQ(pan->PointerId(), 1);
}
