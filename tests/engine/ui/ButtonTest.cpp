/*
 * Drives a button directly through its pointer methods and checks clicks, state tints and the
 * handling of click subscribers. A press begins with PointerDown, may be moved out and back or
 * cancelled, and yields a click only if PointerUp reports the pointer over the button while that
 * press is still valid. The fixture builds one canvas and one button for each test and counts
 * clicks through its own handler.
 */
#include "UITestKit.h"

#include "engine/base/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

#include <gtest/gtest.h>

using namespace Engine;
using namespace UITestKit;

namespace {

// The canvas and button pointers are set in SetUp and never deleted here; a test that destroys the
// button must not use its pointer afterwards.
class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseReferenceScreen();
        canvas = &MakeCanvas();
        button = &MakeButton(*canvas, Vector2(0.0f), Vector2(300, 120));
        // This handler is tied to the button's own object and counts alongside handlers that a
        // test adds.
        button->onClick.Subscribe(&button->GetGameObject(), [this] { ++clicks; });
    }
    TestScene scene;
    Canvas* canvas = nullptr;
    Button* button = nullptr;
    int clicks = 0;
};

} // namespace

TEST_F(ButtonTest, ClicksOnlyWhenReleasedOverItWhileInteractable)
{
    button->PointerDown();
    button->PointerUp(true);
    EXPECT_EQ(clicks, 1);

    button->PointerDown();
    button->PointerMove(false);
    button->PointerUp(false);
    EXPECT_EQ(clicks, 1) << "released outside";

    // Leaving the button does not end the press, so coming back before the release still clicks.
    button->PointerDown();
    button->PointerMove(false);
    button->PointerMove(true);
    button->PointerUp(true);
    EXPECT_EQ(clicks, 2) << "dragged out and back in";

    button->PointerDown();
    button->PointerCancel();
    // The cancel has already ended the press, so this release has nothing to complete.
    button->PointerUp(true);
    EXPECT_EQ(clicks, 2) << "cancelled press";

    button->PointerUp(true);
    EXPECT_EQ(clicks, 2) << "release without a press";

    button->PointerDown();
    button->SetInteractable(false);
    button->PointerUp(true);
    EXPECT_EQ(clicks, 2) << "switched off during the press";

    button->PointerDown();
    button->PointerUp(true);
    EXPECT_EQ(clicks, 2) << "not interactable";
    // Click reports whether it went through. It needs no press, but obeys the interactable flag
    // just as the pointer does.
    EXPECT_FALSE(button->Click());

    button->SetInteractable(true);
    EXPECT_TRUE(button->Click());
    EXPECT_EQ(clicks, 3);
}

TEST_F(ButtonTest, StatesTintTheTargetGraphic)
{
    button->normalColor = Color(1, 1, 1, 1);
    button->highlightedColor = Color(0.9f, 0.9f, 1, 1);
    button->pressedColor = Color(0.5f, 0.5f, 0.5f, 1);
    button->disabledColor = Color(0.3f, 0.3f, 0.3f, 0.5f);
    auto* image = button->GetComponent<Image>();
    image->color = Color(1, 0, 0, 1);
    ASSERT_EQ(button->GetTargetGraphic(), image);

    // Checks the state, the tint, the drawn colour and the authored colour together. When pressed,
    // red (1, 0, 0, 1) times (0.5, 0.5, 0.5, 1) is drawn as (0.5, 0, 0, 1). No frame runs between
    // most calls and their check, so a fade would make these comparisons fail.
    auto expectState = [&](ButtonState state, const Color& tint, const char* label) {
        EXPECT_EQ(button->CurrentState(), state) << label;
        EXPECT_EQ(image->Tint(), tint) << label;
        // The tint multiplies the authored colour and leaves it alone, so colour fades still work.
        EXPECT_EQ(image->DrawColor(), Graphic::Multiply(Color(1, 0, 0, 1), tint)) << label;
        EXPECT_EQ(image->GetColor(), Color(1, 0, 0, 1)) << label;
    };
    // The colours above were written straight to the fields, so the tint is refreshed by hand
    // before the first check.
    button->RefreshTint(true);
    expectState(ButtonState::Normal, button->normalColor, "idle");
    button->SetHovered(true);
    expectState(ButtonState::Highlighted, button->highlightedColor, "hovered");
    button->PointerDown();
    expectState(ButtonState::Pressed, button->pressedColor, "pressed");
    // The hover flag is still set here, but a press held outside shows Normal, not Highlighted.
    button->PointerMove(false);
    expectState(ButtonState::Normal, button->normalColor, "pressed, pointer outside");
    button->PointerUp(false);
    // Without this the button would still count as hovered when it becomes interactable again
    // below, where Normal is expected.
    button->SetHovered(false);
    button->SetInteractable(false);
    expectState(ButtonState::Disabled, button->disabledColor, "not interactable");
    button->SetInteractable(true);
    expectState(ButtonState::Normal, button->normalColor, "interactable again");

    // A canvas group above switches the button off without touching its flag; the next frame shows it.
    auto* group = canvas->GetGameObject().AddComponent<CanvasGroup>();
    group->interactable = false;
    EXPECT_FALSE(button->IsInteractable());
    EXPECT_TRUE(button->interactable);
    scene.Step();
    expectState(ButtonState::Disabled, button->disabledColor, "group not interactable");
    group->ignoreParentGroups = true; // still its own group: ignoring parents does not lift its own flag
    EXPECT_FALSE(button->IsInteractable());
}

TEST_F(ButtonTest, TintFadesOverRealTimeEvenWhenGameTimeStands)
{
    button->fadeDuration = 0.1f;
    button->pressedColor = Color(0.0f, 0.0f, 0.0f, 1.0f);
    auto* image = button->GetComponent<Image>();
    Time::SetTimeScale(0.0f);
    button->PointerDown();
    // Pressing only starts the fade; the tint stays white until a frame runs.
    EXPECT_EQ(image->Tint(), Color::White());
    // Half of the 0.1 s fade from white to black gives 0.5, although the time scale is zero.
    scene.Step(0.05);
    EXPECT_NEAR(image->Tint().r, 0.5f, 1e-3f);
    scene.Step(0.05);
    EXPECT_EQ(image->Tint(), button->pressedColor);
}

TEST_F(ButtonTest, HandlersAreRemovedByTokenOrAllAtOnce)
{
    int a = 0, b = 0, c = 0;
    GameObject* owner = scene.Create("Owner");
    const uint64_t tokenA = button->onClick.Subscribe(owner, [&] { ++a; });
    button->onClick.Subscribe(owner, [&] { ++b; });
    Connection connection = button->onClick.Subscribe([&] { ++c; });

    button->Click();
    EXPECT_EQ(a + b + c, 3);

    button->onClick.Unsubscribe(tokenA);
    connection.Disconnect();
    // Only the second owned handler and the fixture's own still run, which takes b and clicks to
    // 2.
    button->Click();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, 1);

    button->onClick.Clear();
    button->Click();
    EXPECT_EQ(b, 2);
    EXPECT_EQ(clicks, 2) << "the fixture's own handler went with Clear too";

    // A handler whose owner is gone is skipped.
    button->onClick.Subscribe(owner, [&] { ++a; });
    Object::DestroyImmediate(owner);
    button->Click();
    EXPECT_EQ(a, 1);
}

TEST_F(ButtonTest, HandlerMayDestroyTheButton)
{
    // The raw button pointer is dangling once the handler has run, so the outcome is read through
    // this reference, which becomes unset when the button is destroyed.
    Ref<Button> ref = button;
    button->onClick.Subscribe([this] { Object::DestroyImmediate(&button->GetGameObject()); }).Release();
    button->PointerDown();
    // The button is destroyed inside this call, so PointerUp must be able to return after its own
    // object is gone.
    button->PointerUp(true);
    EXPECT_FALSE(ref.IsSet());
}

TEST_F(ButtonTest, HidingThePressedButtonAbandonsThePress)
{
    button->PointerDown();
    button->GetGameObject().SetActive(false);
    EXPECT_FALSE(button->IsPressed());
    // Showing the button again does not bring the press back, so the release below counts as one
    // without a press.
    button->GetGameObject().SetActive(true);
    button->PointerUp(true);
    EXPECT_EQ(clicks, 0);
}
