/*
 * Runs a table of canvas sizes and device ratios through Screen::PixelRatioFor and compares each
 * result with the ratio expected.
 */
#include "engine/base/Screen.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Engine;

TEST(Screen, PixelRatioIsTheDevicesCappedForSpeed)
{
    struct RatioCase {
        const char* label;
        double width, height, device, expected;
    };
    // The ratio scales both sides, so width * height * ratio^2 = MAX_PIXELS gives the square root
    // used for the tablet. The budget cannot push a ratio below 1, yet a device's own 0.5 is kept.
    const RatioCase cases[] = {
        {"an ordinary phone keeps its ratio", 390, 844, 2.0, 2.0},
        {"a dense phone is capped", 390, 844, 3.0, Screen::MAX_PIXEL_RATIO},
        {"a desktop at ratio 1", 1280, 1024, 1.0, 1.0},
        {"a big tablet is held to the pixel budget", 1024, 1366, 2.0, std::sqrt(Screen::MAX_PIXELS / (1024.0 * 1366.0))},
        {"a huge screen never goes below 1", 4000, 3000, 2.0, 1.0},
        {"a zoomed-out page below 1 stays below 1", 800, 600, 0.5, 0.5},
        {"no ratio reported", 390, 844, 0.0, 1.0},
        {"a ratio that is not a number", 390, 844, std::nan(""), 1.0},
        {"an empty canvas", 0, 0, 3.0, Screen::MAX_PIXEL_RATIO},
    };
    for (const RatioCase& c : cases) {
        const double ratio = Screen::PixelRatioFor(c.width, c.height, c.device);
        EXPECT_NEAR(ratio, c.expected, 1e-9) << c.label;
    }
}
