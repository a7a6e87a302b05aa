/*
 * Checks how a RectTransform turns anchors, pivot, position and size into a rectangle in canvas
 * units, with y growing upwards, and into screen pixels, with y growing downwards. Placements list
 * the lower and upper anchor, the pivot, the anchored position and the size delta, in that order.
 * The expected corners are worked out by hand for a canvas of 1248 x 2688, so the fixture sets the
 * reference screen first.
 */
#include "UITestKit.h"

#include "engine/base/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

using namespace Engine;
using namespace UITestKit;

namespace {

// Floats near 2688 lie about 0.00024 apart, so a tolerance of 0.001 allows for a few rounding
// steps. The label tells which case failed.
void ExpectRect(const UIRect& actual, Vector2 min, Vector2 max, const std::string& label)
{
    EXPECT_NEAR(actual.min.x, min.x, 1e-3f) << label;
    EXPECT_NEAR(actual.min.y, min.y, 1e-3f) << label;
    EXPECT_NEAR(actual.max.x, max.x, 1e-3f) << label;
    EXPECT_NEAR(actual.max.y, max.y, 1e-3f) << label;
}

// A placement and the corners it must give. In "stretch across, fixed height" the anchors span the
// parent's width, so the width is 400 - 20 = 380, from 434 to 814. The height is 60 around 1344 +
// 5 = 1349, from 1319 to 1379.
struct LayoutCase {
    const char* label;
    RectPlacement placement;
    Vector2 expectedMin;
    Vector2 expectedMax;
};

// The parent spans (424, 1244)-(824, 1444) in canvas units: 400 x 200 around the canvas centre (624, 1344).
const LayoutCase LAYOUT_CASES[] = {
    {"point anchor at the centre", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}}, {574, 1319}, {674, 1369}},
    {"bottom-left anchor and pivot, offset", {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}}, {434, 1264}, {534, 1314}},
    {"top-right anchor and pivot, inset", {{1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}}, {714, 1374}, {814, 1424}},
    {"stretch both axes", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, {424, 1244}, {824, 1444}},
    {"stretch across, fixed height", {{0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 5}, {-20, 60}}, {434, 1319}, {814, 1379}},
    {"top-left pivot on a centre anchor", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1}, {0, 0}, {100, 50}}, {624, 1294}, {724, 1344}},
    {"partial stretch, bottom pivot", {{0.25f, 0}, {0.75f, 1}, {0.5f, 0}, {0, 0}, {0, -20}}, {524, 1244}, {724, 1424}},
    {"stretch grown by sizeDelta", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {40, 20}}, {404, 1234}, {844, 1454}},
};

class RectTransformTest : public ::testing::Test {
protected:
    void SetUp() override { UseReferenceScreen(); }
    TestScene scene;
};

} // namespace

TEST_F(RectTransformTest, LaysOutAgainstItsParentRectangle)
{
    Canvas& canvas = MakeCanvas();
    RectTransform& parent = MakeRect(canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 200}}, "Parent");
    for (const LayoutCase& c : LAYOUT_CASES) {
        // The children pile up under one parent; that is harmless because a rectangle depends on
        // its parent and not on its siblings.
        RectTransform& child = MakeRect(parent, c.placement, c.label);
        ExpectRect(child.Rect(), c.expectedMin, c.expectedMax, c.label);
    }
}

TEST_F(RectTransformTest, CanvasIsTheParentOfTopLevelRectangles)
{
    Canvas& canvas = MakeCanvas();
    RectTransform& full = MakeRect(canvas, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, "Full");
    ExpectRect(full.Rect(), {0, 0}, {1248, 2688}, "full stretch");
    // An object without a rectangle of its own passes its parent's rectangle through.
    GameObject* plain = GameObject::Create("Plain", &full.GetTransform());
    // Anchor and pivot are both the lower right corner, so the box ends at x = 1248 and starts at
    // 1248 - 10 = 1238.
    RectTransform& inner = MakeRect(plain->GetTransform(), {{1, 0}, {1, 0}, {1, 0}, {0, 0}, {10, 10}}, "Inner");
    ExpectRect(inner.Rect(), {1238, 0}, {1248, 10}, "through a plain object");
}

TEST_F(RectTransformTest, ScreenRectFlipsToATopLeftOrigin)
{
    Canvas& canvas = MakeCanvas();
    RectTransform& rect = MakeRect(canvas, {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}});
    // The box spans y 20 to 70 from the bottom. Flipping swaps the edges: its top at 70 becomes
    // the smaller value, 2618, and its bottom becomes 2668.
    ExpectRect(rect.ScreenRect(), {10, 2688 - 70}, {110, 2688 - 20}, "screen pixels");
}

TEST_F(RectTransformTest, NestedScaleScalesAboutThePivotAndCarriesToChildren)
{
    Canvas& canvas = MakeCanvas();
    RectTransform& scaled = MakeRect(canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}}, "Scaled");
    scaled.GetTransform().SetLocalScale(Vector3(2.0f, 2.0f, 1.0f));
    // The pivot at (624, 1344) stays put while the size doubles from 100 x 50 to 200 x 100.
    ExpectRect(scaled.Rect(), {524, 1294}, {724, 1394}, "scaled about its centre");

    RectTransform& fill = MakeRect(scaled, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, "Fill");
    // The scale must count once for the child. Applied a second time it would make the child 400
    // wide.
    ExpectRect(fill.Rect(), {524, 1294}, {724, 1394}, "stretch child fills the scaled parent");
    RectTransform& dot = MakeRect(scaled, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 0}, {10, 10}}, "Dot");
    // The offset of 10 becomes 20, which puts the centre at x = 644, and the size of 10 becomes
    // 20: from 634 to 654.
    ExpectRect(dot.Rect(), {634, 1334}, {654, 1354}, "offsets and sizes are scaled too");
}

TEST_F(RectTransformTest, OffsetsMoveOneCornerAndKeepTheOther)
{
    Canvas& canvas = MakeCanvas();
    // Uneven anchors and an off-centre pivot, so that moving one corner has to adjust both
    // position and size to hold the other corner still.
    RectTransform& rect = MakeRect(canvas, {{0.2f, 0.3f}, {0.6f, 0.5f}, {0.25f, 0.75f}, {7, -3}, {30, 40}});
    const UIRect before = rect.Rect();

    rect.SetOffsetMin(Vector2(-15.0f, 5.0f));
    EXPECT_NEAR(rect.OffsetMin().x, -15.0f, 1e-4f);
    EXPECT_NEAR(rect.OffsetMin().y, 5.0f, 1e-4f);
    const UIRect afterMin = rect.Rect();
    EXPECT_NEAR(afterMin.max.x, before.max.x, 1e-3f);
    EXPECT_NEAR(afterMin.max.y, before.max.y, 1e-3f);
    // The offset counts from the lower anchor: 249.6 - 15 = 234.6 across and 806.4 + 5 = 811.4 up.
    EXPECT_NEAR(afterMin.min.x, 1248 * 0.2f - 15.0f, 1e-3f);
    EXPECT_NEAR(afterMin.min.y, 2688 * 0.3f + 5.0f, 1e-3f);

    rect.SetOffsetMax(Vector2(12.0f, -8.0f));
    const UIRect afterMax = rect.Rect();
    EXPECT_NEAR(afterMax.min.x, afterMin.min.x, 1e-3f);
    EXPECT_NEAR(afterMax.min.y, afterMin.min.y, 1e-3f);
    // The other offset counts from the upper anchor: 748.8 + 12 = 760.8 and 1344 - 8 = 1336.
    EXPECT_NEAR(afterMax.max.x, 1248 * 0.6f + 12.0f, 1e-3f);
    EXPECT_NEAR(afterMax.max.y, 2688 * 0.5f - 8.0f, 1e-3f);

    // Replaces the anchors as well, so the margins count from the edges of the canvas: 1248 - 30 =
    // 1218 and 2688 - 40 = 2648.
    rect.Stretch(Vector2(10.0f, 20.0f), Vector2(-30.0f, -40.0f));
    ExpectRect(rect.Rect(), {10, 20}, {1218, 2648}, "stretch with margins");
}

TEST_F(RectTransformTest, ObjectOutsideAnyCanvasHasAnEmptyRectangle)
{
    GameObject* loose = scene.Create("Loose");
    auto* rect = loose->AddComponent<RectTransform>();
    // Without a canvas there is nothing to measure against; both rectangles come back as the
    // default value, and the calls still return normally.
    EXPECT_EQ(rect->GetCanvas(), nullptr);
    EXPECT_EQ(rect->Rect(), UIRect{});
    EXPECT_EQ(rect->ScreenRect(), UIRect{});
}
