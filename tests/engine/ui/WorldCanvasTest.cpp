// Canvases placed in the world: their layout, their share of the frame's draw lists, and pointer input.
#include "UITestKit.h"

#include "engine/base/Log.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Font.h"
#include "engine/ui/FontAtlas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Engine;
using namespace UITestKit;

namespace {

const Vector2 REFERENCE(1248, 2688);

Canvas& MakeWorldCanvas(const Vector3& position, float scale, Vector2 size, Vector2 pivot = Vector2(0.5f))
{
    GameObject* object = GameObject::Create("Board");
    object->GetTransform().SetPosition(position);
    object->GetTransform().SetLocalScale(Vector3(scale));
    auto* rect = object->AddComponent<RectTransform>();
    rect->sizeDelta = size;
    rect->pivot = pivot;
    auto* canvas = object->AddComponent<Canvas>();
    canvas->renderMode = CanvasRenderMode::WorldSpace;
    return *canvas;
}

Text& MakeText(Component& parent, const std::string& content, Vector2 size, int fontSize)
{
    RectPlacement placement;
    placement.sizeDelta = size;
    RectTransform& rect = MakeRect(parent, placement, "Label");
    auto* text = rect.GetGameObject().AddComponent<Text>();
    text->text = content;
    text->fontSize = fontSize;
    text->wrap = false;
    return *text;
}

Vector3 PlaneToWorld(const UISystem::WorldCanvasDraw& draw, Vector2 planePoint)
{
    return Vector3(draw.planeToWorld * Vector4(planePoint, 0.0f, 1.0f));
}

::testing::AssertionResult Near(const Vector3& a, const Vector3& b, float tolerance = 1e-4f)
{
    if (glm::length(a - b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                         << ", " << b.z << ")";
}

/// Whether every text quad of a list covers ink that is in its atlas now.
bool TextSamplesInk(const UIDrawList& list, size_t first, size_t count, size_t& glyphs)
{
    for (size_t i = first; i < first + count; ++i) {
        const UIQuad& q = list.quads[i];
        if (!q.fontAtlas)
            continue;
        ++glyphs;
        const int x = static_cast<int>((q.uvMin.x + q.uvMax.x) * 0.5f * list.fontAtlasWidth);
        int ink = 0;
        for (int y = static_cast<int>(q.uvMin.y * list.fontAtlasHeight); y < q.uvMax.y * list.fontAtlasHeight; ++y)
            ink += (*list.fontAtlas)[static_cast<size_t>(y) * list.fontAtlasWidth + x] > 0;
        if (ink == 0)
            return false;
    }
    return true;
}

class WorldCanvasTest : public ::testing::Test {
protected:
    void SetUp() override { UseReferenceScreen(); }
    TestScene scene;
};

} // namespace

TEST_F(WorldCanvasTest, ItsAreaIsItsOwnRectangleWhichItsTransformPlacesInTheWorld)
{
    Canvas& canvas = MakeWorldCanvas({2, 3, 10}, 0.01f, {200, 100}, {0.5f, 0.0f});
    for (const Vector2 screen : {REFERENCE, Vector2(540, 1170)}) {
        const UIRect area = canvas.CanvasRect(screen);
        EXPECT_EQ(area.min, Vector2(-100, 0)) << "the pivot sits on the transform, whatever the screen";
        EXPECT_EQ(area.max, Vector2(100, 100));
    }
    EXPECT_TRUE(Near(canvas.CanvasToWorld({100, 100}), {3, 4, 10})) << "100 canvas units make one world unit";
    canvas.GetTransform().SetEulerAngles({0, 90, 0});
    EXPECT_TRUE(Near(canvas.CanvasToWorld({100, 0}), {2, 3, 9})) << "and it turns with its object";
    canvas.GetTransform().SetEulerAngles({0, 0, 0});

    // A badge in the top-right corner: canvas units (60, 80) to (100, 100). Its quad lies in the canvas's
    // plane, which the draw's matrix carries to the same world points, whatever detail the text is baked at.
    RectTransform& badge = MakeRect(canvas, {{1, 1}, {1, 1}, {1, 1}, {0, 0}, {40, 20}}, "Badge");
    badge.GetGameObject().AddComponent<Image>();
    for (const float detail : {1.0f, 2.5f}) {
        SCOPED_TRACE(detail);
        canvas.scaleFactor = detail;
        UISystem::Instance().BuildDrawList(REFERENCE);
        const auto& canvases = UISystem::Instance().WorldCanvases();
        ASSERT_EQ(canvases.size(), 1u);
        ASSERT_EQ(canvases[0].quadCount, 1u);
        EXPECT_EQ(canvases[0].canvas, &canvas);
        const UIQuad& quad = UISystem::Instance().WorldDrawList().quads[canvases[0].firstQuad];
        EXPECT_NEAR(quad.max.x - quad.min.x, 40.0f * detail, 1e-3f);
        // Plane coordinates run y down: the quad's min corner is the badge's top left.
        EXPECT_TRUE(Near(PlaneToWorld(canvases[0], quad.min), canvas.CanvasToWorld({60, 100})));
        EXPECT_TRUE(Near(PlaneToWorld(canvases[0], quad.max), canvas.CanvasToWorld({100, 80})));
        EXPECT_TRUE(Near(PlaneToWorld(canvases[0], canvases[0].planeRect.min), canvas.CanvasToWorld({-100, 100})));
        EXPECT_TRUE(Near(PlaneToWorld(canvases[0], canvases[0].planeRect.max), canvas.CanvasToWorld({100, 0})));
    }
}

TEST_F(WorldCanvasTest, KeepsOutOfTheScreenListAndLeavesItAsItWas)
{
    ASSERT_NE(Font::Default(true), nullptr) << "DejaVu Sans Bold must be in the resources' Fonts folder";
    Canvas& screen = MakeCanvas();
    MakeImage(screen, {0, 300}, {400, 200}, "Panel", Color(0.2f, 0.4f, 0.6f));
    MakeText(screen, "SCORE", {600, 200}, 80).bold = true;
    const std::vector<UIQuad> before = UISystem::Instance().BuildDrawList(REFERENCE).quads;
    ASSERT_GT(before.size(), 1u);
    EXPECT_TRUE(UISystem::Instance().WorldCanvases().empty());

    Canvas& board = MakeWorldCanvas({0, 2, 20}, 0.01f, {180, 100});
    board.sortingOrder = 50;
    MakeImage(board, {0, 0}, {180, 100}, "Backing", Color(0, 0, 0, 0.7f));
    MakeText(board, "x5", {180, 100}, 70).bold = true;
    const std::vector<UIQuad> after = UISystem::Instance().BuildDrawList(REFERENCE).quads;
    ASSERT_EQ(after.size(), before.size()) << "nothing of the board is drawn over the screen";
    for (size_t i = 0; i < before.size(); ++i) {
        // Atlas coordinates may move when the board's glyphs make the atlas grow; the rest is the same.
        EXPECT_EQ(after[i].min, before[i].min) << i;
        EXPECT_EQ(after[i].max, before[i].max) << i;
        EXPECT_EQ(after[i].color, before[i].color) << i;
        EXPECT_EQ(after[i].fontAtlas, before[i].fontAtlas) << i;
    }
    const auto& canvases = UISystem::Instance().WorldCanvases();
    ASSERT_EQ(canvases.size(), 1u);
    EXPECT_EQ(canvases[0].quadCount, 3u) << "the backing and two glyphs";
    EXPECT_EQ(canvases[0].sortingOrder, 50);

    // A board whose object is hidden (a broken wall's label) is not drawn at all.
    board.GetGameObject().SetActive(false);
    UISystem::Instance().BuildDrawList(REFERENCE);
    EXPECT_TRUE(UISystem::Instance().WorldCanvases().empty());
    EXPECT_TRUE(UISystem::Instance().WorldDrawList().quads.empty());
}

TEST_F(WorldCanvasTest, NeverTakesPointerInput)
{
    // A board at the world origin whose plane coordinates span every window pixel, over everything by its
    // sorting order: were it hit-tested like a screen canvas, it would take every press.
    Canvas& board = MakeWorldCanvas({0, 0, 0}, 1.0f, {4000, 6000}, {0, 1});
    board.sortingOrder = 100;
    Button& boardButton = MakeButton(board, {0, 0}, {4000, 6000}, "BoardButton");
    boardButton.keyboardShortcut = ButtonShortcut::Cancel;

    Canvas& screen = MakeCanvas();
    Button& play = MakeButton(screen, {0, 0}, {400, 200}, "Play");
    play.keyboardShortcut = ButtonShortcut::Submit;
    scene.Step();

    EXPECT_EQ(UISystem::Instance().RaycastButton(ScreenCenter(play)), &play);
    EXPECT_EQ(UISystem::Instance().RaycastGraphic(Vector2(20, 20), REFERENCE), nullptr);
    EXPECT_EQ(UISystem::Instance().FindShortcutButton(ButtonShortcut::Submit), &play);
    EXPECT_EQ(UISystem::Instance().FindShortcutButton(ButtonShortcut::Cancel), nullptr);
    for (const UISystem::Element& element : UISystem::Instance().CollectElements(REFERENCE))
        EXPECT_NE(element.graphic->GetComponent<Button>(), &boardButton);
    UISystem::Instance().BuildDrawList(REFERENCE);
    EXPECT_EQ(UISystem::Instance().WorldCanvases().size(), 1u) << "it is still drawn";
}

TEST_F(WorldCanvasTest, ShareTheGlyphAtlasWithTheScreenThroughAFreshStart)
{
    ASSERT_NE(Font::Default(false), nullptr);
    FontAtlas& atlas = UISystem::Instance().Atlas();
    struct Restore {
        FontAtlas& atlas;
        ~Restore() { atlas.Configure(FontAtlas::INITIAL_SIZE, FontAtlas::MAX_SIZE); }
    } restore{atlas};
    atlas.Configure(128, 128);
    Canvas& screen = MakeCanvas();
    Text& screenLabel = MakeText(screen, "ABCDEFGH", {1000, 200}, 40);
    Canvas& board = MakeWorldCanvas({0, 2, 20}, 0.01f, {1000, 200});
    MakeImage(board, {0, 0}, {1000, 200}, "Backing", Color(0, 0, 0, 0.7f));
    Text& boardLabel = MakeText(board, "ABCDEFGH", {1000, 200}, 40);
    UISystem::Instance().BuildDrawList(REFERENCE);
    const uint32_t resets = atlas.ResetCount();

    // The board's eight new glyphs find no room beside the eight baked before: the atlas starts over in the
    // middle of the frame, after the screen's quads were made, and both lists are laid out again against it.
    screenLabel.text = "ABCD";
    boardLabel.text = "IJKLMNOP";
    const UIDrawList& list = UISystem::Instance().BuildDrawList(REFERENCE);
    EXPECT_GT(atlas.ResetCount(), resets);
    const UIDrawList& worldList = UISystem::Instance().WorldDrawList();
    ASSERT_EQ(UISystem::Instance().WorldCanvases().size(), 1u);
    const UISystem::WorldCanvasDraw& draw = UISystem::Instance().WorldCanvases()[0];
    size_t glyphs = 0;
    EXPECT_TRUE(TextSamplesInk(list, 0, list.quads.size(), glyphs));
    EXPECT_TRUE(TextSamplesInk(worldList, draw.firstQuad, draw.quadCount, glyphs));
    EXPECT_EQ(glyphs, 12u);
    EXPECT_EQ(worldList.fontAtlasVersion, list.fontAtlasVersion);

    // More than the atlas holds: text goes from both lists, the board keeps its backing.
    LogCapture log;
    screenLabel.text = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (const UIQuad& q : UISystem::Instance().BuildDrawList(REFERENCE).quads)
        EXPECT_FALSE(q.fontAtlas);
    EXPECT_EQ(log.Count("does not fit the glyph atlas"), 1);
    ASSERT_EQ(UISystem::Instance().WorldCanvases().size(), 1u);
    const UISystem::WorldCanvasDraw& kept = UISystem::Instance().WorldCanvases()[0];
    ASSERT_EQ(kept.quadCount, 1u);
    EXPECT_EQ(kept.firstQuad, 0u);
    EXPECT_FALSE(UISystem::Instance().WorldDrawList().quads[0].fontAtlas);
}
