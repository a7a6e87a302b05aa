/*
 * Checks at which point of a frame routines and delayed calls run, and what makes them stop. Tests
 * drive frames by hand through the scene, while Host and most routines append to g_log with the
 * frame number, so one comparison shows both order and frame. The frame count stands still between
 * steps: the fixture leaves it at 1, so a routine started by a test logs @1 at once and @2 in the
 * next step. Lifetime is seen through FrameProbe and the counters that HoldsProbe raises.
 */
#include "support/TestScene.h"

#include "engine/assets/TypeDescription.h"
#include "engine/scene/Behaviour.h"
#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/scene/RoutineRunner.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Engine;

namespace {

std::vector<std::string> g_log;

/// Logs its own per-frame steps so routine resumptions can be placed within the frame.
class Host : public Behaviour {
    QV_COMPONENT(Host, Behaviour)
public:
    // The delayed calls find their method by these names, so a method left out here cannot be
    // reached through CallLater or CallRepeating.
    static void Describe(TypeDescription<Host>& d) { d.Method("Ping", &Host::Ping).Method("Pong", &Host::Pong); }
    void Ping() { g_log.push_back("ping@" + std::to_string(Time::FrameCount())); }
    void Pong() { g_log.push_back("pong@" + std::to_string(Time::FrameCount())); }

protected:
    void OnUpdate(float) override { g_log.push_back("update@" + std::to_string(Time::FrameCount())); }
    void OnPostUpdate(float) override { g_log.push_back("post@" + std::to_string(Time::FrameCount())); }
};
QV_REGISTER_COMPONENT(Host)

/// Counts how many of these are alive, to see coroutine frames being freed.
struct FrameProbe {
    static inline int alive = 0;
    FrameProbe() { ++alive; }
    // Copies must count too, because the destructor lowers the count for them as well.
    FrameProbe(const FrameProbe&) { ++alive; }
    ~FrameProbe() { --alive; }
};

std::string At(const char* what) { return std::string(what) + "@" + std::to_string(Time::FrameCount()); }

class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log.clear();
        FrameProbe::alive = 0;
        host = &scene.Add<Host>("host");
        scene.Step(); // frame 1: host has started
        // Drops whatever the first frame logged, so a test compares only what it caused itself.
        g_log.clear();
    }
    TestScene scene;
    Host* host = nullptr;
};

Routine NextFrameTwice()
{
    g_log.push_back(At("begin"));
    co_await WaitNextFrame();
    g_log.push_back(At("second"));
    co_await WaitNextFrame();
    g_log.push_back(At("third"));
}

// The result goes through a pointer, so the caller's variable must live until the routine has
// resumed or been dropped. Tests preset it to -1 to tell "not resumed yet" from a real time.
Routine WaitGame(float seconds, double* resumedAt)
{
    co_await WaitSeconds(seconds);
    *resumedAt = Time::RealtimeSinceStartup();
}

Routine WaitReal(float seconds, double* resumedAt)
{
    co_await WaitRealSeconds(seconds);
    *resumedAt = Time::RealtimeSinceStartup();
}

Routine EndOfFrame()
{
    co_await WaitEndOfFrame();
    g_log.push_back(At("endOfFrame"));
}

// Raises steps once on starting and once after the wait, so two full runs add 4.
Routine Child(int* steps)
{
    ++*steps;
    co_await WaitNextFrame();
    ++*steps;
    g_log.push_back(At("childDone"));
}

Routine Parent(int* steps)
{
    g_log.push_back(At("parentBegin"));
    co_await Child(steps);
    g_log.push_back(At("parentAfterChild"));
    co_await Child(steps);
    g_log.push_back(At("parentDone"));
}

// The co_return makes this a coroutine even though it never waits, which gives the parent a child
// that is finished before it could suspend.
Routine ImmediateChild() { co_return; }

Routine ParentOfImmediate()
{
    co_await ImmediateChild();
    g_log.push_back(At("continuedAtOnce"));
}

// Never ends by itself, so the probe and the shared counter stay in the coroutine frame until
// someone drops the routine. The counter reads 1 after the start and one more for each resumption.
Routine HoldsProbe(std::shared_ptr<int> counter)
{
    FrameProbe probe;
    for (;;) {
        ++*counter;
        co_await WaitNextFrame();
    }
}

} // namespace

TEST_F(RoutineTest, BodyRunsAtOnceThenResumesAfterPerFrameStepsOfLaterFrames)
{
    host->StartRoutine(NextFrameTwice());
    EXPECT_EQ(g_log, (std::vector<std::string>{"begin@1"}));
    scene.Step();
    scene.Step();
    EXPECT_EQ(g_log, (std::vector<std::string>{"begin@1", "update@2", "second@2", "post@2", "update@3", "third@3", "post@3"}));
    // A finished routine leaves the runner; it does not linger as a completed task.
    EXPECT_EQ(RoutineRunner::Instance().TaskCount(), 0u);
}

TEST_F(RoutineTest, ScaledWaitsFollowTheTimeScaleAndRealWaitsDoNot)
{
    struct Case {
        float scale;
        bool real;
        float seconds;
        double expectedRealSeconds;
    };
    // A scaled wait takes seconds divided by scale in real time: 2 s at scale 0.5 takes 4 s, and 1
    // s at scale 2 takes 0.5 s. The real wait of 2 s stays 2 s at scale 0.5.
    const Case cases[] = {{1.0f, false, 2.0f, 2.0}, {0.5f, false, 2.0f, 4.0}, {0.5f, true, 2.0f, 2.0}, {2.0f, false, 1.0f, 0.5}};
    for (const Case& c : cases) {
        Time::SetTimeScale(c.scale);
        double resumedAt = -1.0;
        const double start = Time::RealtimeSinceStartup();
        host->StartRoutine(c.real ? WaitReal(c.seconds, &resumedAt) : WaitGame(c.seconds, &resumedAt));
        scene.StepSeconds(c.expectedRealSeconds + 0.1, 0.01);
        ASSERT_GE(resumedAt, 0.0) << "scale " << c.scale;
        // Resumption can only fall on a step, so the tolerance is one step of 0.01 s plus a little
        // for rounding.
        EXPECT_NEAR(resumedAt - start, c.expectedRealSeconds, 0.011) << "scale " << c.scale << " real " << c.real;
    }
}

TEST_F(RoutineTest, ZeroWaitStillYieldsToALaterFrameAndScaleZeroNeverEnds)
{
    double resumedAt = -1.0;
    host->StartRoutine(WaitGame(0.0f, &resumedAt));
    // Even a wait of zero suspends: nothing is written inside StartRoutine, only in the next step.
    EXPECT_LT(resumedAt, 0.0);
    scene.Step();
    EXPECT_GE(resumedAt, 0.0);

    Time::SetTimeScale(0.0f);
    resumedAt = -1.0;
    host->StartRoutine(WaitGame(0.1f, &resumedAt));
    scene.StepFrames(100);
    EXPECT_LT(resumedAt, 0.0);
}

TEST_F(RoutineTest, EndOfFrameResumesAfterThePostUpdateOfTheSameFrame)
{
    host->StartRoutine(EndOfFrame());
    EXPECT_TRUE(g_log.empty());
    scene.Step();
    EXPECT_EQ(g_log, (std::vector<std::string>{"update@2", "post@2", "endOfFrame@2"}));
}

TEST_F(RoutineTest, WaitUntilIsCheckedEveryFrame)
{
    int frames = 0;
    bool done = false;
    auto routine = [&]() -> Routine {
        // The condition counts its own calls, so this also proves one check per step and none at
        // the start. A check inside StartRoutine would bring the count to 3 in the second step,
        // and done would be set too early.
        co_await WaitUntil([&] { return ++frames == 3; });
        done = true;
    };
    // The coroutine reaches its captures through the lambda object, so the lambda must stay alive
    // as long as the routine runs. A named local does that; a temporary would be gone after this
    // statement.
    host->StartRoutine(routine());
    scene.Step();
    scene.Step();
    EXPECT_FALSE(done);
    scene.Step();
    EXPECT_TRUE(done);
}

TEST_F(RoutineTest, AwaitedRoutineRunsAtOnceAndResumesTheCallerWhenItEnds)
{
    int steps = 0;
    // The start runs into the first child, so steps is 1. Frame 2 ends that child, resumes the
    // parent and starts the second child in the same pass, giving 3; frame 3 ends both, giving 4.
    host->StartRoutine(Parent(&steps));
    EXPECT_EQ(steps, 1);
    scene.StepFrames(2);
    EXPECT_EQ(g_log, (std::vector<std::string>{"parentBegin@1", "update@2", "childDone@2", "parentAfterChild@2", "post@2",
                                               "update@3", "childDone@3", "parentDone@3", "post@3"}));
    EXPECT_EQ(steps, 4);

    g_log.clear();
    host->StartRoutine(ParentOfImmediate());
    EXPECT_EQ(g_log, (std::vector<std::string>{"continuedAtOnce@3"}));
}

TEST_F(RoutineTest, OwnerDestroyedOrDeactivatedDropsAndFreesItsRoutines)
{
    auto counter = std::make_shared<int>(0);
    host->StartRoutine(HoldsProbe(counter));
    EXPECT_EQ(FrameProbe::alive, 1);
    scene.StepFrames(3);
    // One pass at the start plus one for each of the three frames.
    EXPECT_EQ(*counter, 4);

    host->GetGameObject().SetActive(false);
    scene.StepFrames(2);
    EXPECT_EQ(FrameProbe::alive, 0); // the frame was freed, with what it held
    host->GetGameObject().SetActive(true);
    scene.StepFrames(2);
    EXPECT_EQ(*counter, 4); // not resumed on reactivation

    host->StartRoutine(HoldsProbe(counter));
    EXPECT_EQ(FrameProbe::alive, 1);
    Object::Destroy(&host->GetGameObject());
    scene.Step();
    EXPECT_EQ(FrameProbe::alive, 0);
    // The copies of the pointer held by both coroutine frames are gone as well, leaving only the
    // local one.
    EXPECT_EQ(counter.use_count(), 1);
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectIsRefusedAndDisablingKeepsRoutinesRunning)
{
    auto counter = std::make_shared<int>(0);
    // Disabling the component does not stop its routines, and a new one may still start: one pass
    // at once and two resumed make 3. Only deactivating the object, below, ends them.
    host->SetEnabled(false);
    host->StartRoutine(HoldsProbe(counter));
    scene.StepFrames(2);
    EXPECT_EQ(*counter, 3);

    host->GetGameObject().SetActive(false);
    LogCapture log;
    EXPECT_FALSE(host->StartRoutine(HoldsProbe(counter)));
    EXPECT_TRUE(log.Contains("inactive"));
    scene.Step();
    // Covers both routines: the running one dropped by the deactivation and the refused one, which
    // must not leave a live frame behind.
    EXPECT_EQ(FrameProbe::alive, 0);
}

TEST_F(RoutineTest, StopRoutineStopsOneAndStopAllStopsOnlyThisComponentsRoutines)
{
    auto a = std::make_shared<int>(0);
    auto b = std::make_shared<int>(0);
    auto c = std::make_shared<int>(0);
    Host& other = scene.Add<Host>("other");
    RoutineHandle first = host->StartRoutine(HoldsProbe(a));
    host->StartRoutine(HoldsProbe(b));
    other.StartRoutine(HoldsProbe(c));
    host->StopRoutine(first);
    scene.Step();
    // The stopped routine keeps its single pass from the start, while its sibling on the same
    // component goes on to 2.
    EXPECT_EQ(*a, 1);
    EXPECT_EQ(*b, 2);
    host->StopAllRoutines();
    scene.Step();
    EXPECT_EQ(*b, 2);
    EXPECT_EQ(*c, 3);
}

TEST_F(RoutineTest, StepWithDeltaLoopRunsItsFirstStepInTheStartingFrame)
{
    std::vector<float> deltas;
    auto routine = [&]() -> Routine {
        for (int i = 0; i < 3; ++i) {
            deltas.push_back(Time::DeltaTime());
            co_await WaitNextFrame();
        }
    };
    // Sets the delta time that the first pass reads, since that pass runs inside StartRoutine
    // before any further step. The two steps below supply the other two values.
    scene.Step(0.25);
    host->StartRoutine(routine());
    scene.Step(0.25);
    scene.Step(0.25);
    EXPECT_EQ(deltas, (std::vector<float>{0.25f, 0.25f, 0.25f}));
}

TEST_F(RoutineTest, DelayedCallsByNameFollowTheDueRules)
{
    host->CallLater("Ping", 0.0f);
    host->CallLater("Pong", -5.0f); // a negative delay acts as zero
    EXPECT_TRUE(host->IsCallPending("Ping"));
    scene.Step();
    // Due calls run after the update and before the post-update, here in the order they were
    // scheduled.
    EXPECT_EQ(g_log, (std::vector<std::string>{"update@2", "ping@2", "pong@2", "post@2"}));
    EXPECT_FALSE(host->IsCallPending("Ping"));

    // Several schedules of one name coexist and each fires.
    g_log.clear();
    host->CallLater("Ping", 0.04f);
    host->CallLater("Ping", 0.04f);
    // These steps are frames 3 to 6. At a sixtieth of a second each, 0.04 s has not passed after
    // two steps (0.033 s) but has after three (0.05 s), so both calls land in frame 5.
    scene.StepFrames(4);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "ping@5"), 2);
}

TEST_F(RoutineTest, RepeatingCallsCatchUpAtMostOncePerFrame)
{
    host->CallRepeating("Ping", 0.1f, 0.1f);
    scene.Step(0.35); // due at 0.1, 0.2, 0.3: one call now, the rest caught up over the next frames
    scene.Step(0.01);
    scene.Step(0.01);
    // Brings the elapsed time to 0.38 s, still short of the fourth due time at 0.4 s, so this
    // frame adds no call and the total stays 3.
    scene.Step(0.01);
    const auto pings = std::count_if(g_log.begin(), g_log.end(), [](const std::string& s) { return s.rfind("ping", 0) == 0; });
    EXPECT_EQ(pings, 3);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "ping@2"), 1);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "ping@3"), 1);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "ping@4"), 1);
    host->CancelCall("Ping");
    g_log.clear();
    scene.StepFrames(30);
    EXPECT_EQ(std::count_if(g_log.begin(), g_log.end(), [](const std::string& s) { return s.rfind("ping", 0) == 0; }), 0);
}

TEST_F(RoutineTest, DelayedCallsSurviveDeactivationButDieWithTheOwner)
{
    host->CallLater("Ping", 0.0f);
    host->CallLater("Pong", 0.0f);
    host->CancelCall("Pong");
    host->GetGameObject().SetActive(false);
    scene.Step();
    // The inactive host logs no update or post-update, yet its delayed call still fires; the
    // cancelled Pong does not.
    EXPECT_EQ(g_log, (std::vector<std::string>{"ping@2"}));

    host->CallLater("Ping", 0.0f);
    Object::DestroyImmediate(&host->GetGameObject());
    g_log.clear();
    scene.StepFrames(2);
    EXPECT_TRUE(g_log.empty());
}

TEST_F(RoutineTest, UnknownMethodLogsAnErrorWhenDueAndScaleZeroStopsCalls)
{
    LogCapture log;
    host->CallLater("Nope", 0.0f);
    // The name is looked up when the call falls due, so scheduling an unknown one stays silent.
    EXPECT_FALSE(log.Contains("Nope"));
    scene.Step();
    EXPECT_TRUE(log.Contains("Nope"));

    Time::SetTimeScale(0.0f);
    host->CallLater("Ping", 0.0f);
    g_log.clear();
    scene.StepFrames(10);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "ping@14"), 0);
    // With game time stopped, even a call without delay is kept waiting rather than fired or
    // dropped.
    EXPECT_TRUE(host->IsCallPending("Ping"));
}
