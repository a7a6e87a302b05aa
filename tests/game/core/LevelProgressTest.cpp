// The figures the end screens show: stars from the share of a level's diamonds, the lose screen's word and share.
#include "game/core/LevelProgress.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using Quorvel::LevelProgress;

TEST(LevelProgressTest, StarsFollowTheShareOfTheLevelsDiamonds)
{
    struct Case {
        int taken;
        int total;
        int stars;
    };
    for (const Case& c : {Case{0, 30, 1}, Case{14, 30, 1}, Case{15, 30, 2}, Case{26, 30, 2}, Case{27, 30, 3},
                          Case{30, 30, 3}, Case{9, 10, 3}, Case{8, 10, 2}, Case{1, 3, 1}, Case{2, 3, 2},
                          // copies a burst made are more than the map had: still three, never more
                          Case{45, 30, 3},
                          // a map without diamonds has nothing to miss
                          Case{0, 0, 3}, Case{-1, 10, 1}, Case{INT_MAX, INT_MAX, 3}, Case{INT_MAX / 2, INT_MAX, 1}}) {
        SCOPED_TRACE(std::to_string(c.taken) + " of " + std::to_string(c.total));
        EXPECT_EQ(LevelProgress::Stars(c.taken, c.total), c.stars);
    }
}

TEST(LevelProgressTest, TheLoseScreenSpeaksOfHowFarTheRunWent)
{
    struct Case {
        float progress;
        const char* percent;
        const char* message;
    };
    for (const Case& c : {Case{0.0f, "0%", "Shake it off and try again!"},
                          Case{0.05f, "5%", "Shake it off and try again!"},
                          Case{0.3f, "30%", "Nice start! You can go further."},
                          Case{0.62f, "62%", "More than halfway! Try again."},
                          Case{0.9f, "90%", "So close! Give it another go."},
                          // a hair short of the end is not the end
                          Case{0.999f, "99%", "So close! Give it another go."}, Case{1.0f, "100%", "So close! Give it another go."},
                          Case{-2.0f, "0%", "Shake it off and try again!"}}) {
        SCOPED_TRACE(c.percent);
        EXPECT_EQ(LevelProgress::PercentLabel(c.progress), c.percent);
        EXPECT_EQ(LevelProgress::LoseMessage(c.progress), c.message);
    }
}

} // namespace
