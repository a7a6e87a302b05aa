#include "UITestKit.h"

#include "engine/base/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Engine;
using namespace UITestKit;

namespace {

// The expected scale is in pixels per canvas unit. For 1080 x 2340 the axes give 1080 / 1248 =
// 0.865 and 2340 / 2688 = 0.871, and the smaller one is taken.
struct ScreenCase {
    const char* label;
    int width;
    int height;
    float expectedScale;
};

// Expand: the factor of the tighter axis, so the whole reference area stays on screen.
const ScreenCase SCREEN_CASES[] = {
    {"reference screen", 1248, 2688, 1.0f},
    {"1080 x 2340 phone: width decides", 1080, 2340, 1080.0f / 1248.0f},
    {"squat 3:4 tablet: height decides", 1536, 2048, 2048.0f / 2688.0f},
    {"wide desktop window: height decides", 2560, 1440, 1440.0f / 2688.0f},
};

} // namespace

TEST(Canvas, ExpandKeepsTheReferenceAreaOnEveryScreen)
{
    TestScene scene;
    for (const ScreenCase& c : SCREEN_CASES) {
        Screen::SetSize(c.width, c.height);
        Canvas& canvas = MakeCanvas();
        EXPECT_NEAR(canvas.ScaleFactor(), c.expectedScale, 1e-5f) << c.label;
        // The canvas area is the window divided by the scale. A 1080 x 2340 window becomes 1248 x
        // 2704 units: the width fits exactly and the height has 16 units to spare.
        const UIRect area = canvas.CanvasRect(Vector2(c.width, c.height));
        EXPECT_GE(area.Width(), 1248.0f - 1e-2f) << c.label;
        EXPECT_GE(area.Height(), 2688.0f - 1e-2f) << c.label;

        // A full-screen panel covers the screen exactly; a bottom button keeps its shape and place.
        RectTransform& panel = MakeRect(canvas, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
        const UIRect panelPixels = panel.ScreenRect();
        EXPECT_NEAR(panelPixels.min.x, 0.0f, 1e-2f) << c.label;
        EXPECT_NEAR(panelPixels.min.y, 0.0f, 1e-2f) << c.label;
        EXPECT_NEAR(panelPixels.max.x, c.width, 1e-2f) << c.label;
        EXPECT_NEAR(panelPixels.max.y, c.height, 1e-2f) << c.label;

        // Anchored to the bottom centre with its pivot on the bottom edge, 100 units up. In pixels
        // the bottom edge is max.y, so on the 1080 x 2340 screen it lies at 2340 - 86.5 = 2253.5.
        RectTransform& play = MakeRect(canvas, {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 100}, {600, 200}});
        const UIRect playPixels = play.ScreenRect();
        EXPECT_NEAR(playPixels.Width(), 600.0f * c.expectedScale, 1e-2f) << c.label;
        EXPECT_NEAR(playPixels.Height(), 200.0f * c.expectedScale, 1e-2f) << c.label;
        EXPECT_NEAR(playPixels.Center().x, c.width / 2.0f, 1e-2f) << c.label;
        EXPECT_NEAR(playPixels.max.y, c.height - 100.0f * c.expectedScale, 1e-2f) << c.label;
        // Each case makes its own canvas, so this one is removed before the next screen size is
        // set.
        Object::DestroyImmediate(&canvas.GetGameObject());
    }
}

// A phone's notch and home bar: stretched panels and anchored controls stay inside the safe area, at the same
// scale, and pixels still map to the same canvas points.
TEST(Canvas, SafeAreaInsetsKeepTheInterfaceOutOfTheNotch)
{
    TestScene scene;
    Screen::SetSize(1080, 2340);
    Screen::SetInsets({10.0f, 120.0f, 30.0f, 60.0f});
    Canvas& canvas = MakeCanvas();
    const float s = 1080.0f / 1248.0f;
    EXPECT_NEAR(canvas.ScaleFactor(), s, 1e-5f); // the scale follows the screen, not the safe area

    const UIRect panel = MakeRect(canvas, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}).ScreenRect();
    EXPECT_NEAR(panel.min.x, 10.0f, 1e-2f);
    EXPECT_NEAR(panel.max.x, 1050.0f, 1e-2f);
    EXPECT_NEAR(panel.min.y, 120.0f, 1e-2f); // window pixels: y grows downwards from the top
    EXPECT_NEAR(panel.max.y, 2280.0f, 1e-2f);

    // A settings button in the top left corner sits below the notch and right of the edge.
    const UIRect corner = MakeRect(canvas, {{0, 1}, {0, 1}, {0, 1}, {20, -20}, {100, 100}}).ScreenRect();
    EXPECT_NEAR(corner.min.x, 10.0f + 20.0f * s, 1e-2f);
    EXPECT_NEAR(corner.min.y, 120.0f + 20.0f * s, 1e-2f);

    const Vector2 back = canvas.ScreenToCanvas(canvas.CanvasToScreen(Vector2(100, 200), Vector2(1080, 2340)), Vector2(1080, 2340));
    EXPECT_NEAR(back.x, 100.0f, 1e-3f);
    EXPECT_NEAR(back.y, 200.0f, 1e-3f);

    // Insets larger than the screen leave an empty area, never an inverted one; negative ones count as none.
    Screen::SetInsets({2000.0f, 3000.0f, 2000.0f, 3000.0f});
    const UIRect squeezed = canvas.CanvasRect(Vector2(1080, 2340));
    EXPECT_GE(squeezed.Width(), 0.0f);
    EXPECT_GE(squeezed.Height(), 0.0f);
    Screen::SetInsets({-5.0f, -5.0f, -5.0f, -5.0f});
    EXPECT_EQ(Screen::Insets(), SafeInsets{});
}

TEST(Canvas, OtherMatchModes)
{
    TestScene scene;
    Canvas& canvas = MakeCanvas();
    // The size is passed to each call, so the results do not depend on the current Screen size.
    const Vector2 phone(1080, 2340);
    const float byWidth = 1080.0f / 1248.0f;
    const float byHeight = 2340.0f / 2688.0f;

    canvas.screenMatchMode = CanvasMatchMode::MatchWidthOrHeight;
    canvas.matchWidthOrHeight = 0.0f;
    EXPECT_NEAR(canvas.ScaleFactor(phone), byWidth, 1e-5f);
    canvas.matchWidthOrHeight = 1.0f;
    EXPECT_NEAR(canvas.ScaleFactor(phone), byHeight, 1e-5f);
    canvas.matchWidthOrHeight = 0.5f; // halfway in log space: the geometric mean
    EXPECT_NEAR(canvas.ScaleFactor(phone), std::sqrt(byWidth * byHeight), 1e-5f);

    // Shrink is the opposite of Expand: it takes the larger factor, here 0.871 from the height, so
    // part of the reference width may fall off screen.
    canvas.screenMatchMode = CanvasMatchMode::Shrink;
    EXPECT_NEAR(canvas.ScaleFactor(phone), byHeight, 1e-5f);

    // In this mode the reference area plays no part. The factor is used as given, and 1080 pixels
    // at 2 pixels per unit make 540 units.
    canvas.scaleMode = CanvasScaleMode::ConstantPixelSize;
    canvas.scaleFactor = 2.0f;
    EXPECT_FLOAT_EQ(canvas.ScaleFactor(phone), 2.0f);
    EXPECT_FLOAT_EQ(canvas.CanvasRect(phone).Width(), 540.0f);
}

TEST(Canvas, ConvertsBetweenCanvasUnitsAndWindowPixels)
{
    TestScene scene;
    Canvas& canvas = MakeCanvas();
    const Vector2 phone(1080, 2340);
    const float s = 1080.0f / 1248.0f;
    // (100, 200) is measured from the bottom left and becomes about (86.5, 2166.9) measured from
    // the top left. Converting back must give the starting point again.
    const Vector2 pixel = canvas.CanvasToScreen(Vector2(100, 200), phone);
    EXPECT_NEAR(pixel.x, 100 * s, 1e-3f);
    EXPECT_NEAR(pixel.y, 2340 - 200 * s, 1e-3f);
    const Vector2 back = canvas.ScreenToCanvas(pixel, phone);
    EXPECT_NEAR(back.x, 100.0f, 1e-3f);
    EXPECT_NEAR(back.y, 200.0f, 1e-3f);
}

TEST(Canvas, SortedBySortingOrderThenCreation)
{
    TestScene scene;
    Canvas& top = MakeCanvas(5, "Top");
    Canvas& firstBase = MakeCanvas(0, "FirstBase");
    Canvas& secondBase = MakeCanvas(0, "SecondBase");
    // The highest order would put this canvas last, but it is inactive and must be missing from
    // the result. The top canvas is created first, so creation order alone could not give the
    // expected list.
    Canvas& hidden = MakeCanvas(9, "Hidden");
    hidden.GetGameObject().SetActive(false);
    const std::vector<Canvas*> sorted = UISystem::Instance().SortedCanvases();
    ASSERT_EQ(sorted.size(), 3u);
    EXPECT_EQ(sorted[0], &firstBase);
    EXPECT_EQ(sorted[1], &secondBase);
    EXPECT_EQ(sorted[2], &top);
}
