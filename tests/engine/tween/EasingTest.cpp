/*
 * Checks the easing curves as plain functions from progress to eased value, with no scene or
 * clock. One test compares chosen points with worked values. Two others walk the name table of the
 * Ease enum, so a curve added to that table is tested for its end points and clamping, and for a
 * steady rise unless its name marks it as one that may fall back. The bounce curve also has a test
 * of the joins between its pieces.
 */
#include "engine/tween/Easing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Engine;

namespace {

struct EaseCase {
    Ease ease;
    float u;
    float expected;
};

// Finds the name by value for failure messages; a value absent from the table gives "?".
const char* NameOf(Ease ease)
{
    for (const auto& [name, value] : EnumNames<Ease>::values)
        if (value == ease)
            return name;
    return "?";
}

} // namespace

TEST(Easing, ValuesOfTheNamedCurves)
{
    // An out curve is the in curve turned round: OutQuad at 0.25 is 1 - 0.75 * 0.75 = 0.4375, and
    // InBounce at 0.2 is 1 - OutBounce(0.8) = 0.06.
    const EaseCase cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::OutQuad, 0.25f, 0.4375f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.75f, 0.9375f},
        {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::OutQuint, 0.5f, 0.96875f},
        {Ease::InSine, 0.5f, 1.0f - std::cos(3.14159265f / 4.0f)},
        {Ease::OutSine, 0.5f, std::sin(3.14159265f / 4.0f)},
        {Ease::InOutSine, 0.25f, (1.0f - std::cos(3.14159265f / 4.0f)) / 2.0f},
        {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::InOutSine, 0.75f, (1.0f + std::cos(3.14159265f / 4.0f)) / 2.0f},
        {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::OutExpo, 0.1f, 0.5f},
        {Ease::OutExpo, 0.9999f, 0.99902f},
        {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::InCirc, 0.6f, 0.2f},
        {Ease::OutCirc, 0.4f, 0.8f},
        {Ease::InBack, 0.5f, -0.0876975f},
        {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::OutElastic, 0.5f, 1.015625f},
        // Out-bounce, one case per piece: n = 7.5625, d = 2.75.
        {Ease::OutBounce, 0.2f, 0.3025f},
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::OutBounce, 0.8f, 0.94f},
        {Ease::OutBounce, 0.95f, 0.98453125f},
        {Ease::InBounce, 0.2f, 0.06f},
        {Ease::InOutBounce, 0.25f, (1.0f - 0.765625f) / 2.0f},
    };
    for (const EaseCase& c : cases)
        EXPECT_NEAR(Easing::Evaluate(c.ease, c.u), c.expected, 2e-5f) << NameOf(c.ease) << " at " << c.u;
}

TEST(Easing, EveryCurveStartsAtZeroAndEndsExactlyAtOne)
{
    for (const auto& [name, ease] : EnumNames<Ease>::values) {
        EXPECT_EQ(Easing::Evaluate(ease, 0.0f), 0.0f) << name;
        // Exact on purpose: the exponential formula only comes near 1 (0.99902 at 0.9999), yet the
        // end value must be hit exactly.
        EXPECT_EQ(Easing::Evaluate(ease, 1.0f), 1.0f) << name;
        // Progress outside [0, 1] is clamped.
        EXPECT_EQ(Easing::Evaluate(ease, -0.5f), 0.0f) << name;
        EXPECT_EQ(Easing::Evaluate(ease, 1.5f), 1.0f) << name;
        const std::string n = name;
        // Searching backward from position 0 can match only at the start, so this is a prefix
        // test.
        if (n.rfind("InOut", 0) == 0) {
            EXPECT_NEAR(Easing::Evaluate(ease, 0.5f), 0.5f, 1e-5f) << name << " is symmetric about the middle";
        }
    }
}

TEST(Easing, CurvesWithoutOvershootRiseMonotonically)
{
    for (const auto& [name, ease] : EnumNames<Ease>::values) {
        const std::string n = name;
        // These families dip or turn back on their way, so a steady rise cannot be asked of them.
        if (n.find("Back") != std::string::npos || n.find("Elastic") != std::string::npos ||
            n.find("Bounce") != std::string::npos)
            continue;
        float previous = 0.0f;
        for (int i = 1; i <= 200; ++i) {
            const float value = Easing::Evaluate(ease, i / 200.0f);
            EXPECT_GE(value, previous - 1e-6f) << name << " at " << i / 200.0f;
            EXPECT_LE(value, 1.0f + 1e-6f) << name;
            previous = value;
        }
    }
}

TEST(Easing, OutBounceIsContinuousAcrossItsPieces)
{
    // The pieces meet at about 0.364, 0.727 and 0.909. The slope there is at most 5.5, so a gap of
    // 2e-5 in progress moves a continuous curve far less than 1e-3.
    for (float edge : {1.0f / 2.75f, 2.0f / 2.75f, 2.5f / 2.75f}) {
        const float below = Easing::Evaluate(Ease::OutBounce, edge - 1e-5f);
        const float above = Easing::Evaluate(Ease::OutBounce, edge + 1e-5f);
        EXPECT_NEAR(below, above, 1e-3f) << "at " << edge;
    }
    // The first piece is 7.5625 * u * u, and 2.75 squared is 7.5625, so it peaks at exactly 1.
    EXPECT_NEAR(Easing::Evaluate(Ease::OutBounce, 1.0f / 2.75f), 1.0f, 1e-5f);
}
