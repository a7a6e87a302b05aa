/*
 * Builds small scenes of canvases, images, masks and groups, and checks the quads that UISystem
 * makes of them: order, rectangle, colour, fill, shape, clip and texture. Images get a numbered
 * colour, so a drawing order can be compared as a row of ids. Nothing is rendered; a test changes
 * the scene, has the list built again and reads the quads. Hit tests through RaycastGraphic sit
 * beside the drawing tests, because what a mask cuts off or a shape leaves out must not take hits
 * either.
 */
#include "UITestKit.h"

#include "engine/base/Screen.h"
#include "engine/render/Texture.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/UISystem.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Engine;
using namespace UITestKit;

namespace {

// Target size for BuildDrawList in the tests that keep the reference screen; a test that calls
// Screen::SetSize passes its own size instead.
const Vector2 REFERENCE(1248, 2688);

/// Images are told apart by their red channel: id / 100.
Image& Tagged(Component& parent, int id, Vector2 offset = Vector2(0.0f), Vector2 size = Vector2(100, 100))
{
    // Alpha is 1 because a fully transparent image is left out of the list. Keep ids between 0 and
    // 100, so that the red channel stays between 0 and 1.
    return MakeImage(parent, offset, size, "Image" + std::to_string(id), Color(id / 100.0f, 0, 0, 1));
}

// Reads the ids back in drawing order. Adding 0.5 before the cast rounds to the nearest whole
// number: for id 3, a product of 2.9999 would otherwise be cut to 2. The result is meaningful just
// for quads that come from Tagged.
std::vector<int> DrawnIds(const UIDrawList& list)
{
    std::vector<int> ids;
    for (const UIQuad& quad : list.quads)
        ids.push_back(static_cast<int>(quad.color.r * 100.0f + 0.5f));
    return ids;
}

class DrawListTest : public ::testing::Test {
protected:
    // Some tests switch the screen to 1080 x 2340, and that setting outlives them, so it is set
    // again before each test.
    void SetUp() override { UseReferenceScreen(); }
    const UIDrawList& Draw() { return UISystem::Instance().BuildDrawList(REFERENCE); }
    TestScene scene;
};

} // namespace

TEST_F(DrawListTest, DrawsInHierarchyOrderParentsFirst)
{
    // The tree is canvas -> (1 -> (2, 3 -> 4), 5). A parent comes before its children, and a whole
    // subtree before the next sibling, so 4 is drawn ahead of 5.
    Canvas& canvas = MakeCanvas();
    Image& a = Tagged(canvas, 1);
    Tagged(a, 2);
    Image& a2 = Tagged(a, 3);
    Tagged(a2, 4);
    Image& b = Tagged(canvas, 5);
    EXPECT_EQ(DrawnIds(Draw()), (std::vector<int>{1, 2, 3, 4, 5}));

    // Moving 5 to the front puts it before the whole subtree of 1, not just before 1 itself.
    b.GetTransform().SetAsFirstSibling();
    EXPECT_EQ(DrawnIds(Draw()), (std::vector<int>{5, 1, 2, 3, 4}));
}

TEST_F(DrawListTest, CanvasesDrawBySortingOrder)
{
    // The canvas with the higher order is made first, so creation order would give 1, 2 and fail
    // the first check.
    Canvas& overlay = MakeCanvas(10, "Overlay");
    Canvas& base = MakeCanvas(0, "Base");
    Tagged(overlay, 1);
    Tagged(base, 2);
    EXPECT_EQ(DrawnIds(Draw()), (std::vector<int>{2, 1}));
    // The field is written directly, so the next build has to read it again rather than rely on an
    // order sorted earlier.
    overlay.sortingOrder = -1;
    EXPECT_EQ(DrawnIds(Draw()), (std::vector<int>{1, 2}));
}

TEST_F(DrawListTest, SkipsHiddenAndInvisibleGraphics)
{
    Canvas& canvas = MakeCanvas();
    // Each image here is hidden in a different way. Switching off the object of 1 takes its child
    // 2 along, 3 has just its component disabled, and 4 stays enabled with alpha 0.
    Image& inactiveParent = Tagged(canvas, 1);
    Tagged(inactiveParent, 2);
    inactiveParent.GetGameObject().SetActive(false);
    Image& disabled = Tagged(canvas, 3);
    disabled.SetEnabled(false);
    Image& transparent = Tagged(canvas, 4);
    transparent.SetAlpha(0.0f);
    Tagged(canvas, 5);
    EXPECT_EQ(DrawnIds(Draw()), (std::vector<int>{5}));

    canvas.GetGameObject().SetActive(false);
    EXPECT_TRUE(Draw().quads.empty());
}

TEST_F(DrawListTest, QuadCoversTheScreenRectangleWithGroupAlpha)
{
    // Differs from the reference size, so canvas units and pixels are not the same here and a
    // missing scale would show.
    Screen::SetSize(1080, 2340);
    Canvas& canvas = MakeCanvas();
    RectTransform& panel = MakeRect(canvas, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, "Panel");
    auto* group = panel.GetGameObject().AddComponent<CanvasGroup>();
    group->alpha = 0.5f;
    Image& image = MakeImage(panel, Vector2(0, 300), Vector2(400, 200), "Image", Color(0.2f, 0.4f, 0.6f, 0.8f));

    const UIDrawList& list = UISystem::Instance().BuildDrawList(Vector2(1080, 2340));
    ASSERT_EQ(list.quads.size(), 1u);
    const UIQuad& quad = list.quads[0];
    // Layout and drawing must agree: the quad is compared with the rectangle that the
    // RectTransform itself reports in screen pixels.
    const UIRect expected = image.GetComponent<RectTransform>()->ScreenRect();
    EXPECT_NEAR(quad.min.x, expected.min.x, 1e-3f);
    EXPECT_NEAR(quad.min.y, expected.min.y, 1e-3f);
    EXPECT_NEAR(quad.max.x, expected.max.x, 1e-3f);
    EXPECT_NEAR(quad.max.y, expected.max.y, 1e-3f);
    EXPECT_LT(quad.min.y, 2340 / 2.0f) << "above the middle: y grows downwards";
    // The group multiplies alpha alone, 0.8 * 0.5 = 0.4. Blue stays 0.6, so colours are not
    // premultiplied.
    EXPECT_NEAR(quad.color.a, 0.8f * 0.5f, 1e-5f);
    EXPECT_NEAR(quad.color.b, 0.6f, 1e-5f);
    EXPECT_EQ(quad.texture, nullptr);
    EXPECT_FALSE(quad.fontAtlas);
}

TEST_F(DrawListTest, FilledImagesPassTheirFillToTheRenderer)
{
    // One row of the table: the settings given to the image, then what the quad must carry. The
    // clockwise flag serves as both input and expected value.
    struct FillCase {
        const char* label;
        ImageType type;
        FillMethod method;
        int origin;
        float amount;
        bool clockwise;
        UIFill expectedFill;
        int expectedOrigin;
        float expectedAmount;
    };
    const FillCase cases[] = {
        {"simple ignores fill settings", ImageType::Simple, FillMethod::Radial360, 2, 0.3f, false, UIFill::None, 0, 1.0f},
        {"horizontal from the right", ImageType::Filled, FillMethod::Horizontal, 1, 0.25f, true, UIFill::Horizontal, 1, 0.25f},
        {"vertical from the bottom", ImageType::Filled, FillMethod::Vertical, 0, 0.75f, true, UIFill::Vertical, 0, 0.75f},
        {"radial from the top", ImageType::Filled, FillMethod::Radial360, 2, 0.5f, false, UIFill::Radial360, 2, 0.5f},
        {"origin out of range is clamped", ImageType::Filled, FillMethod::Horizontal, 3, 1.0f, true, UIFill::Horizontal, 1, 1.0f},
    };
    Canvas& canvas = MakeCanvas();
    Image& image = Tagged(canvas, 1);
    // The same image goes through all the cases, so each pass sets every fill field; otherwise a
    // value from the case before would carry over.
    for (const FillCase& c : cases) {
        image.imageType = c.type;
        image.fillMethod = c.method;
        image.fillOrigin = c.origin;
        image.SetFillAmount(c.amount);
        image.fillClockwise = c.clockwise;
        const UIDrawList& list = Draw();
        ASSERT_EQ(list.quads.size(), 1u) << c.label;
        const UIQuad& quad = list.quads[0];
        EXPECT_EQ(quad.fill, c.expectedFill) << c.label;
        // Origin and direction are compared for filled quads alone. An unfilled one must still
        // report an amount of 1, although the image was set to 0.3.
        if (c.expectedFill != UIFill::None) {
            EXPECT_EQ(quad.fillOrigin, c.expectedOrigin) << c.label;
            EXPECT_FLOAT_EQ(quad.fillAmount, c.expectedAmount) << c.label;
            EXPECT_EQ(quad.fillClockwise, c.clockwise) << c.label;
        } else {
            EXPECT_FLOAT_EQ(quad.fillAmount, 1.0f) << c.label;
        }
    }

    // The setter clamps to the range 0 to 1: -0.5 becomes 0, which leaves no quad at all, and 7
    // becomes 1.
    image.imageType = ImageType::Filled;
    image.SetFillAmount(-0.5f);
    EXPECT_FLOAT_EQ(image.GetFillAmount(), 0.0f);
    EXPECT_TRUE(Draw().quads.empty()) << "an empty fill draws nothing";
    image.SetFillAmount(7.0f);
    EXPECT_FLOAT_EQ(image.GetFillAmount(), 1.0f);
}

TEST_F(DrawListTest, ShapesCarryTheirCornerRadiusInPixels)
{
    Screen::SetSize(1080, 2340);
    // Pixels per canvas unit, taken from the widths: about 0.865. A radius of 30 units therefore
    // becomes about 25.96 pixels.
    const float s = 1080.0f / 1248.0f;
    Canvas& canvas = MakeCanvas();
    Image& rounded = MakeImage(canvas, Vector2(0.0f), Vector2(400, 100));
    rounded.shape = UIShape::RoundedRectangle;
    rounded.cornerRadius = 30.0f;
    Image& pill = MakeImage(canvas, Vector2(0.0f), Vector2(400, 100));
    pill.shape = UIShape::RoundedRectangle;
    // Far more than the shape allows. The short side is 100, so the radius is held at 50 units,
    // about 43.27 pixels.
    pill.cornerRadius = 500.0f;
    Image& circle = MakeImage(canvas, Vector2(0.0f), Vector2(100, 100));
    circle.shape = UIShape::Circle;

    const UIDrawList& list = UISystem::Instance().BuildDrawList(Vector2(1080, 2340));
    ASSERT_EQ(list.quads.size(), 3u);
    EXPECT_EQ(list.quads[0].shape, UIShape::RoundedRectangle);
    EXPECT_NEAR(list.quads[0].cornerRadius, 30.0f * s, 1e-3f);
    EXPECT_NEAR(list.quads[1].cornerRadius, 50.0f * s, 1e-3f) << "at most half the short side";
    EXPECT_EQ(list.quads[2].shape, UIShape::Circle);
    EXPECT_FLOAT_EQ(list.quads[2].cornerRadius, 0.0f);
}

TEST_F(DrawListTest, MasksClipDrawingAndHits)
{
    Canvas& canvas = MakeCanvas();
    // The viewport is 200 units square and has no image, so it adds no quad. An image 50 units
    // high, set 400 units off the centre, lies wholly outside it.
    RectTransform& viewport = MakeRect(canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200}}, "Viewport");
    viewport.GetGameObject().AddComponent<RectMask>();
    Image& inside = Tagged(viewport, 1, Vector2(0.0f), Vector2(50, 50));
    Image& outside = Tagged(viewport, 2, Vector2(0, 400), Vector2(50, 50));
    Image& unclipped = Tagged(canvas, 3, Vector2(0, 400), Vector2(50, 50));

    const UIDrawList& list = Draw();
    // The image outside the mask is still listed. The mask does not drop quads but hands them its
    // rectangle as clipMin and clipMax.
    ASSERT_EQ(DrawnIds(list), (std::vector<int>{1, 2, 3}));
    const UIRect clip = viewport.ScreenRect();
    EXPECT_EQ(list.quads[0].clipMin, clip.min);
    EXPECT_EQ(list.quads[0].clipMax, clip.max);
    EXPECT_EQ(list.quads[1].clipMin, clip.min);
    // Without a mask above it, a quad gets bounds so wide that they cut nothing.
    EXPECT_LE(list.quads[2].clipMin.x, -1e8f);

    UISystem& ui = UISystem::Instance();
    EXPECT_EQ(ui.RaycastGraphic(ScreenCenter(inside)), &inside);
    // The clipped image lies under the unclipped one here; only the unclipped one can be hit.
    unclipped.raycastTarget = false;
    // The point lies inside image 2 but outside the viewport, so the mask must block the hit as
    // well as the drawing.
    EXPECT_EQ(ui.RaycastGraphic(ScreenCenter(outside)), nullptr);
}

TEST_F(DrawListTest, HitsFollowShapesAndRaycastFlags)
{
    Canvas& canvas = MakeCanvas();
    Image& circle = Tagged(canvas, 1, Vector2(0.0f), Vector2(200, 200));
    circle.shape = UIShape::Circle;
    UISystem& ui = UISystem::Instance();
    // Changing the shape does not move the rectangle, so these corners serve for the whole test.
    const UIRect r = circle.GetComponent<RectTransform>()->ScreenRect();
    EXPECT_EQ(ui.RaycastGraphic(r.Center()), &circle);
    // From the centre at (100, 100) this point is 95 * sqrt(2), about 134 pixels away, beyond the
    // radius of 100.
    EXPECT_EQ(ui.RaycastGraphic(r.min + Vector2(5, 5)), nullptr) << "the corner of the square is outside the circle";

    circle.shape = UIShape::RoundedRectangle;
    circle.cornerRadius = 50.0f;
    // The corner arc is centred at (50, 50) with radius 50, and (5, 5) is about 64 pixels from it.
    // At (5, 100) the edge is straight, so the next point hits.
    EXPECT_EQ(ui.RaycastGraphic(r.min + Vector2(5, 5)), nullptr);
    EXPECT_EQ(ui.RaycastGraphic(r.min + Vector2(5, 100)), &circle);

    // Added later, so it is drawn above the circle and takes the hit first.
    Image& cover = Tagged(canvas, 2, Vector2(0.0f), Vector2(400, 400));
    EXPECT_EQ(ui.RaycastGraphic(r.Center()), &cover);
    cover.raycastTarget = false;
    EXPECT_EQ(ui.RaycastGraphic(r.Center()), &circle);
    // Turned back on so that the group alone is what lets the hit through to the circle.
    cover.raycastTarget = true;
    auto* group = cover.GetGameObject().AddComponent<CanvasGroup>();
    group->blocksRaycasts = false;
    EXPECT_EQ(ui.RaycastGraphic(r.Center()), &circle);
}

TEST_F(DrawListTest, PicturesCarryTheirTexture)
{
    Canvas& canvas = MakeCanvas();
    Image& icon = MakeImage(canvas, Vector2(0.0f), Vector2(200, 200), "Icon");
    std::shared_ptr<Texture> texture = Texture::Checker(8, 2, Color::White(), Color::Black());
    icon.SetSprite(texture);
    Image& plain = MakeImage(canvas, Vector2(0.0f), Vector2(50, 50), "Plain");
    (void)plain;
    const UIDrawList& list = Draw();
    ASSERT_EQ(list.quads.size(), 2u);
    // The quad holds a plain pointer; the local shared pointer keeps the texture alive while it is
    // compared.
    EXPECT_EQ(list.quads[0].texture, texture.get());
    EXPECT_EQ(list.quads[0].uvMin, Vector2(0, 0)) << "the whole picture, top left at the top left";
    EXPECT_EQ(list.quads[0].uvMax, Vector2(1, 1));
    // The picture of the quad before must not carry over to an image without one.
    EXPECT_EQ(list.quads[1].texture, nullptr);
}
