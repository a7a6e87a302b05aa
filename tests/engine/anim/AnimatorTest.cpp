/*
 * Tests for an animator that plays clips, follows transitions between states and calls named
 * methods on the components beside it. A test builds a controller from short clips, attaches it to
 * an object, steps a scene by a chosen frame length and compares state, times, pose and recorded
 * calls. The expected numbers rest on one frame order: update callbacks run, then animators are
 * evaluated, then post-update callbacks run. Within an evaluation, transitions are examined first,
 * and then the playing clip advances and fires the events it passes. Probe components append those
 * events to one shared list, which has to be emptied before a test reads it.
 */
#include "support/TestScene.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/assets/FieldReader.h"
#include "engine/assets/TypeDescription.h"
#include "engine/scene/Behaviour.h"
#include "engine/base/Log.h"
#include "engine/scene/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

using namespace Engine;

namespace {

// Kept outside the probes, so the record can still be read after a receiver has destroyed its own
// object. It outlives single tests, so the fixture clears it before each one, and a plain TEST has
// to do so itself.
std::vector<std::string> g_calls;

/// Receives animation events by name and records them as "label.Event".
class AnimEventProbe : public Behaviour {
    QV_COMPONENT(AnimEventProbe, Behaviour)
public:
    // Tells several probes apart in the shared list: with the default, a call to E0 is recorded as
    // "p.E0".
    std::string label = "p";
    // Runs inside the animator's event dispatch, which lets a test reset or destroy the animator
    // while events are still due.
    std::function<void(const std::string&)> onEvent;
    std::function<void()> onUpdate;
    std::function<void()> onPostUpdate;

    void E0() { Record("E0"); }
    void E1() { Record("E1"); }
    void E2() { Record("E2"); }
    // Events are matched to methods by the names given here, so the strings must equal the event
    // names used in the clips. A name described by no component on the object, such as "Roar"
    // below, ends in a warning.
    static void Describe(TypeDescription<AnimEventProbe>& d)
    {
        d.Method("E0", &AnimEventProbe::E0).Method("E1", &AnimEventProbe::E1).Method("E2", &AnimEventProbe::E2);
    }

protected:
    // Runs before the animators are evaluated, so parameters set from here count in the same
    // frame.
    void OnUpdate(float) override
    {
        if (onUpdate)
            onUpdate();
    }
    // Runs after the animators are evaluated, so it sees this frame's state and pose.
    void OnPostUpdate(float) override
    {
        if (onPostUpdate)
            onPostUpdate();
    }

private:
    void Record(const std::string& name)
    {
        // The call is recorded before the callback runs, so it stays in the list whatever the
        // callback does to this probe.
        g_calls.push_back(label + "." + name);
        if (onEvent)
            onEvent(name);
    }
};
QV_REGISTER_COMPONENT(AnimEventProbe)

/// Has no animation methods: events must pass it by.
class AnimBystander : public Behaviour {
    QV_COMPONENT(AnimBystander, Behaviour)
};
QV_REGISTER_COMPONENT(AnimBystander)

std::shared_ptr<AnimationClip> MakeClip(float duration, bool looping,
                                        std::vector<std::pair<float, std::string>> events = {})
{
    // Durations and event times are in seconds, not fractions of the clip: an event at 1.0 in a 2
    // s clip lies at its middle.
    auto clip = std::make_shared<AnimationClip>();
    clip->duration = duration;
    clip->looping = looping;
    for (auto& [time, name] : events)
        clip->AddEvent(time, name);
    return clip;
}

/// States A (default), B and C; the caller adds parameters and transitions.
std::shared_ptr<AnimatorController> ThreeStates(std::shared_ptr<AnimationClip> a = nullptr,
                                                std::shared_ptr<AnimationClip> b = nullptr,
                                                std::shared_ptr<AnimationClip> c = nullptr)
{
    auto controller = std::make_shared<AnimatorController>();
    controller->name = "Test";
    // A missing clip becomes a silent one-second loop. With that length, seconds and normalised
    // time are the same number, and a call in the list can come only from a clip the test passed
    // in.
    controller->AddState("A", a ? a : MakeClip(1.0f, true));
    controller->AddState("B", b ? b : MakeClip(1.0f, true));
    controller->AddState("C", c ? c : MakeClip(1.0f, true));
    return controller;
}

// Holds the scene and the most recently animated object. Tests that need their own hierarchy build
// it from the scene directly and leave the accessors alone.
class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override { g_calls.clear(); }

    /// An animated object with an event probe, playing `controller`.
    Animator& Animated(std::shared_ptr<const AnimatorController> controller, const std::string& name = "Fox")
    {
        // A second call replaces both pointers, so Probe() and Object() then refer to the newest
        // object while earlier ones stay in the scene.
        _object = scene.Create(name);
        _probe = _object->AddComponent<AnimEventProbe>();
        Animator* animator = _object->AddComponent<Animator>();
        animator->SetController(std::move(controller));
        return *animator;
    }
    // Dereferences without a check, as Object() does: Animated() must have run first, because both
    // pointers start as null.
    AnimEventProbe& Probe() { return *_probe; }
    GameObject& Object() { return *_object; }

    /// The calls recorded during the next frame.
    std::vector<std::string> StepAndCollect(double dt = 1.0 / 60.0)
    {
        // An index is kept rather than an iterator, because appending during the step may
        // reallocate the vector. The list must not be cleared during that step, or the index would
        // lie past its end.
        const size_t before = g_calls.size();
        scene.Step(dt);
        return std::vector<std::string>(g_calls.begin() + static_cast<std::ptrdiff_t>(before), g_calls.end());
    }

    TestScene scene;

private:
    GameObject* _object = nullptr;
    AnimEventProbe* _probe = nullptr;
};

using Calls = std::vector<std::string>;

} // namespace

// ---- parameters and transitions ----

TEST_F(AnimatorTest, StartsInTheDefaultState)
{
    auto controller = ThreeStates();
    controller->SetDefaultState("B");
    Animator& animator = Animated(controller);
    // The default state is current as soon as the controller is set, before a single frame has
    // run.
    EXPECT_TRUE(animator.IsInState("B"));
    scene.StepFrames(3);
    EXPECT_TRUE(animator.IsInState("B"));
    EXPECT_EQ(animator.CurrentStateName(), "B");
    // Three default frames of 1/60 s on a one-second clip give 0.05.
    EXPECT_NEAR(animator.NormalisedTime(), 3.0f / 60.0f, 1e-6f);
}

TEST_F(AnimatorTest, TriggerStaysSetUntilATransitionConsumesIt)
{
    auto controller = ThreeStates();
    controller->AddTrigger("Go").AddBool("Run");
    controller->AddTransition("A", "B").WhenBool("Run", true);
    controller->AddTransition("B", "C").OnTrigger("Go"); // nothing out of A uses "Go"
    Animator& animator = Animated(controller);

    // Setting a trigger that no transition out of A asks about leaves it pending instead of
    // dropping it after a frame.
    animator.SetTrigger("Go");
    scene.StepFrames(10);
    EXPECT_TRUE(animator.IsInState("A"));
    EXPECT_TRUE(animator.IsTriggerSet("Go"));

    animator.SetBool("Run", true);
    scene.Step(); // one transition per evaluation: A -> B now ...
    EXPECT_TRUE(animator.IsInState("B"));
    EXPECT_TRUE(animator.IsTriggerSet("Go"));
    scene.Step(); // ... and the waiting trigger takes B -> C at the next one, consumed there
    EXPECT_TRUE(animator.IsInState("C"));
    EXPECT_FALSE(animator.IsTriggerSet("Go"));

    // A reset trigger fires nothing.
    controller->AddTransition("C", "A").OnTrigger("Go");
    // Setting a controller starts over in its default state A, so Play has to bring the animator
    // back to C, where the new transition applies.
    animator.SetController(controller);
    animator.Play("C");
    animator.SetTrigger("Go");
    // Without this reset the new transition would take C to A within the three frames that follow.
    animator.ResetTrigger("Go");
    scene.StepFrames(3);
    EXPECT_TRUE(animator.IsInState("C"));
}

TEST_F(AnimatorTest, ParametersSetInThePerFrameStepCountInTheSameFrame)
{
    // The event at time 0 marks the moment B starts, which makes a start in a later frame show up
    // as an empty list.
    auto clipB = MakeClip(1.0f, true, {{0.0f, "E0"}});
    auto controller = ThreeStates(nullptr, clipB);
    controller->AddTrigger("Go");
    controller->AddTransition("A", "B").OnTrigger("Go");
    Animator& animator = Animated(controller);
    scene.Step();

    std::string seenAfterAllUpdates;
    Probe().onUpdate = [&] {
        animator.SetTrigger("Go");
        Probe().onUpdate = nullptr;
    };
    // Reads the state in the post-update step, to show that the transition is already done when
    // that step runs and not merely by the end of the frame.
    Probe().onPostUpdate = [&] { seenAfterAllUpdates = animator.CurrentStateName(); };
    EXPECT_EQ(StepAndCollect(), Calls({"p.E0"})); // B's start event, in this very frame
    EXPECT_TRUE(animator.IsInState("B"));
    EXPECT_EQ(seenAfterAllUpdates, "B");
    EXPECT_NEAR(animator.StateTime(), 1.0f / 60.0f, 1e-6f); // the new state also advances in that evaluation
}

TEST_F(AnimatorTest, BoolAndFloatConditions)
{
    auto controller = ThreeStates();
    controller->AddBool("Run").AddFloat("Speed", 1.0f);
    // Conditions on one transition must all hold: with Run true and Speed still 1 the animator
    // stays in A, and raising Speed to 2.5 opens the way.
    controller->AddTransition("A", "B").WhenBool("Run", true).WhenGreater("Speed", 2.0f);
    controller->AddTransition("B", "A").WhenBool("Run", false);
    controller->AddTransition("B", "C").WhenLess("Speed", 0.5f);
    Animator& animator = Animated(controller);

    animator.SetBool("Run", true);
    scene.StepFrames(2);
    EXPECT_TRUE(animator.IsInState("A")) << "Speed 1 is not above 2";
    animator.SetFloat("Speed", 2.5f);
    scene.Step();
    EXPECT_TRUE(animator.IsInState("B"));
    EXPECT_TRUE(animator.GetBool("Run"));
    scene.StepFrames(5);
    EXPECT_TRUE(animator.IsInState("B")) << "a bool keeps its value";

    animator.SetBool("Run", false);
    scene.Step();
    EXPECT_TRUE(animator.IsInState("A"));

    animator.SetBool("Run", true);
    // Speed is still 2.5 here, so setting Run again is enough to return to B.
    scene.Step();
    animator.SetFloat("Speed", 0.25f);
    EXPECT_FLOAT_EQ(animator.GetFloat("Speed"), 0.25f);
    // Run is true, which blocks the way from B to A, while 0.25 is below 0.5, so the animator goes
    // to C.
    scene.Step();
    EXPECT_TRUE(animator.IsInState("C"));
}

TEST_F(AnimatorTest, ExitTimeOnAClipThatDoesNotLoop)
{
    auto controller = ThreeStates(MakeClip(1.0f, false));
    controller->AddTransition("A", "B").AtExitTime(0.5f);
    Animator& animator = Animated(controller);
    // Transitions are looked at before the clip advances: the evaluation after the one that reached 0.5.
    scene.StepFrames(5, 0.1);
    EXPECT_TRUE(animator.IsInState("A"));
    // Reaching the exit time does not cause the change within the same evaluation: A shows 0.5
    // here, and the next step finds it there and leaves.
    EXPECT_NEAR(animator.NormalisedTime(), 0.5f, 1e-6f);
    scene.Step(0.1);
    EXPECT_TRUE(animator.IsInState("B"));

    // Exit times past a non-looping clip's end count as its end.
    auto late = ThreeStates(MakeClip(0.5f, false));
    late->AddTransition("A", "C").AtExitTime(3.0f);
    animator.SetController(late);
    // Four steps of 0.1 s in a 0.5 s clip give 0.4 / 0.5 = 0.8. The fifth reaches the end, and the
    // sixth sees the clip at 1.0, which satisfies the exit time of 3.0 because that is cut down to
    // the end.
    scene.StepFrames(4, 0.1);
    EXPECT_NEAR(animator.NormalisedTime(), 0.8f, 1e-6f);
    scene.Step(0.1);
    EXPECT_TRUE(animator.IsInState("A"));
    EXPECT_FLOAT_EQ(animator.NormalisedTime(), 1.0f);
    scene.Step(0.1);
    EXPECT_TRUE(animator.IsInState("C"));
}

// For an exit time below 1 on a looping clip, the fraction of the current loop counts, not the
// total time played. With 0.75 the transition is open from 0.75 to the end of each loop and closed
// again when the next one begins.
TEST_F(AnimatorTest, ExitTimeInsideALoopOpensOncePerLoop)
{
    auto controller = ThreeStates(MakeClip(1.0f, true));
    controller->AddBool("Go");
    controller->AddTransition("A", "B").AtExitTime(0.75f).WhenBool("Go", true);
    controller->AddTransition("B", "A").WhenBool("Go", false);
    Animator& animator = Animated(controller);

    // Condition met inside the open part of the loop (0.8): the transition fires at once.
    scene.StepFrames(8, 0.1);
    animator.SetBool("Go", true);
    scene.Step(0.1);
    EXPECT_TRUE(animator.IsInState("B"));

    // Met early in the second loop (1.2): it waits for 0.75 of that loop.
    animator.SetBool("Go", false);
    scene.Step(0.1);
    ASSERT_TRUE(animator.IsInState("A"));
    // The step that returned to A also advanced it to 0.1, so eleven more steps bring it to 1.2.
    scene.StepFrames(11, 0.1);
    ASSERT_NEAR(animator.NormalisedTime(), 1.2f, 1e-5f);
    animator.SetBool("Go", true);
    // The fractions looked at are 0.2 to 0.7, all below 0.75. The sixth step leaves the clip at
    // 1.8, which is first examined by the step after it.
    scene.StepFrames(6, 0.1); // looked at 1.2 ... 1.7
    EXPECT_TRUE(animator.IsInState("A"));
    scene.Step(0.1); // looks at 1.8
    EXPECT_TRUE(animator.IsInState("B"));
}

TEST_F(AnimatorTest, AnyStateTransitionsLeaveEveryStateButNotTheirOwnTarget)
{
    auto controller = ThreeStates(nullptr, MakeClip(1.0f, true, {{0.0f, "E0"}}));
    controller->AddTrigger("Win").AddBool("Run");
    controller->AddTransition("A", "C").WhenBool("Run", true);
    controller->AddAnyStateTransition("B").OnTrigger("Win");
    Animator& animator = Animated(controller);

    for (const char* from : {"A", "C"}) {
        // Puts the animator into the state under test, since the previous round ended in B. The
        // trigger is set only after a frame there, so the move to B starts from a state that is
        // really playing.
        animator.Play(from);
        scene.Step();
        ASSERT_TRUE(animator.IsInState(from));
        animator.SetTrigger("Win");
        scene.Step();
        EXPECT_TRUE(animator.IsInState("B")) << from;
        EXPECT_FALSE(animator.IsTriggerSet("Win"));
    }

    // In B the transition would only restart B, which it may not: the trigger waits.
    scene.StepFrames(5);
    // Entering B has already recorded its start event. After clearing, another E0 could come only
    // from a restart, as the few frames played here stay well short of B's one-second loop point.
    g_calls.clear();
    animator.SetTrigger("Win");
    scene.StepFrames(3);
    EXPECT_TRUE(g_calls.empty()) << "B was restarted";
    EXPECT_TRUE(animator.IsTriggerSet("Win"));

    // Allowed to, it restarts B (its start event fires again).
    auto restarting = ThreeStates(nullptr, MakeClip(1.0f, true, {{0.0f, "E0"}}));
    restarting->AddTrigger("Win");
    restarting->AddAnyStateTransition("B").OnTrigger("Win").canTransitionToSelf = true;
    animator.SetController(restarting);
    animator.Play("B");
    // Thirty frames bring B to 0.5 s, far from its loop point. The E0 and the state time of one
    // frame checked below can therefore only result from a restart.
    scene.StepFrames(30);
    g_calls.clear();
    animator.SetTrigger("Win");
    scene.Step();
    EXPECT_EQ(g_calls, Calls({"p.E0"}));
    EXPECT_NEAR(animator.StateTime(), 1.0f / 60.0f, 1e-6f);
}

// Rebind acts at once on state and parameters, but playing the default state, including its start
// event, waits for the next evaluation.
TEST_F(AnimatorTest, RebindGoesBackToTheDefaultStateWithDefaultParameters)
{
    auto controller = ThreeStates(MakeClip(1.0f, true, {{0.0f, "E0"}}));
    // Run and Speed have defaults other than false and zero, so the test can tell restoring the
    // defaults from merely clearing the values.
    controller->AddTrigger("Win").AddTrigger("Lose").AddBool("Run", true).AddFloat("Speed", 2.0f);
    controller->AddTransition("A", "B").OnTrigger("Win");
    controller->AddTransition("A", "C").WhenBool("Run", false);
    Animator& animator = Animated(controller);
    animator.SetTrigger("Win");
    scene.StepFrames(20);
    ASSERT_TRUE(animator.IsInState("B"));
    animator.SetTrigger("Lose");
    animator.SetFloat("Speed", 7.0f);

    g_calls.clear();
    animator.Rebind();
    EXPECT_TRUE(animator.IsInState("A"));
    EXPECT_FLOAT_EQ(animator.StateTime(), 0.0f);
    EXPECT_FALSE(animator.IsTriggerSet("Lose"));
    EXPECT_TRUE(animator.GetBool("Run"));
    EXPECT_FLOAT_EQ(animator.GetFloat("Speed"), 2.0f);
    EXPECT_TRUE(g_calls.empty()) << "the default state starts at the next evaluation";

    // Set right after the reset, a parameter takes effect at that evaluation.
    animator.SetTrigger("Win");
    // A is started, which fires its E0, and left for B within the same evaluation. B's clip is
    // silent, so the single call belongs to A.
    EXPECT_EQ(StepAndCollect(), Calls({"p.E0"}));
    EXPECT_TRUE(animator.IsInState("B"));
}

TEST_F(AnimatorTest, PlayJumpsToAStateAtANormalisedTime)
{
    auto controller = ThreeStates(nullptr, nullptr, MakeClip(2.0f, false, {{0.5f, "E1"}, {1.0f, "E2"}}));
    Animator& animator = Animated(controller);
    scene.Step();
    // The second argument is a fraction of the clip: 0.5 of 2 s is 1 s.
    animator.Play("C", 0.5f);
    EXPECT_TRUE(animator.IsInState("C"));
    EXPECT_FLOAT_EQ(animator.StateTime(), 1.0f);
    // It starts at 1 s: the event placed there fires as the state starts, the one before it never.
    EXPECT_EQ(StepAndCollect(0.1), Calls({"p.E2"}));

    LogCapture log;
    // An unknown state name is logged and leaves the current state as it was.
    animator.Play("Nowhere");
    EXPECT_TRUE(animator.IsInState("C"));
    EXPECT_TRUE(log.Contains("Play(\"Nowhere\")"));
}

// Setters and getters both report a name they can't use. The repeated call with "Jump" logs once,
// while the other names still get their own message.
TEST_F(AnimatorTest, UnknownParametersWarnOnceAndChangeNothing)
{
    auto controller = ThreeStates();
    controller->AddBool("Run");
    Animator& animator = Animated(controller);
    LogCapture log;
    animator.SetTrigger("Jump");
    animator.SetTrigger("Jump");
    animator.SetTrigger("Run"); // a bool, not a trigger
    EXPECT_FALSE(animator.GetBool("Walk"));
    EXPECT_EQ(log.Count("SetTrigger(\"Jump\")"), 1);
    EXPECT_TRUE(log.Contains("SetTrigger(\"Run\")"));
    EXPECT_TRUE(log.Contains("GetBool(\"Walk\")"));
    // Shows that setting the bool as a trigger did not write to it.
    EXPECT_FALSE(animator.GetBool("Run"));
}

// ---- playback speed and animation events ----

TEST(AnimatorEvents, FireOncePerCrossingAtAnySpeedAndFrameLength)
{
    // Loop length and event times that share no period with the frame grid, so no event sits on a frame boundary.
    const double length = 0.7183;
    // Doubles serve the expected times, while the clip and the animator's speed get floats. The
    // gap check in the frame loop keeps that difference in rounding from deciding a case.
    const std::vector<std::pair<double, std::string>> events = {{0.0, "E0"}, {0.1777, "E1"}, {0.5179, "E2"}};
    struct Case {
        float speed;
        double dt;
    };
    // One frame advances the clip by anything from 1/120 s to 1 s. The longest advance exceeds the
    // 0.7183 s loop, so a single frame can hold the same event twice.
    const Case cases[] = {{0.5f, 1.0 / 60.0}, {1.0f, 1.0 / 60.0}, {3.0f, 1.0 / 60.0}, {10.0f, 1.0 / 60.0},
                          {0.5f, 0.1},        {1.0f, 0.1},        {3.0f, 0.1},        {10.0f, 0.1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("speed " + std::to_string(c.speed) + ", frame " + std::to_string(c.dt));
        TestScene scene;
        // This test does not use the fixture, and it runs several cases, so the list is emptied
        // for each of them.
        g_calls.clear();
        GameObject* object = scene.Create("Fox");
        object->AddComponent<AnimEventProbe>();
        auto clip = MakeClip(static_cast<float>(length), true);
        for (const auto& [time, name] : events)
            clip->AddEvent(static_cast<float>(time), name);
        auto controller = std::make_shared<AnimatorController>();
        controller->AddState("Run", clip);
        Animator* animator = object->AddComponent<Animator>();
        animator->SetController(controller);
        animator->speed = c.speed;

        // Each case covers 2.1 s of scene time: 126 frames of 1/60 s or 21 frames of 0.1 s.
        const int frames = static_cast<int>(std::lround(2.1 / c.dt));
        size_t total = 0;
        for (int frame = 1; frame <= frames; ++frame) {
            // Both ends are computed from the frame number in total played time, not wrapped to
            // the loop and not summed up, so rounding does not build up in the expectation.
            const double from = (frame - 1) * c.dt * c.speed;
            const double to = frame * c.dt * c.speed;
            // Every occurrence k x length + e in (from, to], in time order; the clip's start fires the one at 0.
            std::vector<std::pair<double, std::string>> due;
            for (int k = 0; k * length <= to; ++k)
                for (const auto& [time, name] : events) {
                    // At speed 10 with 0.1 s frames, frame 1 covers 0 to 1.0. That holds 0, 0.1777
                    // and 0.5179 from the first loop, then 0.7183 and 0.896 from the second, so
                    // E0, E1, E2, E0, E1 are expected.
                    const double at = k * length + time;
                    ASSERT_GT(std::fabs(at - to), 1e-4) << "an event on a frame boundary makes the case ambiguous";
                    // An event exactly at a frame's end belongs to that frame and not to the next,
                    // so none counts twice. Time 0 has no earlier frame to belong to and is added
                    // to the first.
                    if ((at > from && at <= to) || (frame == 1 && at == 0.0))
                        due.push_back({at, name});
                }
            // Calls are compared in order, so the expectation has to be in time order across
            // loops, whatever order the event table has.
            std::stable_sort(due.begin(), due.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
            Calls expected;
            for (const auto& [at, name] : due)
                expected.push_back("p." + name);

            const size_t before = g_calls.size();
            scene.Step(c.dt);
            const Calls got(g_calls.begin() + static_cast<std::ptrdiff_t>(before), g_calls.end());
            // Comparing the whole sequence per frame catches lost, doubled, late and swapped
            // events, which a total at the end could miss.
            ASSERT_EQ(got, expected) << "frame " << frame;
            total += got.size();
        }
        // A sanity floor on the table itself: the fast cases cross many loops, several in one frame.
        const double played = frames * c.dt * c.speed;
        // In the fastest case with 0.1 s frames, 21 s are played, which is 29 full loops and so at
        // least 87 events.
        EXPECT_GE(total, static_cast<size_t>(std::floor(played / length)) * events.size());
    }
}

TEST_F(AnimatorTest, EventAtTimeZeroFiresWhenTheClipStartsAndAtEveryLoop)
{
    Animator& animator = Animated(ThreeStates(MakeClip(0.5f, true, {{0.0f, "E0"}, {0.5f, "E2"}})));
    EXPECT_TRUE(g_calls.empty()) << "nothing before the first evaluation";
    EXPECT_EQ(StepAndCollect(0.1), Calls({"p.E0"}));
    scene.StepFrames(3, 0.1);
    EXPECT_EQ(g_calls, Calls({"p.E0"}));
    // At the loop point the end of one loop and the start of the next are both passed, in that order.
    EXPECT_EQ(StepAndCollect(0.15), Calls({"p.E2", "p.E0"}));
    // Normalised time goes on counting past the loop point: 0.55 s in a 0.5 s clip is 1.1.
    EXPECT_NEAR(animator.NormalisedTime(), 1.1f, 1e-5f);
}

TEST_F(AnimatorTest, NonLoopingClipFiresItsLastEventOnceAndHolds)
{
    Animator& animator = Animated(ThreeStates(MakeClip(0.5f, false, {{0.5f, "E2"}})));
    scene.StepFrames(4, 0.1);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(StepAndCollect(0.1), Calls({"p.E2"}));
    // Two more seconds add no call and no time: the clip holds at its end, and staying on the last
    // event does not fire it again.
    scene.StepFrames(20, 0.1);
    EXPECT_EQ(g_calls.size(), 1u);
    EXPECT_FLOAT_EQ(animator.StateTime(), 0.5f);
    EXPECT_FLOAT_EQ(animator.NormalisedTime(), 1.0f);
}

TEST_F(AnimatorTest, SpeedZeroFreezesAndNegativeSpeedPlaysBackward)
{
    Animator& animator = Animated(ThreeStates(MakeClip(1.0f, true, {{0.2f, "E1"}, {0.4f, "E2"}, {0.95f, "E0"}})));
    scene.StepFrames(5, 0.1); // to 0.5: E1, E2
    EXPECT_EQ(g_calls, Calls({"p.E1", "p.E2"}));

    // The zero speed stops the clip right after E2 and before E0. Ten frames at normal speed would
    // have passed E0 at 0.95 and wrapped, so the unchanged count shows that time really stood
    // still.
    animator.speed = 0.0f;
    scene.StepFrames(10, 0.1);
    EXPECT_EQ(g_calls.size(), 2u);
    EXPECT_NEAR(animator.StateTime(), 0.5f, 1e-6f);

    g_calls.clear();
    // Each 0.1 s frame now moves the clip back by 0.2 s.
    animator.speed = -2.0f;
    EXPECT_EQ(StepAndCollect(0.1), Calls({"p.E2"})); // 0.5 -> 0.3
    EXPECT_EQ(StepAndCollect(0.1), Calls({"p.E1"})); // 0.3 -> 0.1
    EXPECT_EQ(StepAndCollect(0.1), Calls({"p.E0"})); // 0.1 -> -0.1: wraps into the previous loop's end
    // State time stays within the clip: 0.1 minus 0.2 wraps to 0.9, and going back from 1.0 to 0.9
    // passes E0 at 0.95.
    EXPECT_NEAR(animator.StateTime(), 0.9f, 1e-5f);

    // Not looping: backward play stops at the start, passing the event placed there once.
    auto once = ThreeStates(MakeClip(1.0f, false, {{0.0f, "E0"}, {0.5f, "E1"}}));
    animator.SetController(once);
    animator.speed = 1.0f;
    scene.StepFrames(8, 0.1);
    g_calls.clear();
    animator.speed = -1.0f;
    // Twelve frames back from 0.8 would reach -0.4. The clip stops at 0 instead, and the frames
    // spent waiting there do not repeat E0.
    scene.StepFrames(12, 0.1);
    EXPECT_EQ(g_calls, Calls({"p.E1", "p.E0"}));
    EXPECT_FLOAT_EQ(animator.StateTime(), 0.0f);
}

TEST_F(AnimatorTest, EventsReachEveryComponentWithTheMethodDisabledOnesToo)
{
    Animated(ThreeStates(MakeClip(1.0f, true, {{0.25f, "E1"}})));
    Object().AddComponent<AnimBystander>();
    auto* second = Object().AddComponent<AnimEventProbe>();
    second->label = "off";
    // Disabling a component stops neither its described methods from being found nor the event
    // from being delivered to it.
    second->SetEnabled(false);
    GameObject* child = scene.Create("Child", &Object().GetTransform());
    child->AddComponent<AnimEventProbe>()->label = "child"; // only the animator's own object receives

    scene.StepFrames(3, 0.1);
    // Three steps reach 0.3 and pass the event at 0.25 once. The enabled probe was added first and
    // is called first.
    EXPECT_EQ(g_calls, Calls({"p.E1", "off.E1"}));
}

TEST_F(AnimatorTest, AnEventWithoutAReceiverWarnsOnce)
{
    Animated(ThreeStates(MakeClip(0.2f, true, {{0.1f, "Roar"}})));
    LogCapture log;
    // The event at 0.1 in a 0.2 s loop is passed five times within this second, yet the warning
    // appears once.
    scene.StepFrames(10, 0.1);
    EXPECT_EQ(log.Count("Animation event \"Roar\""), 1);
}

TEST_F(AnimatorTest, ReceiversMayResetDeactivateOrDestroyTheAnimator)
{
    // Each case: a receiver of E1 acts, and the events still due in that frame must not fire.
    struct Case {
        const char* name;
        std::function<void(Animator&, GameObject&)> act;
        // Destroying only the animator leaves its object in place, unlike destroying the object
        // itself.
        bool objectSurvives;
    };
    const Case cases[] = {
        {"rebind", [](Animator& a, GameObject&) { a.Rebind(); }, true},
        {"deactivate", [](Animator&, GameObject& o) { o.SetActive(false); }, true},
        {"destroy at once", [](Animator&, GameObject& o) { Object::DestroyImmediate(&o); }, false},
        {"destroy the animator", [](Animator& a, GameObject&) { Object::DestroyImmediate(&a); }, true},
    };
    for (const Case& c : cases) {
        TestScene fresh;
        g_calls.clear();
        Animator& animator = Animated(ThreeStates(MakeClip(0.1f, true, {{0.02f, "E1"}, {0.05f, "E2"}})));
        // A Ref can be asked afterwards whether its object still exists, which a plain pointer to
        // a destroyed object could not answer.
        Ref<GameObject> object = &Object();
        Probe().onEvent = [&](const std::string& name) {
            if (name == "E1")
                c.act(animator, Object());
        };
        fresh.Step(1.0); // ten loops in one frame
        // One E1 is all that may be recorded: E2 of the same loop and the events of later loops
        // must be dropped once the receiver has acted.
        EXPECT_EQ(g_calls, Calls({"p.E1"})) << c.name;
        EXPECT_EQ(object.IsSet(), c.objectSurvives) << c.name;
        fresh.StepFrames(2);
    }
}

TEST_F(AnimatorTest, CrossFadeBlendsChannelsAndBothClipsFire)
{
    GameObject* fox = scene.Create("Fox");
    GameObject* leg = scene.Create("Leg", &fox->GetTransform());
    // Sets the rest pose. The blend below starts x from this 1, because clip A has no track for
    // it.
    leg->GetTransform().SetLocalPosition(Vector3(1.0f, 0.0f, 0.0f));
    fox->AddComponent<AnimEventProbe>();

    auto a = MakeClip(0.4f, true, {{0.2f, "E1"}});
    // A holds y at 0 and B holds it at 2, so during the blend y is simply twice the blend weight.
    a->AddTrack("Leg", AnimatedProperty::LocalPositionY, AnimationCurve::Constant(0.0f, 1.0f, 0.0f));
    auto b = MakeClip(1.0f, true, {{0.1f, "E2"}});
    b->AddTrack("Leg", AnimatedProperty::LocalPositionY, AnimationCurve::Constant(0.0f, 1.0f, 2.0f));
    b->AddTrack("Leg", AnimatedProperty::LocalPositionX, AnimationCurve::Constant(0.0f, 1.0f, 4.0f));
    auto controller = ThreeStates(a, b);
    controller->AddTrigger("Go");
    controller->AddTransition("A", "B").OnTrigger("Go").BlendOver(0.5f);
    Animator* animator = fox->AddComponent<Animator>();
    animator->SetController(controller);

    // Steps of 0.125 s are exact in binary and divide the 0.5 s blend into quarters.
    scene.Step(0.125);
    EXPECT_FLOAT_EQ(leg->GetTransform().LocalPosition().y, 0.0f);
    animator->SetTrigger("Go");
    g_calls.clear();
    scene.Step(0.125); // blend starts; a quarter of it done
    EXPECT_TRUE(animator->IsInTransition());
    // The target counts as the current state from the first frame of the blend, while the state
    // being left is available separately.
    EXPECT_TRUE(animator->IsInState("B"));
    EXPECT_EQ(animator->PreviousStateName(), "A");
    EXPECT_NEAR(leg->GetTransform().LocalPosition().y, 0.5f, 1e-5f);
    // x is driven by B only: it blends from the rest value 1 toward 4.
    EXPECT_NEAR(leg->GetTransform().LocalPosition().x, 1.0f * 0.75f + 4.0f * 0.25f, 1e-5f);
    // Both clips advance during the blend: A goes from 0.125 to 0.25 and B from 0 to 0.125. The
    // outgoing state's event comes first.
    EXPECT_EQ(g_calls, Calls({"p.E1", "p.E2"})); // A passes 0.2, B passes 0.1

    // Half of the blend is done here, giving y = 1, and the two steps after it complete the 0.5 s.
    scene.Step(0.125);
    EXPECT_NEAR(leg->GetTransform().LocalPosition().y, 1.0f, 1e-5f);
    scene.StepFrames(2, 0.125);
    EXPECT_FALSE(animator->IsInTransition());
    EXPECT_NEAR(leg->GetTransform().LocalPosition().y, 2.0f, 1e-5f);
    EXPECT_NEAR(leg->GetTransform().LocalPosition().x, 4.0f, 1e-5f);

    g_calls.clear();
    scene.StepFrames(8, 0.125); // one second of B alone
    // B runs from 0.5 to 1.5 and passes its event once, at 1.1. If A were still advancing, its E1
    // would turn up as well.
    EXPECT_EQ(g_calls, Calls({"p.E2"}));
}

// ---- animated channels ----

TEST_F(AnimatorTest, TracksMoveTheRootAndChildrenByPath)
{
    GameObject* fox = scene.Create("Fox");
    GameObject* body = scene.Create("Body", &fox->GetTransform());
    GameObject* leg = scene.Create("LegL", &body->GetTransform());
    GameObject* tail = scene.Create("Tail", &body->GetTransform());
    // Non-zero x and z on the leg, and a tilt about x on the body below, reveal any channel that
    // is overwritten although no track drives it.
    leg->GetTransform().SetLocalPosition(Vector3(0.3f, 0.0f, -0.2f));
    body->GetTransform().SetLocalEulerAngles(Vector3(10.0f, 0.0f, 0.0f));

    auto clip = MakeClip(1.0f, false);
    // A path names child objects step by step, starting below the animator's own object.
    clip->AddTrack("Body/LegL", AnimatedProperty::LocalPositionY, AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 2.0f));
    clip->AddTrack("Body", AnimatedProperty::LocalEulerY, AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 90.0f));
    clip->AddTrack("", AnimatedProperty::LocalScaleX, AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 3.0f));
    AnimationCurve hide;
    hide.AddKey(0.0f, 1.0f);
    hide.AddKey(0.5f, 0.0f);
    // An interpolated value between the keys 1 and 0 would be 0.5 at 0.25 s. The track holds its
    // last key instead, so the tail switches off exactly at 0.5.
    clip->AddTrack("Body/Tail", AnimatedProperty::Active, hide);
    auto controller = std::make_shared<AnimatorController>();
    controller->AddState("Wag", clip);
    fox->AddComponent<Animator>()->SetController(controller);

    scene.Step(0.25);
    EXPECT_TRUE(tail->ActiveSelf()) << "on/off tracks step: still on before the key at 0.5";
    // The clip is now at half its length, so the linear tracks give y = 1 from 0 to 2, 45 degrees
    // from 0 to 90, and scale 2 from 1 to 3.
    scene.Step(0.25);
    const Vector3 legPosition = leg->GetTransform().LocalPosition();
    EXPECT_NEAR(legPosition.y, 1.0f, 1e-5f);
    EXPECT_NEAR(legPosition.x, 0.3f, 1e-6f) << "channels without a track are left alone";
    EXPECT_NEAR(legPosition.z, -0.2f, 1e-6f);
    const Vector3 bodyEuler = body->GetTransform().LocalEulerAngles();
    EXPECT_NEAR(bodyEuler.y, 45.0f, 1e-3f);
    EXPECT_NEAR(bodyEuler.x, 10.0f, 1e-3f) << "undriven angles keep the pose the object had";
    EXPECT_NEAR(fox->GetTransform().LocalScale().x, 2.0f, 1e-5f);
    EXPECT_FLOAT_EQ(fox->GetTransform().LocalScale().y, 1.0f);
    EXPECT_FALSE(tail->ActiveSelf());
}

TEST_F(AnimatorTest, AMissingTrackPathWarnsOnceAndTheRestStillPlays)
{
    GameObject* fox = scene.Create("Fox");
    auto clip = MakeClip(1.0f, true);
    clip->AddTrack("Body/Nope", AnimatedProperty::LocalPositionY, AnimationCurve::Constant(0.0f, 1.0f, 5.0f));
    clip->AddTrack("", AnimatedProperty::LocalPositionY, AnimationCurve::Constant(0.0f, 1.0f, 3.0f));
    auto controller = std::make_shared<AnimatorController>();
    controller->AddState("Idle", clip);
    // Capturing begins before the controller is set, so the warning is counted whether it comes
    // while binding or while playing.
    LogCapture log;
    fox->AddComponent<Animator>()->SetController(controller);
    scene.StepFrames(5);
    EXPECT_EQ(log.Count("\"Body/Nope\""), 1);
    EXPECT_FLOAT_EQ(fox->GetTransform().LocalPosition().y, 3.0f);
}

TEST_F(AnimatorTest, AnimatedPoseIsInPlaceBeforeTheAfterAllUpdatesSteps)
{
    auto clip = MakeClip(1.0f, false);
    clip->AddTrack("", AnimatedProperty::LocalPositionY, AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f));
    auto controller = std::make_shared<AnimatorController>();
    controller->AddState("Rise", clip);
    Animated(controller);
    // The value -1 lies outside the curve's range, so a callback that did not run can't pass for a
    // pose of 0.
    float seenInUpdate = -1.0f;
    float seenAfter = -1.0f;
    Probe().onUpdate = [&] { seenInUpdate = Object().GetTransform().Position().y; };
    Probe().onPostUpdate = [&] { seenAfter = Object().GetTransform().Position().y; };
    scene.Step(0.25);
    EXPECT_FLOAT_EQ(seenInUpdate, 0.0f);
    EXPECT_NEAR(seenAfter, 0.25f, 1e-6f);
    scene.Step(0.25);
    // Update code sees the pose left by the previous frame, 0.25, while post-update code already
    // sees this frame's 0.5.
    EXPECT_NEAR(seenInUpdate, 0.25f, 1e-6f);
    EXPECT_NEAR(seenAfter, 0.5f, 1e-6f);
}

// ---- activation ----

TEST_F(AnimatorTest, InactiveObjectIsNotEvaluatedAndDeactivationResets)
{
    auto controller = ThreeStates(MakeClip(1.0f, true, {{0.0f, "E0"}, {0.1f, "E1"}}));
    controller->AddBool("Run");
    controller->AddTransition("A", "B").WhenBool("Run", true);
    GameObject* parent = scene.Create("Rig");
    GameObject* fox = scene.Create("Fox", &parent->GetTransform());
    fox->AddComponent<AnimEventProbe>();
    Animator* animator = fox->AddComponent<Animator>();
    animator->SetController(controller);
    // Only the parent is switched off, so the test covers an animator whose own object is still
    // marked active.
    parent->SetActive(false);

    scene.StepFrames(10, 0.1);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_FLOAT_EQ(animator->StateTime(), 0.0f);
    // An animator in an inactive hierarchy is not even registered with the system, rather than
    // being registered and skipped.
    EXPECT_EQ(AnimationSystem::Instance().AnimatorCount(), 0u);

    parent->SetActive(true);
    // The first evaluation fires the start event and also covers 0 to 0.1, so the event at its
    // very end is included.
    EXPECT_EQ(StepAndCollect(0.1), Calls({"p.E0", "p.E1"}));

    animator->SetBool("Run", true);
    scene.Step(0.1);
    ASSERT_TRUE(animator->IsInState("B"));
    // The reset happens during this call, with no frame in between: state and parameters are
    // already back to their defaults in the checks that follow.
    parent->SetActive(false);
    EXPECT_TRUE(animator->IsInState("A"));
    EXPECT_FALSE(animator->GetBool("Run"));
    parent->SetActive(true);
    g_calls.clear();
    // The shorter step ends before E1 at 0.1, so E0 alone shows that A began again from its start.
    EXPECT_EQ(StepAndCollect(0.05), Calls({"p.E0"}));
    EXPECT_TRUE(animator->IsInState("A"));

    // A disabled animator is not evaluated either.
    animator->SetEnabled(false);
    scene.StepFrames(5, 0.1);
    // The one call left is the E0 from above. Had the clip gone on from 0.05, it would have passed
    // E1.
    EXPECT_EQ(g_calls.size(), 1u);
}

TEST_F(AnimatorTest, DescribedFieldsSetControllerAndSpeed)
{
    GameObject* fox = scene.Create("Fox");
    // Keeps the animator from running until its fields have been read, as the object is activated
    // at the end.
    fox->SetActive(false);
    Animator* animator = fox->AddComponent<Animator>();
    const TypeInfo* type = TypeRegistry::Find("Animator");
    ASSERT_NE(type, nullptr);
    ASSERT_NE(type->FindField("speed"), nullptr);
    ASSERT_NE(type->FindField("controller"), nullptr);

    FieldReader reader("Skins/Fox.json");
    // Reads the field through the type's description, the way data from a file would reach it,
    // instead of assigning the member directly.
    type->FindField("speed")->read(*animator, nlohmann::json(1.25), reader);
    EXPECT_FLOAT_EQ(animator->speed, 1.25f);

    LogCapture log;
    type->FindField("controller")->read(*animator, nlohmann::json("Animations/NoSuchController"), reader);
    // A controller that can't be loaded leaves a null controller but keeps the requested path, and
    // the log names the file with ".json" added to that path.
    EXPECT_EQ(animator->ControllerPath(), "Animations/NoSuchController");
    EXPECT_EQ(animator->Controller(), nullptr);
    EXPECT_TRUE(log.Contains("Animations/NoSuchController.json"));
    fox->SetActive(true);
    scene.StepFrames(2); // no controller: nothing to do, nothing breaks
}
