#include "game/pickups/PlacedObjectFixture.h"

#include "game/autoplay/LanePlanner.h"

#include <gtest/gtest.h>

namespace PlacedTesting {
namespace {

using Quorvel::LanePlanner;

constexpr float WALL_Z = 10.0f; // its blocking part spans 9.75 to 10.25; its trigger reaches out to 6.75
constexpr int ROWS = 40;
constexpr int GROUND_LAYER = 3; // as on the shipped maps: the cells ask for obstacles on every other layer

int RowOf(float z)
{
    return static_cast<int>(z / LanePlanner::ROW_STEP);
}

// The runner's test track, with a breakable wall across it placed from the shipped template.
class LanePlannerTest : public PlacedObjectTest {
protected:
    void SetUp() override
    {
        PlacedObjectTest::SetUp();
        Place("Prefabs/Breakables/BreakableWall", Engine::Vector3(0.0f, 0.0f, WALL_Z));
        MapObject("Floor").SetLayer(GROUND_LAYER);
        MapObject("FarFloor").SetLayer(GROUND_LAYER);
        runner = LanePlanner::Runner::Of(Runner(), 0.0);
        runner.ground = 1u << GROUND_LAYER;
        planner.Reset(&TheGame().map->GetGameObject(), 0);
    }

    /// The runner as it is on every row, a breaker from `breakerFrom` on (never for a negative row).
    LanePlanner::Course Plain(int breakerFrom = -1)
    {
        LanePlanner::Course course;
        course.rows.assign(ROWS + 1, LanePlanner::RowState{});
        for (int row = 0; row <= ROWS; ++row) {
            course.rows[static_cast<size_t>(row)].time = row * 0.1;
            course.rows[static_cast<size_t>(row)].breaker = breakerFrom >= 0 && row >= breakerFrom;
        }
        course.risk.assign(static_cast<size_t>(ROWS + 1) * LanePlanner::LaneCount(), 0.0f);
        planner.FillClear(course, runner, 0, ROWS);
        return course;
    }

    static int ClearLanes(const LanePlanner::Course& course, int row)
    {
        int clear = 0;
        for (int lane = 0; lane < LanePlanner::LaneCount(); ++lane)
            clear += course.clear[static_cast<size_t>(row * LanePlanner::LaneCount() + lane)] ? 1 : 0;
        return clear;
    }

    LanePlanner planner;
    LanePlanner::Runner runner;
};

TEST_F(LanePlannerTest, TheWallIsAWallToTheCellsNotAnObstacle)
{
    EXPECT_EQ(LanePlanner::HazardsAt(0.0f, WALL_Z, runner.ground), LanePlanner::WALL);
    EXPECT_EQ(LanePlanner::HazardsAt(0.0f, WALL_Z - 2.0f, runner.ground), 0);
    EXPECT_EQ(LanePlanner::HazardsAt(0.0f, 50.0f, runner.ground) & LanePlanner::HOLE, LanePlanner::HOLE) << "the gap";
}

TEST_F(LanePlannerTest, OnlyABreakerGetsThroughTheWallsCells)
{
    const int lanes = LanePlanner::LaneCount();
    const LanePlanner::Course plain = Plain();
    EXPECT_EQ(ClearLanes(plain, RowOf(WALL_Z)), 0) << "across the whole track";
    EXPECT_EQ(ClearLanes(plain, RowOf(WALL_Z - 2.0f)), lanes);
    EXPECT_EQ(ClearLanes(plain, RowOf(WALL_Z + 2.0f)), lanes);

    const LanePlanner::Course breaker = Plain(0);
    for (int row = RowOf(WALL_Z - 1.0f); row <= RowOf(WALL_Z + 1.0f); ++row)
        EXPECT_EQ(ClearLanes(breaker, row), lanes) << row;
}

TEST_F(LanePlannerTest, ABreakerOnlyFromPastTheWallsFrontDoesNotBreakIt)
{
    // The power comes on at z = 8, after the runner has already gone through the wall's trigger.
    const LanePlanner::Course late = Plain(RowOf(8.0f));
    EXPECT_EQ(ClearLanes(late, RowOf(WALL_Z)), 0);
    // On from z = 5, before the trigger's front: it breaks the wall.
    const LanePlanner::Course inTime = Plain(RowOf(5.0f));
    EXPECT_EQ(ClearLanes(inTime, RowOf(WALL_Z)), LanePlanner::LaneCount());
}

} // namespace
} // namespace PlacedTesting
