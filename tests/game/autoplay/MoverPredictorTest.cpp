#include "game/autoplay/MoverPredictor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Engine::Vector3;
using Quorvel::MoverPredictor;

constexpr double FRAME = 1.0 / 60.0;
constexpr double PERIOD = 2.4;
constexpr float AMPLITUDE = 1.0f;
constexpr float BAR_Z = 20.0f;
const Vector3 BAR_HALF_AXES[3] = {Vector3(0.5f, 0.0f, 0.0f), Vector3(0.0f, 0.25f, 0.0f), Vector3(0.0f, 0.0f, 0.25f)};

/// A bar sliding from side to side at an even speed and turning at ±AMPLITUDE, like the maps' sliding bars.
float BarX(double t)
{
    const double u = std::fmod(t, PERIOD) / PERIOD;
    return static_cast<float>(AMPLITUDE * (u < 0.5 ? 4.0 * u - 1.0 : 3.0 - 4.0 * u));
}

MoverPredictor::Pose BarAt(double t)
{
    return MoverPredictor::Pose::Box(t, Vector3(BarX(t), 0.5f, BAR_Z), BAR_HALF_AXES);
}

/// Records the bar once a frame from `from` up to `to`.
void Watch(MoverPredictor::Mover& mover, double from, double to)
{
    for (int frame = 0; from + frame * FRAME <= to; ++frame)
        MoverPredictor::Record(mover, BarAt(from + frame * FRAME), 0.0f);
}

} // namespace

TEST(MoverPredictorTest, FindsTheRoundOfASlidingBarAndPredictsWhereItWillBe)
{
    MoverPredictor::Mover mover;
    Watch(mover, 0.0, 8.0);
    ASSERT_GT(mover.period, 0.0f) << "three rounds seen";
    EXPECT_NEAR(mover.period, PERIOD, 1.01 * FRAME);

    const double latest = mover.history.back().time;
    for (double ahead : {0.3, 1.0, 2.9}) {
        const MoverPredictor::Pose* pose = MoverPredictor::Predict(mover, latest + ahead);
        ASSERT_NE(pose, nullptr) << ahead;
        // One frame of sliding either way: the pose comes from the recorded frames.
        EXPECT_NEAR(pose->centre.x, BarX(latest + ahead), 0.06f) << ahead;
        EXPECT_FLOAT_EQ(pose->centre.z, BAR_Z);
    }

    // A body where the bar will be is blocked then; the same body on the other side of the track is not.
    const double when = latest + 1.0;
    const float barX = BarX(when);
    const Vector3 body(0.2f, 0.8f, 0.3f);
    EXPECT_TRUE(MoverPredictor::Blocks(mover, Vector3(barX, 0.8f, BAR_Z), body, when, 0.0f, 0.0f));
    const float otherSide = barX > 0.0f ? barX - 1.6f : barX + 1.6f;
    EXPECT_FALSE(MoverPredictor::Blocks(mover, Vector3(otherSide, 0.8f, BAR_Z), body, when, 0.0f, 0.0f));
}

TEST(MoverPredictorTest, UntilItHasSeenARoundItKeepsOutOfEverywhereTheBarHasBeen)
{
    MoverPredictor::Mover mover;
    Watch(mover, 0.0, 1.2); // half a round: from the left edge over to the right
    EXPECT_EQ(mover.period, 0.0f);
    EXPECT_EQ(MoverPredictor::Predict(mover, 2.0), nullptr);
    const Vector3 body(0.2f, 0.8f, 0.3f);
    // Now at the right edge, it has been at the left one: both are kept out of, beyond it is not.
    EXPECT_TRUE(MoverPredictor::Blocks(mover, Vector3(-1.2f, 0.8f, BAR_Z), body, 2.0, 0.0f, 0.0f));
    EXPECT_TRUE(MoverPredictor::Blocks(mover, Vector3(1.2f, 0.8f, BAR_Z), body, 2.0, 0.0f, 0.0f));
    EXPECT_FALSE(MoverPredictor::Blocks(mover, Vector3(0.0f, 0.8f, BAR_Z + 1.0f), body, 2.0, 0.0f, 0.0f));
}

TEST(MoverPredictorTest, AnObstacleAtRestHasNoRound)
{
    MoverPredictor::Mover mover;
    for (int frame = 0; frame < 8 * 60; ++frame)
        MoverPredictor::Record(mover, MoverPredictor::Pose::Box(frame * FRAME, Vector3(0.0f, 0.5f, BAR_Z), BAR_HALF_AXES),
                               0.0f);
    EXPECT_EQ(mover.period, 0.0f) << "one still stretch matches any other";
}

TEST(MoverPredictorTest, AnOrientedBarBlocksAlongItsLengthNotAcrossTheBoxAroundIt)
{
    // A paddle turned 45 degrees about the vertical: 3 units long, 0.2 thick.
    const float d = std::sqrt(0.5f);
    const Vector3 axes[3] = {Vector3(d, 0.0f, d) * 1.5f, Vector3(0.0f, 0.25f, 0.0f), Vector3(-d, 0.0f, d) * 0.1f};
    MoverPredictor::Mover mover;
    MoverPredictor::Record(mover, MoverPredictor::Pose::Box(0.0, Vector3(0.0f, 0.5f, BAR_Z), axes), 0.0f);
    const Vector3 body(0.1f, 0.5f, 0.1f);
    EXPECT_TRUE(MoverPredictor::Blocks(mover, Vector3(0.8f, 0.5f, BAR_Z + 0.8f), body, 0.0, 0.0f, 0.0f));
    // Inside the box around it, but well off the paddle itself.
    EXPECT_FALSE(MoverPredictor::Blocks(mover, Vector3(0.8f, 0.5f, BAR_Z - 0.8f), body, 0.0, 0.0f, 0.0f));
}
