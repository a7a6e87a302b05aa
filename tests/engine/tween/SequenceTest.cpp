/*
 * Pins down how a sequence places tweens, gaps and callbacks on one timeline and plays them under
 * loops, rewinds, large steps and vanished targets. A test builds the sequence first and then
 * steps the scene, because a sequence takes no more parts once it has started. Parts read their
 * start values when the timeline reaches them, so what one part leaves behind is where the next
 * begins. Results are read from the transform, from counters and logs filled by callbacks, and
 * from the captured log output for refused calls.
 */
#include "support/TestScene.h"
#include "tests/engine/tween/TweenAssertions.h"

#include "engine/base/Log.h"
#include "engine/tween/Tweens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Engine;

TEST(Sequence, AppendedPartsPlayOneAfterAnotherAndReadTheirStartWhenReached)
{
    TestScene scene;
    Transform& t = scene.Create("Crusher")->GetTransform();
    Sequence s = Tweens::CreateSequence();
    s.Append(Tweens::MoveX(t, 4.0f, 1.0f).SetEase(Ease::Linear));
    s.Append(Tweens::MoveY(t, 2.0f, 1.0f).SetEase(Ease::Linear));
    EXPECT_EQ(s.Duration(), 2.0f);
    scene.StepFrames(2, 0.25);
    EXPECT_TRUE(VectorNear(t.Position(), {2.0f, 0.0f, 0.0f}));
    // Changed before the second part is reached: that part starts from here.
    t.SetPosition({t.Position().x, 1.0f, 0.0f});
    // This brings the time to 1.5 s, half way through the second part: from 1 to 2 that is 1.5.
    // Had the start been read when the part was appended, it would be 1.0.
    scene.StepFrames(4, 0.25);
    EXPECT_TRUE(VectorNear(t.Position(), {4.0f, 1.5f, 0.0f}));
    scene.StepFrames(2, 0.25);
    EXPECT_EQ(t.Position(), Vector3(4.0f, 2.0f, 0.0f));
    EXPECT_FALSE(s.IsActive());
}

TEST(Sequence, JoinInsertIntervalAndCallbacksKeepTheirTimes)
{
    TestScene scene;
    Transform& t = scene.Create("Object")->GetTransform();
    std::vector<std::string> log;
    double now = 0.0;
    // The returned closure outlives this call, so it copies the pointer to the literal and refers
    // to the log and clock of the test body. The time is read when the callback fires, not when it
    // is made.
    auto note = [&](const char* what) {
        return [&log, &now, what] { log.push_back(what + std::string("@") + std::to_string(now)); };
    };
    // The timeline comes out as x and y from 0 to 0.5, a gap up to 1.0 and a callback there. The
    // inserted z part (0.25 to 0.5) and the callback at 0.75 lie inside that span, so the length
    // stays 1.0 and later appends are not shifted.
    Sequence s = Tweens::CreateSequence();
    s.InsertCallback(0.0f, note("begin"))
        .Append(Tweens::MoveX(t, 1.0f, 0.5f).SetEase(Ease::Linear))
        .Join(Tweens::MoveY(t, 1.0f, 0.5f).SetEase(Ease::Linear))
        .AppendInterval(0.5f)
        .AppendCallback(note("after interval"))
        .Insert(0.25f, Tweens::MoveZ(t, 1.0f, 0.25f).SetEase(Ease::Linear))
        .InsertCallback(0.75f, note("inserted"));
    s.OnComplete(note("complete"));
    EXPECT_EQ(s.Duration(), 1.0f);
    for (int i = 1; i <= 8; ++i) {
        // Set before the step, so a callback logs the end time of the step that reached it. The
        // one at time 0 therefore logs 0.125.
        now = i * 0.125;
        scene.Step(0.125);
        if (i == 2) {
            EXPECT_TRUE(VectorNear(t.Position(), {0.5f, 0.5f, 0.0f})) << "joined parts run side by side";
        }
        // At 0.375 s the z part is (0.375 - 0.25) / 0.25 = half done, while x and y are at 0.375 /
        // 0.5 = 0.75.
        if (i == 3) {
            EXPECT_TRUE(VectorNear(t.Position(), {0.75f, 0.75f, 0.5f})) << "an inserted part at its own time";
        }
    }
    // The callback at the very end of the timeline comes before the completion of the sequence,
    // although both fall into the same step. std::to_string prints six decimals.
    const std::vector<std::string> expected = {"begin@0.125000", "inserted@0.750000", "after interval@1.000000",
                                               "complete@1.000000"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(t.Position(), Vector3(1.0f));
}

TEST(Sequence, TimelineIsLinearUnlessEased)
{
    TestScene scene;
    Transform& a = scene.Create("A")->GetTransform();
    Transform& b = scene.Create("B")->GetTransform();
    Tweens::CreateSequence().Append(Tweens::MoveX(a, 1.0f, 1.0f).SetEase(Ease::Linear));
    // The last ease belongs to the sequence and bends its whole timeline: half time becomes 1 -
    // 0.5 * 0.5 = 0.75, which the linear part passes on unchanged.
    Tweens::CreateSequence().Append(Tweens::MoveX(b, 1.0f, 1.0f).SetEase(Ease::Linear)).SetEase(Ease::OutQuad);
    scene.StepFrames(2, 0.25);
    EXPECT_NEAR(a.Position().x, 0.5f, 1e-6f);
    EXPECT_NEAR(b.Position().x, 0.75f, 1e-6f);
}

TEST(Sequence, ABigStepFinishesEveryPartInOrder)
{
    TestScene scene;
    Transform& t = scene.Create("Object")->GetTransform();
    std::vector<std::string> order;
    Sequence s = Tweens::CreateSequence();
    s.Append(Tweens::MoveX(t, 3.0f, 0.1f).OnComplete([&] { order.push_back("first"); }));
    s.Append(Tweens::MoveX(t, -3.0f, 0.1f).OnComplete([&] { order.push_back("second"); }));
    s.AppendCallback([&] { order.push_back("callback"); });
    s.OnComplete([&] { order.push_back("sequence"); });
    // One step of 0.3 s overshoots the whole 0.2 s timeline. Parts must still finish in timeline
    // order, or x could be left at 3 instead of -3.
    scene.Step(0.3);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "callback", "sequence"}));
    EXPECT_EQ(t.Position().x, -3.0f);
}

TEST(Sequence, RestartLoopsReplayPartsAndCallbacks)
{
    TestScene scene;
    Transform& t = scene.Create("Object")->GetTransform();
    int begins = 0;
    int partCompletions = 0;
    int completions = 0;
    Sequence s = Tweens::CreateSequence();
    // Appended to an empty sequence, the callback sits at time 0 and so fires once per cycle.
    s.AppendCallback([&] { ++begins; })
        .Append(Tweens::MoveX(t, 2.0f, 0.5f).SetEase(Ease::Linear).OnComplete([&] { ++partCompletions; }));
    s.SetLoops(3).OnComplete([&] { ++completions; });
    scene.StepFrames(3, 0.25); // 0.75: second cycle, half way
    EXPECT_EQ(begins, 2);
    EXPECT_EQ(partCompletions, 1);
    EXPECT_NEAR(t.Position().x, 1.0f, 1e-6f);
    // Ends at 1.5 s, exactly three cycles of 0.5 s. The end must not count as the start of a
    // fourth cycle, so the callback stays at 3, and x rests at the far end instead of jumping back
    // to 0.
    scene.StepFrames(3, 0.25);
    EXPECT_EQ(begins, 3);
    EXPECT_EQ(partCompletions, 3);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(t.Position().x, 2.0f);
}

TEST(Sequence, YoyoPlaysThePartsBackward)
{
    TestScene scene;
    Transform& t = scene.Create("Object")->GetTransform();
    Sequence s = Tweens::CreateSequence();
    s.Append(Tweens::MoveX(t, 2.0f, 0.5f).SetEase(Ease::Linear))
        .Append(Tweens::MoveY(t, 2.0f, 0.5f).SetEase(Ease::Linear));
    s.SetLoops(2, LoopType::Yoyo);
    std::vector<Vector3> path;
    // Sample i is taken at (i + 1) * 0.25 s and one pass lasts 1 s, so index 4 (1.25 s) mirrors
    // index 2 (0.75 s), both at (2, 1, 0). The way back undoes y first and then x.
    for (int i = 0; i < 8; ++i) {
        scene.Step(0.25);
        path.push_back(t.Position());
    }
    EXPECT_TRUE(VectorNear(path[4], path[2])) << "1.25 s mirrors 0.75 s";
    EXPECT_TRUE(VectorNear(path[5], path[1]));
    EXPECT_TRUE(VectorNear(path[6], path[0]));
    EXPECT_EQ(path[7], Vector3(0.0f));
}

TEST(Sequence, PartWhoseTargetIsGoneIsSkippedSilently)
{
    TestScene scene;
    Transform& keep = scene.Create("Keep")->GetTransform();
    GameObject* gone = scene.Create("Gone");
    int goneCallbacks = 0;
    int completions = 0;
    Sequence s = Tweens::CreateSequence();
    s.Append(Tweens::MoveX(gone->GetTransform(), 1.0f, 0.5f).OnComplete([&] { ++goneCallbacks; }));
    s.Join(Tweens::MoveX(keep, 1.0f, 0.5f));
    s.OnComplete([&] { ++completions; });
    scene.Step(0.25);
    // The target goes away in the middle of its part. That part must end without its callback, yet
    // the sequence still has to run on and complete for the joined one.
    Object::DestroyImmediate(gone);
    scene.StepFrames(2, 0.25);
    EXPECT_EQ(goneCallbacks, 0);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(keep.Position().x, 1.0f);
}

TEST(Sequence, RefusesPartsThatCannotJoin)
{
    TestScene scene;
    LogCapture log;
    Transform& t = scene.Create("Object")->GetTransform();
    Tween started = Tweens::MoveX(t, 1.0f, 1.0f);
    // One step starts the tween, which is what makes it unfit as a part. The refused append must
    // leave the sequence at length 0.
    scene.Step();
    Sequence s = Tweens::CreateSequence();
    s.Append(started);
    EXPECT_TRUE(log.Contains("started"));
    EXPECT_EQ(s.Duration(), 0.0f);
    EXPECT_TRUE(started.IsPlaying()) << "the refused tween runs on by itself";

    Tween part = Tweens::MoveY(t, 1.0f, 1.0f);
    s.Append(part);
    Sequence other = Tweens::CreateSequence();
    other.Append(part);
    EXPECT_TRUE(log.Contains("belongs to a sequence"));
    // Starts the sequence, so the next append comes too late. The log is cleared afterwards so
    // that an earlier message cannot satisfy the last check.
    scene.Step();
    log.Clear();
    s.Append(Tweens::MoveZ(t, 1.0f, 1.0f));
    EXPECT_TRUE(log.Contains("cannot change once it has started"));
}

TEST(Sequence, RewindAndRestartReplayFromTheStart)
{
    TestScene scene;
    Transform& t = scene.Create("Object")->GetTransform();
    t.SetPosition({1.0f, 0.0f, 0.0f});
    Sequence s = Tweens::CreateSequence();
    s.Append(Tweens::MoveX(t, 3.0f, 0.5f).SetEase(Ease::Linear))
        .Append(Tweens::MoveX(t, 5.0f, 0.5f).SetEase(Ease::Linear));
    // Keeps the sequence alive after it completes, which the later check for completion and the
    // restart depend on.
    s.SetAutoKill(false);
    scene.StepFrames(3, 0.25);
    EXPECT_NEAR(t.Position().x, 4.0f, 1e-6f);
    // Both parts drive x, with starts of 1 and 3. Undoing them has to end with the first part, or
    // x would be left at 3.
    s.Rewind();
    EXPECT_EQ(t.Position().x, 1.0f) << "the earliest part's start is the one left written";
    s.Play();
    scene.StepFrames(4, 0.25);
    EXPECT_EQ(t.Position().x, 5.0f);
    EXPECT_TRUE(s.IsComplete());
    s.Restart();
    // Half of the first part again: 1 + (3 - 1) * 0.5 = 2.
    scene.Step(0.25);
    EXPECT_NEAR(t.Position().x, 2.0f, 1e-6f);
}

TEST(Sequence, PartsKeepTheirOwnLoopsDelaysAndMayBeSequences)
{
    TestScene scene;
    Transform& t = scene.Create("Object")->GetTransform();
    Sequence inner = Tweens::CreateSequence();
    inner.Append(Tweens::MoveY(t, 1.0f, 0.25f).SetEase(Ease::Linear))
        .Append(Tweens::MoveY(t, 0.0f, 0.25f).SetEase(Ease::Linear));
    Sequence outer = Tweens::CreateSequence();
    outer.Append(Tweens::MoveX(t, 1.0f, 0.25f).SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo))
        .Append(Tweens::MoveZ(t, 2.0f, 0.5f).SetEase(Ease::Linear).SetDelay(0.25f))
        .Append(inner);
    // Loops and delays count towards the length of a part: two loops of 0.25 s, then a delay of
    // 0.25 s plus 0.5 s, then the inner sequence of 0.5 s. That is 1.75 s, or seven steps of 0.25
    // s.
    EXPECT_EQ(outer.Duration(), 0.5f + 0.75f + 0.5f);
    const Vector3 expected[] = {
        {1.0f, 0.0f, 0.0f},  // 0.25: the yoyo part at its far end
        {0.0f, 0.0f, 0.0f},  // 0.5: and back
        {0.0f, 0.0f, 0.0f},  // 0.75: the next part's delay
        {0.0f, 0.0f, 1.0f},  // 1.0
        {0.0f, 0.0f, 2.0f},  // 1.25
        {0.0f, 1.0f, 2.0f},  // 1.5: the inner sequence's first part
        {0.0f, 0.0f, 2.0f},  // 1.75: and its second
    };
    for (const Vector3& e : expected) {
        scene.Step(0.25);
        EXPECT_TRUE(VectorNear(t.Position(), e));
    }
    EXPECT_FALSE(outer.IsActive());
}
