// Boards of interface placed in the world, drawn on the machine's GL (Mesa's software renderer under Xvfb) and
// read back. The first picture is kept next to the test program (world-canvas.png). Skipped where no GL
// window opens.
#include "support/PictureStage.h"
#include "support/PictureTest.h"
#include "support/TestScene.h"

#include "engine/scene/Transform.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/WorldBendingController.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Engine;

namespace {

constexpr int WIDTH = 270; // half a phone screen: quick on a software renderer
constexpr int HEIGHT = 585;

// The label's white, not the pale haze of the sky at the horizon.
bool IsWhite(Rgb c) { return c.r > 232 && c.g > 232 && c.b > 232; }

class WorldCanvasPictureTest : public PictureTest<WIDTH, HEIGHT> {
protected:
    void SetUp() override
    {
        scene = std::make_unique<TestScene>(); // first: a fresh engine puts the screen back to its default size
        PictureTest::SetUp();
        if (IsSkipped())
            return;
        // Behind and above the origin looking down the track, a sun, and a long grey floor.
        GameObject* cam = scene->Create("Camera");
        cam->GetTransform().SetPosition({0, 3, -6});
        cam->GetTransform().SetEulerAngles({15, 0, 0});
        camera = cam->AddComponent<Camera>();
        camera->fog = false;
        scene->Create("Sun")->AddComponent<Light>()->GetTransform().SetEulerAngles({50, -30, 0});
        Box({0, -0.5f, 45}, {10, 1, 110}, Color(0.75f, 0.75f, 0.75f));
    }
    void TearDown() override
    {
        scene.reset();
        PictureTest::TearDown();
    }

    MeshRenderer& Box(const Vector3& position, const Vector3& scale, const Color& color)
    {
        return PlacePictureBox(*scene, position, scale, color);
    }

    /// A board 2 x 1 world units (200 x 100 canvas units) centred on `position`, filled with one colour.
    Canvas& Board(const Vector3& position, const Color& color, Image** backing = nullptr)
    {
        GameObject* object = scene->Create("Board");
        object->GetTransform().SetPosition(position);
        object->GetTransform().SetLocalScale(Vector3(0.01f));
        object->AddComponent<RectTransform>()->sizeDelta = Vector2(200, 100);
        auto* canvas = object->AddComponent<Canvas>();
        canvas->renderMode = CanvasRenderMode::WorldSpace;
        GameObject* fill = scene->Create("Backing", &object->GetTransform());
        fill->AddComponent<RectTransform>()->Stretch();
        auto* image = fill->AddComponent<Image>();
        image->color = color;
        if (backing)
            *backing = image;
        return *canvas;
    }

    void Draw()
    {
        scene->Step();
        Capture();
    }

    Rgb AtWorld(const Vector3& world) const { return picture.At(camera->WorldToScreenPoint(world)); }

    std::unique_ptr<TestScene> scene;
    Camera* camera = nullptr;
};

} // namespace

TEST_F(WorldCanvasPictureTest, ABoardShowsWhereTheCameraSeesItBlendsAndHidesBehindNearerThings)
{
    Box({0, 2.5f, 12}, {8, 5, 0.5f}, Color(0.1f, 0.2f, 1.0f)); // a blue wall behind the board
    Image* backing = nullptr;
    Canvas& board = Board({0, 2.5f, 8}, Color(0.95f, 0.1f, 0.1f), &backing);
    GameObject* label = scene->Create("Label", &board.GetTransform());
    label->AddComponent<RectTransform>()->Stretch();
    auto* text = label->AddComponent<Text>();
    text->SetText("x5");
    text->fontSize = 80;
    text->bold = true;
    text->alignment = TextAnchor::MiddleCenter;
    Draw();
    std::string error;
    EXPECT_TRUE(Screenshot::Write(std::string(RUNNER_BINARY_DIR) + "/world-canvas.png", error)) << error;

    // Inside the board's corners it is red, beyond its edges the wall shows.
    for (const Vector2 corner : {Vector2(-90, -40), Vector2(90, -40), Vector2(-90, 40), Vector2(90, 40)})
        EXPECT_TRUE(IsRed(AtWorld(board.CanvasToWorld(corner)))) << corner.x << ", " << corner.y;
    for (const Vector2 beyond : {Vector2(-125, 0), Vector2(125, 0), Vector2(0, 75), Vector2(0, -75)})
        EXPECT_TRUE(IsBlue(AtWorld(board.CanvasToWorld(beyond)))) << beyond.x << ", " << beyond.y;
    // The label's glyphs, white, lie on the board.
    const Vector3 topLeft = camera->WorldToScreenPoint(board.CanvasToWorld({-100, 50}));
    const Vector3 bottomRight = camera->WorldToScreenPoint(board.CanvasToWorld({100, -50}));
    int white = 0;
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x)
            if (IsWhite(At(x, y))) {
                const bool on = x >= topLeft.x - 1 && x <= bottomRight.x + 1 && y >= topLeft.y - 1 && y <= bottomRight.y + 1;
                EXPECT_TRUE(on) << x << ", " << y;
                white += on;
            }
    EXPECT_GT(white, 40);

    // Half see-through, it mixes with the wall behind.
    backing->color.a = 0.5f;
    Draw();
    const Rgb mixed = AtWorld(board.CanvasToWorld({-80, 30}));
    EXPECT_GT(mixed.r, 80);
    EXPECT_GT(mixed.b, 80);

    // A nearer box hides the part of the board behind it; the rest still shows.
    backing->color.a = 1.0f;
    Box({0, 2.5f, 4}, {0.6f, 0.6f, 0.6f}, Color(0.1f, 0.9f, 0.1f));
    Draw();
    EXPECT_TRUE(IsGreen(AtWorld(board.CanvasToWorld({0, 0}))));
    EXPECT_TRUE(IsRed(AtWorld(board.CanvasToWorld({90, 0}))));
}

TEST_F(WorldCanvasPictureTest, ABoardFadesOutAsTheCameraComesCloseSoItNeverFillsTheView)
{
    const Vector3 eye = camera->GetTransform().Position();
    const Vector3 ahead = camera->GetTransform().Forward();
    Canvas& board = Board(eye + ahead * 8.0f, Color(0.95f, 0.1f, 0.1f));
    // In the middle of the view: solid red far enough, the grey floor tinted red halfway through the fade, the
    // floor alone once the board is closer than the fade's end.
    struct Case {
        float distance;
        bool solid;
        bool tinted;
    };
    for (const Case& c : {Case{8.0f, true, true}, Case{4.5f, false, true}, Case{2.5f, false, false}}) {
        SCOPED_TRACE(c.distance);
        board.GetTransform().SetPosition(eye + ahead * c.distance);
        Draw();
        const Rgb middle = At(WIDTH / 2, HEIGHT / 2);
        EXPECT_EQ(IsRed(middle), c.solid) << middle.r << "," << middle.g << "," << middle.b;
        EXPECT_EQ(middle.r - middle.g > 40, c.tinted) << middle.r << "," << middle.g << "," << middle.b;
    }
}

TEST_F(WorldCanvasPictureTest, TheBendCarriesABoardWithTheWorldAndKeepsItOverItsWall)
{
    const Vector3 wallCentre(0, 0.9f, 50);
    const Vector3 boardCentre(0, 2.45f, 50);
    Box(wallCentre, {4, 1.8f, 0.5f}, Color(0.1f, 0.9f, 0.1f));
    Board(boardCentre, Color(0.95f, 0.1f, 0.1f));
    auto* bending = scene->Create("World")->AddComponent<WorldBendingController>();
    Draw();
    const Vector3 straight = camera->WorldToScreenPoint(boardCentre);
    EXPECT_TRUE(IsRed(At(straight))) << "without a bend the board is straight ahead";

    for (const float size : {0.35f, -0.35f}) {
        SCOPED_TRACE(size);
        bending->curvatureSize = size;
        bending->curvatureOffset = 20.0f;
        Draw();
        const Vector3 board = camera->WorldToScreenPoint(bending->Bend(boardCentre));
        const Vector3 wall = camera->WorldToScreenPoint(bending->Bend(wallCentre));
        ASSERT_GT(std::abs(board.x - straight.x), 20.0f) << "the bend is large enough to tell";
        EXPECT_TRUE(IsRed(At(board))) << "the board is where the bend puts it";
        EXPECT_FALSE(IsRed(At(straight))) << "and no longer straight ahead";
        EXPECT_TRUE(IsGreen(At(wall)));
        EXPECT_NEAR(board.x, wall.x, 2.0f) << "it stays over its wall";
        EXPECT_LT(board.y, wall.y);
        // Just under the board, the top of the wall: nothing of the sky in between.
        const Vector3 gap = camera->WorldToScreenPoint(bending->Bend(Vector3(0, 1.85f, 50)));
        EXPECT_FALSE(IsBlue(At(gap)));
    }
}

TEST_F(WorldCanvasPictureTest, TheScreenInterfaceDrawsTheSameWithBoardsInTheWorld)
{
    GameObject* hud = scene->Create("Hud");
    hud->AddComponent<Canvas>();
    GameObject* panel = scene->Create("Panel", &hud->GetTransform());
    auto* rect = panel->AddComponent<RectTransform>();
    rect->anchoredPosition = Vector2(0, 700);
    rect->sizeDelta = Vector2(900, 400);
    auto* image = panel->AddComponent<Image>();
    image->color = Color(0.1f, 0.8f, 0.2f);
    image->shape = UIShape::RoundedRectangle;
    image->cornerRadius = 80.0f;
    GameObject* label = scene->Create("Label", &panel->GetTransform());
    label->AddComponent<RectTransform>()->Stretch();
    auto* text = label->AddComponent<Text>();
    text->SetText("LEVEL 3");
    text->fontSize = 120;
    text->alignment = TextAnchor::MiddleCenter;
    Draw();
    const UIRect r = rect->ScreenRect(Vector2(WIDTH, HEIGHT));
    // The panel's solid middle: inside it by the rounding of its corners.
    const float inset = 80.0f * r.Width() / 900.0f + 1.0f;
    auto region = [&] {
        std::vector<Rgb> out;
        for (int y = static_cast<int>(r.min.y + inset); y < static_cast<int>(r.max.y - inset); ++y)
            for (int x = static_cast<int>(r.min.x + inset); x < static_cast<int>(r.max.x - inset); ++x)
                out.push_back(At(x, y));
        return out;
    };
    const std::vector<Rgb> before = region();

    // A board in the world right behind the panel on the screen: the panel still covers it.
    const Vector3 behindPanel = camera->ScreenToWorldPoint(Vector3(r.Center(), 20.0f));
    Canvas& board = Board(behindPanel, Color(0.95f, 0.1f, 0.1f));
    board.GetTransform().SetLocalScale(Vector3(0.05f));
    Draw();
    const std::vector<Rgb> after = region();
    ASSERT_EQ(after.size(), before.size());
    ASSERT_GT(before.size(), 1000u);
    int changed = 0;
    for (size_t i = 0; i < before.size(); ++i)
        changed += before[i].r != after[i].r || before[i].g != after[i].g || before[i].b != after[i].b;
    EXPECT_EQ(changed, 0) << "the panel and its label, drawn over the board, are as they were";
    EXPECT_TRUE(IsGreen(At(Vector3(r.Center() + Vector2(0, r.Height() * 0.4f), 0))));
    EXPECT_TRUE(IsRed(At(Vector3(r.Center() + Vector2(0, r.Height() * 0.6f), 0)))) << "the board shows under it";
    EXPECT_TRUE(IsRed(At(Vector3(r.min.x - 4, r.Center().y, 0)))) << "the board is there, wider than the panel";
}
