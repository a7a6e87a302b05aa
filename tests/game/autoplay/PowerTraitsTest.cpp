#include "game/autoplay/PowerTraits.h"

#include "game/powers/Power.h"
#include "game/powers/RamPower.h"

#include <gtest/gtest.h>

namespace {

using Quorvel::PowerTraits;
using Quorvel::PowerType;
using Quorvel::RamPower;

TEST(PowerTraitsTest, TheRamIsAirborneAtTheTopOfEachHopAndOnTheGroundBetween)
{
    const PowerTraits ram = PowerTraits::Of(PowerType::Ram);
    ASSERT_TRUE(ram.hops);
    float start = RamPower::HOP_PAUSE;
    for (int hop = 1; hop <= 4; ++hop) {
        const float length = RamPower::HOP_TIME_STEP * static_cast<float>(hop);
        EXPECT_FLOAT_EQ(PowerTraits::RamHeight(start - 0.5f * RamPower::HOP_PAUSE), 0.0f) << hop;
        EXPECT_FALSE(PowerTraits::Airborne(start)) << hop;
        EXPECT_NEAR(PowerTraits::RamHeight(start + 0.5f * length), RamPower::HOP_HEIGHT_STEP * static_cast<float>(hop),
                    1e-4f)
            << hop;
        EXPECT_TRUE(PowerTraits::Airborne(start + 0.5f * length)) << hop;
        start += length + RamPower::HOP_PAUSE;
    }
    EXPECT_LE(start - RamPower::HOP_PAUSE, ram.seconds + 1e-4f) << "its time lasts through the last hop";
}

TEST(PowerTraitsTest, AKindItDoesNotKnowIsNotTakenAndKeepsTheRunnersSpeed)
{
    const PowerTraits decoy = PowerTraits::Of(PowerType::Eagle);
    EXPECT_EQ(decoy.seconds, 0.0f);
    EXPECT_FALSE(decoy.breaker);
    EXPECT_FLOAT_EQ(PowerTraits::Speed(PowerType::Eagle, 1.0f, 6.0f), 6.0f);
    EXPECT_GT(PowerTraits::Speed(PowerType::Taurus, 1.0f, 6.0f), 6.0f);
}

} // namespace
