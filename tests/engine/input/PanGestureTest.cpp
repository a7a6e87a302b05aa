/*
 * Drives the pan gesture with simulated pointers and keys and checks the states and sideways
 * deltas it reports. A small component owns the gesture and records each update; the fixture
 * builds it, and the tests queue input, step the scene so that it is processed, then read the
 * record. A drag goes from Possible through Began and Executing to Ended or Cancelled and back to
 * Possible, while a press released too early reports Failed. Other tests cover a gesture whose
 * owner is disabled or destroyed, a listener that destroys the gesture, a second finger, and
 * steering by keyboard.
 */
#include "support/TestScene.h"

#include "engine/scene/Behaviour.h"
#include "engine/base/Screen.h"
#include "engine/input/GestureSystem.h"
#include "engine/input/Input.h"
#include "engine/input/PanGestureRecognizer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Engine;
using State = PanGestureRecognizer::State;

// A copy of what the gesture reported at one callback. It has to be copied then, because the
// gesture moves on and is back at Possible once a drag has ended.
struct PanTestUpdate {
    State state;
    float dx;
};

/// Creates its drag gesture in its start step, as the player does, and records every update.
/// (Outside the anonymous namespace: the component macro declares a constant that must be usable.)
class PanTestSteerer : public Behaviour {
    QV_COMPONENT(PanTestSteerer, Behaviour)
public:
    float threshold = 0.0f;
    std::vector<PanTestUpdate> updates;
    std::unique_ptr<PanGestureRecognizer> pan;

    // Adds up Executing updates only, so whatever delta comes with Began, Ended or Cancelled
    // cannot disturb the comparison with the distance dragged.
    float ExecutingSum() const
    {
        float sum = 0.0f;
        for (const PanTestUpdate& u : updates)
            if (u.state == State::Executing)
                sum += u.dx;
        return sum;
    }
    std::vector<State> States() const
    {
        std::vector<State> out;
        for (const PanTestUpdate& u : updates)
            out.push_back(u.state);
        return out;
    }

protected:
    void OnStart() override
    {
        pan = std::make_unique<PanGestureRecognizer>(this, threshold);
        pan->onStateUpdate.Subscribe(this, [this](PanGestureRecognizer& g) { updates.push_back({g.GetState(), g.DeltaX()}); });
    }
};

namespace {

class PanGestureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GameObject* object = scene.Create("Player");
        // The object stays inactive until the threshold is set; otherwise OnStart could build the
        // gesture with the default of 0.
        object->SetActive(false);
        steerer = object->AddComponent<PanTestSteerer>();
        steerer->threshold = 20.0f;
        object->SetActive(true);
        scene.Step(); // start step: the gesture exists from here on
        ASSERT_NE(steerer->pan, nullptr);
    }

    // Queues an event for the next scene step; several queued before one step are handled in order
    // within that frame. With y left at its default, the drag is purely sideways.
    static void Pointer(PointerPhase phase, float x, float y = 1000.0f)
    {
        Input::SimulatePointer(phase, Vector2(x, y));
    }

    TestScene scene;
    PanTestSteerer* steerer = nullptr;
};

} // namespace

TEST_F(PanGestureTest, NothingBeginsBelowTheThreshold)
{
    Pointer(PointerPhase::Down, 500);
    scene.Step();
    Pointer(PointerPhase::Move, 510);
    scene.Step();
    // The pointer has now travelled 10 + 25 = 35 sideways, yet nothing may begin: the distance
    // from the press counts, not the length of the path.
    Pointer(PointerPhase::Move, 485, 1010); // 15 from the start: still under 20
    scene.Step();
    EXPECT_TRUE(steerer->updates.empty());
    EXPECT_EQ(steerer->pan->GetState(), State::Possible);

    Pointer(PointerPhase::Move, 530);
    scene.Step();
    // A single step delivers both updates. Began carries no movement and the Executing after it
    // carries all 30, so a listener that only sums Executing loses nothing to the threshold.
    ASSERT_EQ(steerer->States(), (std::vector<State>{State::Began, State::Executing}));
    EXPECT_FLOAT_EQ(steerer->updates[0].dx, 0.0f);
    EXPECT_FLOAT_EQ(steerer->updates[1].dx, 30.0f) << "everything moved since the press";
}

TEST_F(PanGestureTest, StatesRunInOrderAndDeltasAddUpToTheMovement)
{
    Pointer(PointerPhase::Down, 500);
    scene.Step();
    // From the press at 500 these give deltas of 40, 20, -5, -125, 1 and 169, recorded as updates
    // 1 to 6 after Began at 0.
    const float path[] = {540, 560, 555, 430, 431, 600};
    for (float x : path) {
        Pointer(PointerPhase::Move, x);
        scene.Step();
    }
    // Several moves in one frame make one update.
    Pointer(PointerPhase::Move, 610);
    // The frame ends at 650, so update 7 is 650 - 600 = 50, with no separate update for 610.
    Pointer(PointerPhase::Move, 650);
    scene.Step();
    scene.Step(); // no movement, no update
    // The release 10 to the left gives update 8, an Executing of -10, before Ended. The deltas
    // then total 140, exactly the way from 500 to 640.
    Pointer(PointerPhase::Up, 640);
    scene.Step();

    const std::vector<State> expected = {State::Began,     State::Executing, State::Executing, State::Executing,
                                         State::Executing, State::Executing, State::Executing, State::Executing,
                                         State::Executing, State::Ended};
    EXPECT_EQ(steerer->States(), expected);
    EXPECT_FLOAT_EQ(steerer->updates[2].dx, 20.0f);
    EXPECT_FLOAT_EQ(steerer->updates[4].dx, -125.0f);
    EXPECT_FLOAT_EQ(steerer->updates[7].dx, 50.0f);
    EXPECT_FLOAT_EQ(steerer->updates[8].dx, -10.0f) << "the release point's movement still counts";
    EXPECT_FLOAT_EQ(steerer->ExecutingSum(), 640.0f - 500.0f);
    EXPECT_EQ(steerer->pan->GetState(), State::Possible) << "ready for the next press";
    EXPECT_EQ(steerer->pan->ScreenPosition(), Vector2(640, 1000));

    // A new press starts again from Possible.
    steerer->updates.clear();
    // Press and move fall in the same frame, and the 40 moved is past the threshold of 20, so the
    // drag begins at once.
    Pointer(PointerPhase::Down, 100);
    Pointer(PointerPhase::Move, 60);
    scene.Step();
    EXPECT_EQ(steerer->States(), (std::vector<State>{State::Began, State::Executing}));
    EXPECT_FLOAT_EQ(steerer->ExecutingSum(), -40.0f);
}

TEST_F(PanGestureTest, TapFailsAndCancelCancels)
{
    Pointer(PointerPhase::Down, 500);
    // The pointer lifts only 5 from the press, so the gesture fails without ever reporting Began.
    Pointer(PointerPhase::Up, 505);
    scene.Step();
    EXPECT_EQ(steerer->States(), (std::vector<State>{State::Failed}));

    steerer->updates.clear();
    Pointer(PointerPhase::Down, 500);
    Pointer(PointerPhase::Move, 600);
    scene.Step();
    // The cancel arrives where the pointer already was, so no further Executing comes before
    // Cancelled.
    Pointer(PointerPhase::Cancel, 600);
    scene.Step();
    EXPECT_EQ(steerer->States(), (std::vector<State>{State::Began, State::Executing, State::Cancelled}));
    EXPECT_EQ(steerer->pan->GetState(), State::Possible);
}

TEST_F(PanGestureTest, ThresholdZeroTakesAnyMovement)
{
    // The threshold is changed on a gesture that already exists and must hold for the next press.
    steerer->pan->threshold = 0.0f;
    Pointer(PointerPhase::Down, 500);
    scene.Step();
    Pointer(PointerPhase::Move, 501);
    scene.Step();
    EXPECT_EQ(steerer->States(), (std::vector<State>{State::Began, State::Executing}));
    EXPECT_FLOAT_EQ(steerer->pan->DeltaX(), 1.0f);
}

TEST_F(PanGestureTest, GestureLeavesWithItsOwner)
{
    GestureSystem& gestures = GestureSystem::Instance();
    // The count already includes the fixture's gesture, hence one less after its owner is
    // destroyed.
    const size_t before = gestures.Count();
    Pointer(PointerPhase::Down, 500);
    Pointer(PointerPhase::Move, 600);
    scene.Step();

    // Deactivated: the drag is cancelled and further movement ignored.
    steerer->GetGameObject().SetActive(false);
    Pointer(PointerPhase::Move, 700);
    scene.Step();
    EXPECT_EQ(steerer->States().back(), State::Cancelled);
    const size_t seen = steerer->updates.size();
    // A whole new press and drag while the owner is inactive must leave no trace, not even a
    // Failed.
    Pointer(PointerPhase::Up, 700);
    Pointer(PointerPhase::Down, 100);
    Pointer(PointerPhase::Move, 300);
    scene.Step();
    EXPECT_EQ(steerer->updates.size(), seen);
    Pointer(PointerPhase::Up, 300);
    scene.Step();

    // Destroyed: the gesture leaves the system with the component.
    Object::DestroyImmediate(&steerer->GetGameObject());
    EXPECT_EQ(gestures.Count(), before - 1);
    Pointer(PointerPhase::Down, 100);
    Pointer(PointerPhase::Move, 300);
    scene.Step();
}

TEST_F(PanGestureTest, GestureHeldElsewhereIsDroppedOnceItsOwnerIsGone)
{
    GameObject* owner = scene.Create("Owner");
    auto pan = std::make_shared<PanGestureRecognizer>(owner);
    int updates = 0;
    pan->onStateUpdate.Subscribe([&](PanGestureRecognizer&) { ++updates; }).Release();
    // Constructing the gesture is enough to register it with the system.
    EXPECT_TRUE(GestureSystem::Instance().Contains(pan.get()));
    // The shared pointer keeps the gesture alive after its owner, so its destructor cannot be what
    // removes it. The system has to notice the missing owner itself and drop the gesture without
    // sending an update.
    Object::DestroyImmediate(owner);
    Pointer(PointerPhase::Down, 100);
    Pointer(PointerPhase::Move, 300);
    scene.Step();
    EXPECT_EQ(updates, 0);
    EXPECT_FALSE(GestureSystem::Instance().Contains(pan.get()));
}

TEST_F(PanGestureTest, ListenerMayDestroyTheGesture)
{
    // The recording listener subscribed earlier in OnStart, so it notes Began before this one
    // destroys the gesture. The Executing that would normally follow in the same step must not be
    // sent, which means the gesture has to cope with being deleted during its own callback.
    steerer->pan->onStateUpdate.Subscribe([this](PanGestureRecognizer& g) {
        if (g.GetState() == State::Began)
            steerer->pan.reset();
    }).Release();
    Pointer(PointerPhase::Down, 500);
    Pointer(PointerPhase::Move, 600);
    scene.Step();
    EXPECT_EQ(steerer->pan, nullptr);
    Pointer(PointerPhase::Move, 700);
    Pointer(PointerPhase::Up, 700);
    scene.Step();
    EXPECT_EQ(steerer->States(), (std::vector<State>{State::Began}));
}

TEST_F(PanGestureTest, OnePointerAtATime)
{
    Input::SimulatePointer(PointerPhase::Down, Vector2(500, 1000), 1);
    Input::SimulatePointer(PointerPhase::Down, Vector2(800, 1000), 2);
    // Pointer 1 was pressed first and owns the drag. If this move of 100 counted as well, the sum
    // would be 130 instead of 30.
    Input::SimulatePointer(PointerPhase::Move, Vector2(900, 1000), 2);
    Input::SimulatePointer(PointerPhase::Move, Vector2(530, 1000), 1);
    scene.Step();
    EXPECT_FLOAT_EQ(steerer->ExecutingSum(), 30.0f);
    Input::SimulatePointer(PointerPhase::Up, Vector2(900, 1000), 2);
    scene.Step();
    EXPECT_EQ(steerer->pan->GetState(), State::Executing) << "the other finger lifting ends nothing";
}

TEST_F(PanGestureTest, SteeringKeysDragAtASteadySpeed)
{
    Screen::SetSize(1080, 2340);
    steerer->pan->threshold = 0.0f;
    // The speed is in screen heights per second, so one frame of 1/60 s moves speed * 2340 / 60
    // pixels. Using the height makes the drag scale with the screen.
    const float perFrame = GestureSystem::KEYBOARD_STEER_SPEED * 2340.0f / 60.0f;

    Input::SimulateKey(Key::Right, true);
    scene.StepFrames(30);
    // Guards the indexing below and makes sure that the loop, which skips Began at index 0, has
    // something to check.
    ASSERT_GE(steerer->updates.size(), 2u);
    EXPECT_EQ(steerer->updates[0].state, State::Began);
    EXPECT_TRUE(GestureSystem::Instance().IsKeyboardSteering());
    for (size_t i = 1; i < steerer->updates.size(); ++i) {
        EXPECT_EQ(steerer->updates[i].state, State::Executing);
        EXPECT_NEAR(steerer->updates[i].dx, perFrame, 1e-2f);
    }
    // Thirty frames give thirty full steps, so beginning the drag costs no frame of movement.
    EXPECT_NEAR(steerer->ExecutingSum(), 30 * perFrame, 0.1f);

    Input::SimulateKey(Key::Right, false);
    scene.Step();
    EXPECT_EQ(steerer->States().back(), State::Ended);
    EXPECT_FALSE(GestureSystem::Instance().IsKeyboardSteering());

    // A steers left; left and right together stand still.
    steerer->updates.clear();
    Input::SimulateKey(Key::A, true);
    scene.StepFrames(10);
    EXPECT_NEAR(steerer->ExecutingSum(), -10 * perFrame, 0.1f);
    // The two keys cancel out, so the sum must stay where it was. Ended is expected only after
    // both have been let go.
    Input::SimulateKey(Key::D, true);
    const float held = steerer->ExecutingSum();
    scene.StepFrames(10);
    EXPECT_FLOAT_EQ(steerer->ExecutingSum(), held);
    Input::SimulateKey(Key::A, false);
    Input::SimulateKey(Key::D, false);
    scene.Step();
    EXPECT_EQ(steerer->States().back(), State::Ended);

    // A gesture switched back on while the key is held picks the keyboard drag up again.
    steerer->updates.clear();
    Input::SimulateKey(Key::Right, true);
    scene.Step();
    // Disabling the component cancels the drag although the key is still down.
    steerer->SetEnabled(false);
    scene.Step();
    EXPECT_EQ(steerer->States().back(), State::Cancelled);
    // No new key press is sent, so the drag has to restart from the key being held. Three frames
    // must give three full steps, the first one included.
    steerer->SetEnabled(true);
    steerer->updates.clear();
    scene.StepFrames(3);
    EXPECT_NEAR(steerer->ExecutingSum(), 3 * perFrame, 0.1f);
    Input::SimulateKey(Key::Right, false);
    scene.Step();

    // A tap of a key between two frames still nudges.
    steerer->updates.clear();
    // Both events arrive before the step, so by then the key is up again. The press must still
    // count for one full frame of movement, and the drag ends in the step after it.
    Input::SimulateKey(Key::Left, true);
    Input::SimulateKey(Key::Left, false);
    scene.Step();
    EXPECT_NEAR(steerer->ExecutingSum(), -perFrame, 1e-2f);
    scene.Step();
    EXPECT_EQ(steerer->States().back(), State::Ended);
}
