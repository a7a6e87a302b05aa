/*
 * Checks the path of a jump tween, its landing and how it gets along with other code that moves
 * the same object. Time runs through an out-quad ease to a progress s, the straight path follows
 * s, and an arc of the given height is added on top. Most tests step a scene and compare positions
 * worked out by hand; one calls JumpPlugin::Offset directly to check the arc without timing.
 */
#include "support/TestScene.h"
#include "tests/engine/tween/TweenAssertions.h"

#include "engine/scene/Behaviour.h"
#include "engine/base/Time.h"
#include "engine/tween/detail/JumpPlugin.h"
#include "engine/tween/Tweens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace Engine;

namespace JumpTestProbes {

/// Moves its object in its per-frame step, like the runner's own forward motion.
class Runner : public Behaviour {
    QV_COMPONENT(Runner, Behaviour)
public:
    // Stays empty until a test sets it, so the runner can be attached without moving anything yet.
    std::function<void(Transform&)> step;

protected:
    void OnUpdate(float) override
    {
        if (step)
            step(GetTransform());
    }
};

} // namespace JumpTestProbes

using JumpTestProbes::Runner;

TEST(Jump, EagleJumpFollowsTheEasedArc)
{
    TestScene scene;
    Transform& early = scene.Create("Early")->GetTransform();
    Transform& half = scene.Create("Half")->GetTransform();
    Tweens::Jump(early, {0.0f, 2.5f, 15.0f}, 1.0f, 1, 1.0f);
    scene.Step(1.0 - std::sqrt(0.5)); // u = 0.293: the eased progress is 0.5, the top of the arc
    // At s 0.5 the rise is 2.5 * 0.75 = 1.875, the arc adds its full 1, and z is half of 15.
    EXPECT_TRUE(VectorNear(early.Position(), {0.0f, 2.875f, 7.5f}));

    Tweens::Jump(half, {0.0f, 2.5f, 15.0f}, 1.0f, 1, 1.0f);
    scene.StepFrames(2, 0.25);
    // Half the time gives s 0.75. The rise is 2.5 * 0.9375 = 2.34375, the arc adds 4 * 0.75 * 0.25
    // = 0.75, and z is 15 * 0.75.
    EXPECT_TRUE(VectorNear(half.Position(), {0.0f, 3.09375f, 11.25f}));
}

TEST(Jump, LandsExactlyOnTheEndWithTheCompletionCallback)
{
    TestScene scene;
    Transform& t = scene.Create("Character")->GetTransform();
    t.SetPosition({1.0f, 0.3f, 4.0f});
    Vector3 atCompletion(-1.0f);
    uint64_t completionFrame = 0;
    Tweens::Jump(t, {0.0f, -0.65f, 15.0f}, 2.0f, 1, 1.0f).SetRelative().OnComplete([&] {
        atCompletion = t.Position();
        completionFrame = Time::FrameCount();
    });
    scene.StepFrames(60);
    // Added up in floats rather than written as a literal, because the checks below ask for exact
    // equality.
    const Vector3 end = Vector3(1.0f, 0.3f, 4.0f) + Vector3(0.0f, -0.65f, 15.0f);
    EXPECT_EQ(completionFrame, 60u);
    EXPECT_EQ(atCompletion, end);
    EXPECT_EQ(t.Position(), end);
}

TEST(Jump, ApexIsAtOneMinusRootHalfOfTheTime)
{
    TestScene scene;
    Transform& t = scene.Create("Character")->GetTransform();
    Tweens::Jump(t, {0.0f, 0.0f, 10.0f}, 2.0f, 1, 1.0f);
    float highest = 0.0f;
    double apexTime = 0.0;
    for (int i = 1; i <= 1000; ++i) {
        scene.Step(0.001);
        if (t.Position().y > highest) {
            highest = t.Position().y;
            apexTime = i * 0.001;
        }
    }
    EXPECT_NEAR(highest, 2.0f, 1e-4f);
    // The apex can only be seen on a 1 ms step, so the tolerance is one and a half steps.
    EXPECT_NEAR(apexTime, 1.0 - std::sqrt(0.5), 0.0015);
}

TEST(Jump, ArcsOfSeveralJumps)
{
    struct Case {
        int jumps;
        float s;
        float height;
    };
    // Height above the straight path, power 1, at eased progress s.
    const Case cases[] = {
        {1, 0.0f, 0.0f},  {1, 0.25f, 0.75f}, {1, 0.5f, 1.0f},  {1, 1.0f, 0.0f},  {2, 0.25f, 1.0f},
        {2, 0.5f, 0.0f},  {2, 0.75f, 1.0f},  {3, 0.5f, 1.0f},  {0, 0.5f, 1.0f},  {2, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        const int jumps = c.jumps < 1 ? 1 : c.jumps; // fewer than one counts as one
        const Vector3 offset = JumpPlugin::Offset({0.0f, 0.0f, 8.0f}, 1.0f, jumps, c.s);
        EXPECT_NEAR(offset.y, c.height, 1e-5f) << c.jumps << " jumps at s " << c.s;
        EXPECT_NEAR(offset.z, 8.0f * c.s, 1e-5f);
    }
    // The height change itself rises with an out-quad of s.
    EXPECT_NEAR(JumpPlugin::Offset({0.0f, 2.0f, 0.0f}, 0.0f, 1, 0.5f).y, 1.5f, 1e-6f);

    TestScene scene;
    Transform& t = scene.Create("Character")->GetTransform();
    // Linear easing makes s equal to the time, so the top of a single arc falls at half of it.
    Tweens::Jump(t, {0.0f, 0.0f, 4.0f}, 1.0f, 0, 1.0f).SetEase(Ease::Linear);
    scene.StepFrames(2, 0.25);
    EXPECT_NEAR(t.Position().y, 1.0f, 1e-5f) << "zero jumps make one arc";
}

TEST(Jump, OverridesOtherMotionOnEveryAxis)
{
    TestScene scene;
    GameObject* character = scene.Create("Character");
    Transform& t = character->GetTransform();
    auto* runner = character->AddComponent<Runner>();
    Tweens::Jump(t, {0.0f, 2.0f, 10.0f}, 1.0f, 1, 0.5f).SetRelative();
    scene.Step(); // the jump reads its start here, then the run begins
    runner->step = [](Transform& self) { self.SetPosition(self.Position() + Vector3(0.5f, -0.2f, 0.3f)); };
    // Together with the step above this makes 30 frames, the whole 0.5 s. The exact match in the
    // landing frame requires the tween to write after the runner's update.
    scene.StepFrames(29);
    EXPECT_EQ(t.Position(), Vector3(0.0f, 2.0f, 10.0f)) << "the run's own steps are overwritten until the landing";
    scene.Step();
    // One more step adds a single run step to the landing point: 2 - 0.2 = 1.8 and 10 + 0.3 =
    // 10.3.
    EXPECT_TRUE(VectorNear(t.Position(), {0.5f, 1.8f, 10.3f})) << "after the landing the run moves it again";
}
