/*
 * Each test builds a scene, starts tweens on transforms and steps frames of known length, so the
 * expected value at each point can be worked out by hand. A tween made now is first advanced in
 * the next frame, where it reads its start value; after that each update writes the eased value,
 * and the last one is followed by the completion and kill callbacks. Tween handles are kept by the
 * tests and queried even after the tween has died. Exact comparisons mark values that must land
 * precisely, such as end values, while values partway along a tween get a tolerance.
 */
#include "support/TestScene.h"
#include "tests/engine/tween/TweenAssertions.h"

#include "engine/scene/Behaviour.h"
#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/tween/Tweens.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Engine;

namespace TweenRunnerTestProbes {

/// Runs a callback in its per-frame step, before the frame's tween stage.
class UpdateProbe : public Behaviour {
    QV_COMPONENT(UpdateProbe, Behaviour)
public:
    std::function<void()> onUpdate;

protected:
    void OnUpdate(float) override
    {
        // Calling an empty std::function throws, so a probe without a callback must skip the call.
        if (onUpdate)
            onUpdate();
    }
};

} // namespace TweenRunnerTestProbes

using TweenRunnerTestProbes::UpdateProbe;

namespace {

// The tests take x = 0 as the starting point of the returned transform unless they set a position
// themselves.
Transform& MakeTransform(TestScene& scene, const std::string& name = "Object")
{
    return scene.Create(name)->GetTransform();
}

float X(const Transform& t) { return t.Position().x; }

} // namespace

TEST(TweenRunner, FirstUpdateIsInTheNextFrameAndReadsTheStartThen)
{
    TestScene scene;
    Transform& t = MakeTransform(scene);
    Tweens::MoveX(t, 10.0f, 1.0f).SetEase(Ease::Linear);
    // Moved after the tween was made: the tween starts from here, at its first update.
    t.SetPosition({2.0f, 0.0f, 0.0f});
    EXPECT_EQ(X(t), 2.0f);
    // From 2 toward 10, a quarter of the way is 4. A start captured at creation would give 0 + 10
    // * 0.25 = 2.5 instead.
    scene.Step(0.25);
    EXPECT_NEAR(X(t), 2.0f + 8.0f * 0.25f, 1e-5f);
}

TEST(TweenRunner, TweenMadeDuringAFrameWaitsForTheNextOne)
{
    TestScene scene;
    Transform& t = MakeTransform(scene);
    auto* probe = t.GetGameObject().AddComponent<UpdateProbe>();
    Tween tween;
    probe->onUpdate = [&] {
        // The callback runs again in the second frame, so the check on the empty handle keeps it
        // from replacing the tween with a fresh one that would have to wait once more.
        if (!tween)
            tween = Tweens::MoveX(t, 10.0f, 1.0f).SetEase(Ease::Linear);
    };
    scene.Step(0.25);
    EXPECT_TRUE(tween.IsPlaying());
    EXPECT_EQ(X(t), 0.0f) << "the tween stage of the creation frame leaves it alone";
    EXPECT_EQ(tween.Elapsed(), 0.0f);
    scene.Step(0.25);
    EXPECT_NEAR(X(t), 2.5f, 1e-5f) << "advanced by the whole delta of its first frame";
}

TEST(TweenRunner, DefaultEaseIsOutQuad)
{
    TestScene scene;
    Transform& t = MakeTransform(scene);
    Tweens::MoveX(t, 1.0f, 1.0f);
    // Half the duration has passed, and an out-quad gives 1 - (1 - 0.5)^2 = 0.75, where a linear
    // ease would give 0.5.
    scene.StepFrames(2, 0.25);
    EXPECT_NEAR(X(t), 0.75f, 1e-6f);
}

TEST(TweenRunner, CustomEaseCurve)
{
    TestScene scene;
    Transform& t = MakeTransform(scene);
    // The callable receives the progress through the duration and returns the eased fraction: at
    // 0.5 the cube is 0.125, which is also x because the move runs from 0 to 1.
    Tweens::MoveX(t, 1.0f, 1.0f).SetEase([](float u) { return u * u * u; });
    scene.Step(0.25);
    scene.Step(0.25);
    EXPECT_NEAR(X(t), 0.125f, 1e-6f);
}

TEST(TweenRunner, DelayWaitsBeforeEvenReadingTheStart)
{
    TestScene scene;
    Transform& t = MakeTransform(scene);
    int starts = 0;
    Tween tween = Tweens::MoveX(t, 10.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f).OnStart([&] { ++starts; });
    // Three frames bring the clock to 0.3 s and the next one to 0.4 s, both short of the 0.5 s
    // delay.
    scene.StepFrames(3, 0.1);
    // During the delay the game moves the object freely; the tween writes nothing yet.
    t.SetPosition({4.0f, 0.0f, 0.0f});
    scene.Step(0.1);
    EXPECT_EQ(X(t), 4.0f);
    EXPECT_EQ(starts, 0);
    // Elapsed time leaves the delay out, so it is still zero after 0.4 s of waiting.
    EXPECT_EQ(tween.Elapsed(), 0.0f);
    scene.Step(0.1); // 0.5 s: the delay is over, the start is read here
    EXPECT_EQ(starts, 1);
    EXPECT_NEAR(X(t), 4.0f, 1e-4f);
    scene.Step(0.1);
    EXPECT_NEAR(X(t), 4.0f + 6.0f * 0.1f, 1e-4f);
    // Together with the 0.1 s step before it, this makes the full second after the delay, so the
    // tween ends on exactly 10 and dies.
    scene.StepFrames(9, 0.1);
    EXPECT_FALSE(tween.IsActive());
    EXPECT_EQ(X(t), 10.0f);
}

TEST(TweenRunner, TimeScaleSlowsTweensUnlessIndependent)
{
    TestScene scene;
    Transform& scaled = MakeTransform(scene, "Scaled");
    Transform& independent = MakeTransform(scene, "Independent");
    Tweens::MoveX(scaled, 1.0f, 1.0f).SetEase(Ease::Linear);
    // SetUpdate(true) is what makes this tween ignore the time scale.
    Tweens::MoveX(independent, 1.0f, 1.0f).SetEase(Ease::Linear).SetUpdate(true);
    Time::SetTimeScale(0.5f);
    // Half a second passes in real terms but only 0.25 s in scaled time, hence 0.5 for one tween
    // and 0.25 for the other.
    scene.StepFrames(2, 0.25);
    EXPECT_NEAR(X(scaled), 0.25f, 1e-6f);
    EXPECT_NEAR(X(independent), 0.5f, 1e-6f);
    Time::SetTimeScale(0.0f);
    // The independent tween gets its second half second here and finishes, although scaled time
    // stands still.
    scene.StepFrames(2, 0.25);
    EXPECT_NEAR(X(scaled), 0.25f, 1e-6f) << "a stopped clock holds scaled tweens";
    EXPECT_EQ(X(independent), 1.0f);
}

TEST(TweenRunner, CompletesOnceAfterTheFinalValueThenDies)
{
    TestScene scene;
    Transform& t = MakeTransform(scene);
    std::vector<std::string> events;
    // Starts at a value the move never passes through, so a completion callback that did not run
    // cannot look like a correct one.
    float xAtCompletion = -1.0f;
    Tween tween = Tweens::Move(t, {3.0f, 0.7f, -1.3f}, 1.0f)
                      .OnUpdate([&] { events.push_back("update"); })
                      .OnComplete([&] {
                          events.push_back("complete");
                          xAtCompletion = X(t);
                      })
                      .OnKill([&] { events.push_back("kill"); });
    // 0.02 s frames sum to a hair under one second after 50 frames: the tween still ends on the 50th.
    scene.StepFrames(49, 0.02);
    EXPECT_TRUE(tween.IsPlaying());
    scene.Step(0.02);
    EXPECT_FALSE(tween.IsActive());
    EXPECT_EQ(t.Position(), Vector3(3.0f, 0.7f, -1.3f)) << "exactly on the end value";
    EXPECT_EQ(xAtCompletion, 3.0f);
    // One update for each of the 50 frames, then one completion and one kill. This is an ASSERT
    // because the index checks below would read out of range on a shorter list.
    ASSERT_EQ(events.size(), 52u);
    EXPECT_EQ(events[49], "update");
    EXPECT_EQ(events[50], "complete");
    EXPECT_EQ(events[51], "kill");
    // Further frames must add no events, which shows that the completion is not repeated.
    scene.StepFrames(10);
    EXPECT_EQ(events.size(), 52u);
}

TEST(TweenRunner, EndlessLoopsNeverComplete)
{
    TestScene scene;
    Transform& t = MakeTransform(scene);
    int completions = 0;
    Tween yoyo = Tweens::MoveX(t, 1.0f, 0.5f).SetLoops(-1, LoopType::Yoyo).OnComplete([&] { ++completions; });
    // Both extremes start at the wrong end of the range, so the checks near 0 and 1 pass only if
    // the tween really travels there.
    float lowest = 1.0f;
    float highest = 0.0f;
    for (int i = 0; i < 600; ++i) {
        scene.Step();
        lowest = std::min(lowest, X(t));
        highest = std::max(highest, X(t));
    }
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(yoyo.IsPlaying());
    // With endless loops the total duration is infinite, so there is no end for Complete to jump
    // to.
    EXPECT_TRUE(std::isinf(yoyo.Duration()));
    EXPECT_GE(lowest, 0.0f);
    EXPECT_LE(highest, 1.0f);
    EXPECT_LT(lowest, 0.01f);
    EXPECT_GT(highest, 0.99f);
    yoyo.Complete();
    EXPECT_TRUE(yoyo.IsPlaying()) << "endless loops cannot be completed";
}

TEST(TweenRunner, YoyoComesBackAlongTheSameCurve)
{
    TestScene scene;
    Transform& t = MakeTransform(scene);
    int completions = 0;
    Tweens::MoveX(t, 8.0f, 1.0f).SetEase(Ease::OutQuad).SetLoops(2, LoopType::Yoyo).OnComplete([&] { ++completions; });
    std::vector<float> values;
    // Sixteen steps of 0.125 s cover both one-second cycles, and values[7] is the turning point at
    // 1.0 s.
    for (int i = 0; i < 16; ++i) {
        scene.Step(0.125);
        values.push_back(X(t));
    }
    // values[k] is at time (k + 1) / 8: forward at tau, back at 1 + tau mirrors 1 - tau.
    for (int k = 0; k < 7; ++k)
        EXPECT_NEAR(values[8 + k], values[6 - k], 1e-5f) << "at tau " << (k + 1) / 8.0f;
    // Coming back, the out-ease reads as an in-ease: a quarter into the way back it is still near the end.
    EXPECT_NEAR(values[9], 8.0f * Easing::Evaluate(Ease::OutQuad, 0.75f), 1e-5f);
    EXPECT_EQ(values[15], 0.0f) << "two yoyo cycles end exactly at the start";
    EXPECT_EQ(completions, 1);
}

TEST(TweenRunner, RestartAndIncrementalLoops)
{
    TestScene scene;
    Transform& restart = MakeTransform(scene, "Restart");
    Transform& incremental = MakeTransform(scene, "Incremental");
    // No loop type is passed here, and the checks below expect each cycle to start over from the
    // captured start.
    Tween a = Tweens::MoveX(restart, 1.0f, 1.0f).SetEase(Ease::Linear).SetLoops(3);
    Tween b = Tweens::MoveX(incremental, 1.0f, 1.0f).SetEase(Ease::Linear).SetLoops(3, LoopType::Incremental);
    // The total counts all three cycles, while passing false asks for a single cycle. Elapsed
    // follows the same rule further down.
    EXPECT_EQ(a.Duration(), 3.0f);
    EXPECT_EQ(a.Duration(false), 1.0f);
    // At 1.5 s one cycle is done and the second is half way: the restarting tween is at 0.5 and
    // the incremental one at 1 + 0.5.
    scene.StepFrames(6, 0.25);
    EXPECT_NEAR(X(restart), 0.5f, 1e-5f) << "each cycle starts again from the captured start";
    EXPECT_NEAR(X(incremental), 1.5f, 1e-5f) << "each cycle starts where the last one ended";
    EXPECT_EQ(a.CompletedLoops(), 1);
    EXPECT_NEAR(a.Elapsed(), 1.5f, 1e-6f);
    EXPECT_NEAR(a.Elapsed(false), 0.5f, 1e-6f);
    scene.StepFrames(6, 0.25);
    EXPECT_EQ(X(restart), 1.0f);
    // Each incremental cycle adds the whole distance of 1, so the last one ends at 3 and not at
    // the requested end of 1.
    EXPECT_NEAR(X(incremental), 3.0f, 1e-5f);
    EXPECT_FALSE(a.IsActive());
    EXPECT_FALSE(b.IsActive());
}

TEST(TweenRunner, RemovedTargetKillsTheTweenWithoutCallbacks)
{
    TestScene scene;
    GameObject* object = scene.Create("Doomed");
    GameObject* holder = scene.Create("Holder");
    int callbacks = 0;
    auto count = [&] { ++callbacks; };
    Tween move = Tweens::MoveX(object->GetTransform(), 5.0f, 1.0f).OnUpdate(count).OnComplete(count).OnKill(count);
    Tween paused = Tweens::MoveY(object->GetTransform(), 5.0f, 1.0f).OnKill(count);
    paused.Pause();
    float value = 0.0f;
    // This tween only knows a getter and a setter, so SetTarget is what ties its life to the
    // holder object.
    Tween number = Tweens::Value([&] { return value; }, [&](float v) { value = v; }, 1.0f, 1.0f)
                       .SetTarget(holder)
                       .OnComplete(count)
                       .OnKill(count);
    scene.Step();
    // Only the moving tween has an update callback and nothing has completed or been killed yet,
    // so one frame counts exactly one call.
    ASSERT_EQ(callbacks, 1);
    // Cleared so that the later checks see only calls made after the objects are destroyed.
    callbacks = 0;
    Object::Destroy(object);
    Object::Destroy(holder);
    scene.StepFrames(120);
    EXPECT_EQ(callbacks, 0);
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(paused.IsActive());
    EXPECT_FALSE(number.IsActive());
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
    // Controls on the dead tween do nothing.
    move.Restart();
    move.Complete();
    EXPECT_EQ(callbacks, 0);
}

TEST(TweenRunner, InactiveTargetsKeepTweening)
{
    TestScene scene;
    Transform& t = MakeTransform(scene);
    Tween tween = Tweens::MoveX(t, 1.0f, 1.0f).SetEase(Ease::Linear);
    t.GetGameObject().SetActive(false);
    scene.StepFrames(2, 0.25);
    // Half the duration has passed with the object switched off, and the value has still advanced
    // to 0.5.
    EXPECT_NEAR(t.LocalPosition().x, 0.5f, 1e-6f);
}

TEST(TweenRunner, TwoTweensOnOnePropertyBothRunAndTheLaterWins)
{
    TestScene scene;
    Transform& t = MakeTransform(scene);
    t.SetLocalPosition({0.0f, 0.0f, -5.0f});
    const Vector3 nearPlace(0.0f, 1.0f, -3.0f);
    const Vector3 normalPlace(0.0f, 2.0f, -6.0f);
    Tween nearMove = Tweens::LocalMove(t, nearPlace, 0.25f);
    scene.StepSeconds(0.1);
    // Started 0.1 s into the first move, which still has 0.15 s to run, so the two overlap during
    // the loop below.
    Tween normalMove = Tweens::LocalMove(t, normalPlace, 0.25f);
    // The earlier move keeps running (no overwrite), but each frame the later one writes last.
    for (int i = 0; i < 5; ++i) {
        scene.Step();
        EXPECT_TRUE(nearMove.IsPlaying());
    }
    // Long enough for both to finish. The later move also ends last, so its end value is the one
    // that stays.
    scene.StepSeconds(0.5);
    EXPECT_FALSE(nearMove.IsActive());
    EXPECT_FALSE(normalMove.IsActive());
    EXPECT_EQ(t.LocalPosition(), normalPlace);
}

TEST(TweenRunner, LaterCreatedTweenWinsEveryFrame)
{
    TestScene scene;
    Transform& t = MakeTransform(scene);
    Tween first = Tweens::MoveX(t, 10.0f, 1.0f).SetEase(Ease::Linear);
    Tween second = Tweens::MoveX(t, -10.0f, 1.0f).SetEase(Ease::Linear);
    // The first is paused and played again: its place in the order is still its creation.
    first.Pause();
    scene.Step(0.25);
    first.Play();
    // The first tween now reads -2.5 as its start and writes -2.5 + 12.5 * 0.25 = 0.625, then the
    // second overwrites that with -5 in the same frame.
    scene.Step(0.25);
    EXPECT_NEAR(X(t), -5.0f, 1e-5f);
    second.Kill();
    // The first has now run for 0.5 s of its own time, since the paused frame did not count: -2.5
    // + 6.25 = 3.75.
    scene.Step(0.25);
    // Alone now, the first writes from the start it read (-2.5 at its first update) toward 10.
    EXPECT_NEAR(X(t), -2.5f + 12.5f * 0.5f, 1e-5f);
}

TEST(TweenRunner, CallbacksMayMakeAndKillTweens)
{
    TestScene scene;
    Transform& a = MakeTransform(scene, "A");
    Transform& b = MakeTransform(scene, "B");
    Tween chained;
    // Ten seconds long, so within this test it can end only by being killed.
    Tween victim = Tweens::MoveY(b, 100.0f, 10.0f).SetEase(Ease::Linear);
    Tweens::MoveX(a, 1.0f, 0.5f).OnComplete([&] {
        victim.Kill();
        chained = Tweens::MoveX(a, 0.0f, 0.5f).SetEase(Ease::Linear);
    });
    scene.StepFrames(2, 0.25);
    EXPECT_FALSE(victim.IsActive());
    // Sampled after the kill and compared again one frame later, to show that the killed tween
    // writes nothing more.
    const float yAtKill = b.Position().y;
    ASSERT_TRUE(chained.IsPlaying());
    EXPECT_EQ(X(a), 1.0f) << "the chained tween waits for the next frame";
    scene.Step(0.25);
    EXPECT_NEAR(X(a), 0.5f, 1e-6f);
    EXPECT_EQ(b.Position().y, yAtKill);

    // A tween killing itself from its update callback stops at once.
    int completions = 0;
    Tween self;
    // The first 0.25 s step already reaches the end, so the kill from the update callback comes
    // before a completion that was due in that same frame and must suppress it. The handle is
    // declared first because the callback captures it by reference.
    self = Tweens::MoveZ(a, 1.0f, 0.25f).OnUpdate([&] { self.Kill(); }).OnComplete([&] { ++completions; });
    scene.StepFrames(3, 0.25);
    EXPECT_FALSE(self.IsActive());
    EXPECT_EQ(completions, 0);
}

TEST(TweenRunner, ControlsPauseRewindRestartCompleteKill)
{
    TestScene scene;
    Transform& t = MakeTransform(scene);
    t.SetPosition({1.0f, 0.0f, 0.0f});
    int completions = 0;
    int kills = 0;
    // From 1 to 5 in one second, so each 0.25 s step adds 1. Auto-kill is off to keep the tween
    // usable after it completes.
    Tween tween = Tweens::MoveX(t, 5.0f, 1.0f)
                      .SetEase(Ease::Linear)
                      .SetAutoKill(false)
                      .OnComplete([&] { ++completions; })
                      .OnKill([&] { ++kills; });
    scene.Step(0.25);
    tween.Pause();
    EXPECT_FALSE(tween.IsPlaying());
    // A paused frame adds no time: x stays at 2, and the next played frame gives 3 rather than 4.
    scene.Step(0.25);
    EXPECT_NEAR(X(t), 2.0f, 1e-6f);
    tween.TogglePause();
    scene.Step(0.25);
    EXPECT_NEAR(X(t), 3.0f, 1e-6f);

    // Rewind also leaves the tween paused, so the step below changes nothing until Play is called.
    tween.Rewind();
    EXPECT_EQ(X(t), 1.0f) << "back to the start value";
    EXPECT_FALSE(tween.IsPlaying());
    EXPECT_EQ(tween.Elapsed(), 0.0f);
    scene.Step(0.25);
    EXPECT_EQ(X(t), 1.0f);
    tween.Play();
    scene.Step(0.25);
    EXPECT_NEAR(X(t), 2.0f, 1e-6f);

    tween.Complete();
    EXPECT_EQ(X(t), 5.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(tween.IsActive()) << "auto-kill is off";
    EXPECT_TRUE(tween.IsComplete());
    tween.Play();
    EXPECT_FALSE(tween.IsPlaying()) << "play does not replay a completed tween";

    tween.Restart();
    EXPECT_EQ(X(t), 1.0f);
    // Restart both returns to the start value and plays, so one full second reaches the end and
    // completes a second time.
    scene.StepFrames(4, 0.25);
    EXPECT_EQ(X(t), 5.0f);
    EXPECT_EQ(completions, 2);

    tween.Restart();
    scene.Step(0.25);
    tween.Kill();
    EXPECT_EQ(kills, 1);
    EXPECT_EQ(completions, 2);
    EXPECT_NEAR(X(t), 2.0f, 1e-6f) << "a kill leaves the value where it is";

    Tween other = Tweens::MoveY(t, 3.0f, 1.0f).OnComplete([&] { ++completions; });
    // Killed before its first update, yet the end value is written and the completion callback
    // runs.
    other.Kill(true);
    EXPECT_EQ(t.Position().y, 3.0f) << "kill with completion writes the end value first";
    EXPECT_EQ(completions, 3);
}

TEST(TweenRunner, RelativeEndIsAnOffsetFromTheStart)
{
    TestScene scene;
    Transform& t = MakeTransform(scene);
    t.SetPosition({2.0f, 1.0f, 0.0f});
    t.SetLocalScale(Vector3(2.0f));
    // Relative ends are added to the start: z goes from 0 to 0 + 5, and the scale below from 2 to
    // 2 + 0.5.
    Tweens::Move(t, {0.0f, 0.0f, 5.0f}, 0.5f).SetRelative();
    Tweens::Scale(t, 0.5f, 0.5f).SetRelative();
    // The 0.75 s stepped is more than the 0.5 s duration, and the surplus must not carry the
    // values past their ends.
    scene.StepFrames(3, 0.25);
    EXPECT_EQ(t.Position(), Vector3(2.0f, 1.0f, 5.0f));
    EXPECT_EQ(t.LocalScale(), Vector3(2.5f));
}

TEST(TweenRunner, KillByTargetIdOrAll)
{
    TestScene scene;
    Transform& a = MakeTransform(scene, "A");
    Transform& b = MakeTransform(scene, "B");
    Tween a1 = Tweens::MoveX(a, 1.0f, 1.0f);
    Tween a2 = Tweens::Scale(a, 2.0f, 1.0f);
    Tween b1 = Tweens::MoveX(b, 1.0f, 1.0f).SetId("pop");
    Tween b2 = Tweens::MoveY(b, 1.0f, 1.0f);
    EXPECT_TRUE(Tweens::IsTweening(&a));
    EXPECT_FALSE(Tweens::IsTweening(&a.GetGameObject())) << "transform tweens target the transform";
    // The result counts killed tweens, whichever property they drive: here the move and the scale
    // on A.
    EXPECT_EQ(Tweens::Kill(&a), 2);
    EXPECT_FALSE(a1.IsActive());
    EXPECT_FALSE(a2.IsActive());
    EXPECT_FALSE(Tweens::IsTweening(&a));
    EXPECT_TRUE(b1.IsActive());
    EXPECT_EQ(Tweens::KillById("pop"), 1);
    EXPECT_FALSE(b1.IsActive());
    EXPECT_TRUE(b2.IsActive());
    // Only b2 is left, and passing true completes it first, so y jumps to 1 without a single frame
    // having run.
    EXPECT_EQ(Tweens::KillAll(true), 1);
    EXPECT_EQ(b.Position().y, 1.0f);
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

TEST(TweenRunner, EngineResetDropsTweensSilently)
{
    int callbacks = 0;
    // The handle and the counter live outside the inner block, because both are still used after
    // the first scene is gone.
    Tween survivor;
    {
        TestScene scene;
        Transform& t = MakeTransform(scene);
        survivor = Tweens::MoveX(t, 1.0f, 1.0f).OnComplete([&] { ++callbacks; }).OnKill([&] { ++callbacks; });
        scene.Step();
    }
    TestScene next;
    next.StepFrames(100);
    EXPECT_FALSE(survivor.IsActive());
    EXPECT_EQ(callbacks, 0);
}

TEST(TweenRunner, BadDurationIsReportedAndTreatedAsZero)
{
    TestScene scene;
    // Capturing starts before the tween is made, since the message is expected at creation and is
    // checked before any frame runs.
    LogCapture log;
    Transform& t = MakeTransform(scene);
    Tween tween = Tweens::MoveX(t, 4.0f, -1.0f);
    EXPECT_TRUE(log.Contains("duration"));
    // With the duration taken as zero, the first update goes straight to the end value and the
    // tween dies.
    scene.Step();
    EXPECT_EQ(X(t), 4.0f);
    EXPECT_FALSE(tween.IsActive());
}
