#include "game/autoplay/PowerTraits.h"

#include "game/powers/Power.h"
#include "game/powers/RamPower.h"

#include <gtest/gtest.h>

#include <string>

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
    const PowerType unknown = static_cast<PowerType>(99);
    const PowerTraits decoy = PowerTraits::Of(unknown);
    EXPECT_EQ(decoy.seconds, 0.0f);
    EXPECT_FALSE(decoy.breaker);
    EXPECT_FLOAT_EQ(PowerTraits::Speed(unknown, 1.0f, 6.0f), 6.0f);
    EXPECT_GT(PowerTraits::Speed(PowerType::Taurus, 1.0f, 6.0f), 6.0f);
}

TEST(PowerTraitsTest, TheFlyersHeightsAndWhatTheyLeaveBelow)
{
    // The glides: 2.5 up after their leap, then down at 0.8 a second, on the track 3.125 s later; the dragon
    // hovers at 5 and comes down in its last second, on the track at its end (4 s).
    struct Row {
        PowerType kind;
        float age;
        float height;
        bool high;  // above every standing obstacle
        bool aloft; // no ground needed
    };
    const Row rows[] = {
        {PowerType::Eagle, 0.02f, 0.35f, false, false},  {PowerType::Eagle, 0.6f, 2.97f, true, true},
        {PowerType::Eagle, 1.0f, 2.5f, true, true},      {PowerType::Eagle, 2.0f, 1.7f, false, true},
        {PowerType::Eagle, 4.0f, 0.1f, false, true},     {PowerType::Eagle, 4.3f, 0.0f, false, false},
        {PowerType::BeetleGold, 3.0f, 0.9f, false, true}, {PowerType::Dragon, 2.0f, 5.0f, true, true},
        {PowerType::Dragon, 3.4f, 3.0f, true, true},  {PowerType::Dragon, 3.5f, 2.5f, false, true},     {PowerType::Dragon, 3.85f, 0.75f, false, false},
        {PowerType::Dragon, 4.05f, 0.0f, false, false},  {PowerType::Taurus, 1.0f, 0.0f, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(Quorvel::PowerTypeName(row.kind)) + " at " + std::to_string(row.age));
        EXPECT_NEAR(PowerTraits::FlightHeight(row.kind, row.age), row.height, 0.02f);
        EXPECT_EQ(PowerTraits::HighAbove(row.kind, row.age), row.high);
        EXPECT_EQ(PowerTraits::Aloft(row.kind, row.age), row.aloft);
    }
    // A glide whose time outlasts its landing ends at the landing; the bats touch nothing, the beetle breaks.
    EXPECT_NEAR(PowerTraits::Of(PowerType::EagleGold).seconds, 4.125f, 1e-4f);
    EXPECT_FLOAT_EQ(PowerTraits::Of(PowerType::Eagle).seconds, 4.0f);
    EXPECT_TRUE(PowerTraits::Of(PowerType::Bats).ghost);
    EXPECT_TRUE(PowerTraits::Of(PowerType::BatsGold).ghost);
    EXPECT_TRUE(PowerTraits::Of(PowerType::Beetle).breaker);
    EXPECT_FALSE(PowerTraits::Of(PowerType::Eagle).breaker);
    // The leap carries it 15 ahead in its second, whatever the runner's own pace.
    float z = 0.0f;
    for (float t = 0.0f; t < 1.0f; t += 0.001f)
        z += PowerTraits::Speed(PowerType::Dragon, t + 0.0005f, 6.0f) * 0.001f;
    EXPECT_NEAR(z, 15.0f, 0.05f);
    EXPECT_FLOAT_EQ(PowerTraits::Speed(PowerType::Eagle, 2.0f, 6.0f), 9.0f);
}

} // namespace
