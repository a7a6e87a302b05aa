// Pictures drawn on the machine's GL (Mesa's software renderer under Xvfb on CI) and read back.
#include "engine/app/WindowLoop.h"
#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/scene/Transform.h"
#include "engine/platform/os/FileSystem.h"
#include "engine/platform/gl/GlDevice.h"
#include "engine/platform/gl/GlHeaders.h"
#include "engine/platform/glfw/GlfwWindow.h"
#include "engine/platform/os/ImageFile.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ShaderLibrary.h"
#include "engine/render/TrailRenderer.h"
#include "engine/render/WorldBendingController.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include "support/PictureStage.h"
#include "support/PictureTest.h"
#include "support/TestScene.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Engine;

namespace {

constexpr int WIDTH = 270; // half a phone screen: quick on a software renderer
constexpr int HEIGHT = 585;

// Gives each caller a material of its own, so that changing one object's colour leaves the others
// alone.
std::shared_ptr<Material> Colour(const Color& c)
{
    auto m = std::make_shared<Material>();
    m->SetColor(c);
    return m;
}

// Each test builds its world in scene, calls Draw, and then reads pixels out of picture, which the
// base fixture's Capture fills. Points in the world are turned into pixels by the same camera that
// drew them. The scene owns the camera, so the raw pointer is null until BuildStage and must not
// be used after TearDown has begun.
class RenderPixelTest : public PictureTest<WIDTH, HEIGHT> {
protected:
    void SetUp() override
    {
        scene = std::make_unique<TestScene>(); // first: a fresh engine puts the screen back to its default size
        PictureTest::SetUp();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the scene's objects go before the base fixture takes down what it
        // set up.
        scene.reset();
        PictureTest::TearDown();
    }

    /// Camera behind and above the origin looking down the track, a sun, and a long grey floor.
    void BuildStage()
    {
        GameObject* cam = scene->Create("Camera");
        cam->GetTransform().SetPosition({0, 3, -6});
        cam->GetTransform().SetEulerAngles({15, 0, 0});
        camera = cam->AddComponent<Camera>();
        // Fog would mix the sky's colour into distant boxes; the tests that need it turn it on
        // themselves.
        camera->fog = false;
        GameObject* sun = scene->Create("Sun");
        sun->GetTransform().SetEulerAngles({50, -30, 0});
        sun->AddComponent<Light>();
        // The slab is centred half a unit down and one unit thick, so the ground's surface is y =
        // 0. It runs from x = -5 to 5 and from z = -10 to 100.
        MeshRenderer& floor = Box({0, -0.5f, 45}, {10, 1, 110}, Color(0.75f, 0.75f, 0.75f));
        floor.GetGameObject().SetName("Floor");
    }

    MeshRenderer& Box(const Vector3& position, const Vector3& scale, const Color& color)
    {
        return PlacePictureBox(*scene, position, scale, color);
    }

    // Steps the scene before capturing, so each call also advances simulated time by a step.
    // Changes to objects show in picture only after the next call.
    void Draw()
    {
        scene->Step();
        Capture();
    }

    // Projects with the camera as it is now, so moving the camera without drawing again would look
    // up the wrong pixel.
    Rgb AtWorld(const Vector3& world) const { return picture.At(camera->WorldToScreenPoint(world)); }

    // Red and blue both strong and green less than half of each: (200, 90, 200) passes, (200, 110,
    // 200) does not.
    static bool IsMagenta(Rgb c) { return c.r > 120 && c.b > 120 && c.g * 2 < c.r && c.g * 2 < c.b; }

    std::unique_ptr<TestScene> scene;
    Camera* camera = nullptr;
};

::testing::AssertionResult Near(Rgb a, Rgb b, int tolerance)
{
    // The tolerance holds for each channel by itself, so a pair may be off by that much in all
    // three at once.
    if (std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.r << "," << a.g << "," << a.b << ") vs (" << b.r << "," << b.g
                                         << "," << b.b << ")";
}

} // namespace

TEST_F(RenderPixelTest, BoxesAppearWhereTheCameraSeesThemOverTheFloorUnderTheSky)
{
    BuildStage();
    Box({-2, 0.75f, 6}, Vector3(1.5f), Color(0.9f, 0.15f, 0.1f));
    Box({2, 0.75f, 6}, Vector3(1.5f), Color(0.2f, 0.8f, 0.2f));
    Box({0, 0.75f, 14}, Vector3(1.5f), Color(0.15f, 0.3f, 0.95f));
    Draw();
    // Kept for looking at: the fixture scene as drawn.
    std::string error;
    EXPECT_TRUE(Screenshot::Write(std::string(RUNNER_BINARY_DIR) + "/render-fixture.png", error)) << error;

    EXPECT_TRUE(IsRed(AtWorld({-2, 0.75f, 6})));
    EXPECT_TRUE(IsGreen(AtWorld({2, 0.75f, 6})));
    EXPECT_TRUE(IsBlue(AtWorld({0, 0.75f, 14})));
    const Rgb floor = AtWorld({0, 0, 3});
    // Grey is tested against the pixel's own green value, which leaves the brightness to the
    // lighting and checks just the lack of a tint.
    EXPECT_TRUE(Near(floor, {floor.g, floor.g, floor.g}, 25)) << "the floor is grey";
    // Row 0 is the top of the picture, so y = 4 lies high in the sky.
    const Rgb sky = At(WIDTH / 2, 4);
    EXPECT_GT(sky.b, sky.r + 40) << "the sky is blue at the top";
    // Lit faces: the top of a box (facing the sun) is brighter than the side turned away.
    const Rgb top = AtWorld({-2, 1.5f, 6.3f});
    // The box spans y from 0 to 1.5 and z from 5.25 to 6.75, so the two points lie on its top and
    // on the side turned to the camera.
    const Rgb front = AtWorld({-2, 0.6f, 5.25f});
    EXPECT_NE(top.Luma(), front.Luma());
}

TEST_F(RenderPixelTest, TheBendMovesAFarBoxToTheSideOfTheCurvature)
{
    BuildStage();
    const Vector3 far(0, 1.5f, 60);
    Box(far, Vector3(3.0f), Color(0.9f, 0.1f, 0.9f));
    GameObject* world = scene->Create("World");
    auto* bending = world->AddComponent<WorldBendingController>();

    Draw();
    // Kept from the undisturbed picture: later passes compare the bent box with this place and
    // check that it has left it.
    const Vector3 straight = camera->WorldToScreenPoint(far);
    EXPECT_TRUE(IsMagenta(At(straight))) << "without a bend the box is straight ahead";

    // Both signs are tried, because a bend to one side could pass with the sign ignored.
    for (const float size : {0.35f, -0.35f}) {
        bending->curvatureSize = size;
        bending->curvatureOffset = 20.0f;
        Draw();
        // Bend works the point out on the CPU, while the box is moved in drawing. Finding the box
        // at this pixel shows that the two agree, which anything that places things over bent
        // objects depends on.
        const Vector3 bent = camera->WorldToScreenPoint(bending->Bend(far));
        EXPECT_TRUE(size > 0 ? bent.x > straight.x + 20.0f : bent.x < straight.x - 20.0f) << size;
        // Screen y grows downward, so a larger value is lower.
        EXPECT_GT(bent.y, straight.y) << "and lower on the screen";
        EXPECT_TRUE(IsMagenta(At(bent))) << "size " << size << ": the box is where the bend puts it";
        EXPECT_FALSE(IsMagenta(At(straight))) << "size " << size << ": and no longer straight ahead";
    }
}

TEST_F(RenderPixelTest, NothingNearThePivotMovesWhenTheWorldBends)
{
    BuildStage();
    Box({-2, 0.75f, 6}, Vector3(1.5f), Color(0.9f, 0.15f, 0.1f));
    Draw();
    // A copy, since the next Draw fills picture again.
    const std::vector<uint8_t> before = picture.pixels;
    auto* bending = scene->Create("World")->AddComponent<WorldBendingController>();
    bending->curvatureSize = 0.4f;
    bending->curvatureOffset = 20.0f;
    camera->GetTransform().SetEulerAngles({40, 0, 0}); // look down: only the near part of the world in view
    Draw();
    // The bent view; the camera then stays put while the curvature goes to 0, so the bend is the
    // one difference between the two pictures.
    const std::vector<uint8_t> steep = picture.pixels;
    bending->curvatureSize = 0.0f;
    Draw();
    // The sky's dither aside, the near world looks the same bent or not.
    int different = 0;
    // Steps through RGBA pixels and compares red and blue. A difference of up to 6 passes as
    // dither.
    for (size_t i = 0; i < steep.size(); i += 4)
        different += std::abs(steep[i] - picture.pixels[i]) > 6 || std::abs(steep[i + 2] - picture.pixels[i + 2]) > 6;
    // One pixel in fifty may differ: 270 x 585 / 50 = 3159.
    EXPECT_LT(different, WIDTH * HEIGHT / 50);
    // Turning the camera has to change the picture; otherwise two stale captures would also pass
    // the comparison above.
    EXPECT_NE(before, steep);
}

TEST_F(RenderPixelTest, ATransparentTintShowsWhatLiesBehind)
{
    BuildStage();
    Box({0, 1.0f, 16}, Vector3(4.0f), Color(0.1f, 0.2f, 1.0f));
    MeshRenderer& ghost = Box({0, 1.0f, 5}, Vector3(1.5f), Color(1.0f, 0.1f, 0.1f));
    const Vector3 probe(0, 1.0f, 4.25f); // the ghost's front face, with the blue box behind
    Draw();
    // Opaque first, to show that the blue box is fully covered before the material changes.
    EXPECT_TRUE(IsRed(AtWorld(probe)));

    // Transparency takes all of these settings together: the blend factors, no depth write, the
    // keyword that picks the shader variant and the later queue. The alpha of 0.45 then lets both
    // colours through.
    Material* m = ghost.Material();
    m->SetFloat("_Mode", 2);
    m->SetInt("_SrcBlend", 5);
    m->SetInt("_DstBlend", 10);
    m->SetInt("_ZWrite", 0);
    m->DisableKeyword("_ALPHATEST_ON");
    m->EnableKeyword("_ALPHABLEND_ON");
    m->DisableKeyword("_ALPHAPREMULTIPLY_ON");
    m->SetRenderQueue(3000);
    m->SetColor("_Color", Color(1.0f, 0.1f, 0.1f, 0.45f));
    Draw();
    const Rgb mixed = AtWorld(probe);
    EXPECT_GT(mixed.r, 60) << "the tint is there";
    EXPECT_GT(mixed.b, 60) << "and the blue box shows through it";
    // The same material without the blend keyword writes opaque alpha: no see-through.
    m->DisableKeyword("_ALPHABLEND_ON");
    // Just the keyword differs from the previous picture; factors, depth write, queue and the
    // alpha of 0.45 stay, which shows that blend factors alone do not make a material see-through.
    Draw();
    EXPECT_TRUE(IsRed(AtWorld(probe)));
}

TEST_F(RenderPixelTest, BlobShadowDarkensTheGroundBeneathAndNotElsewhere)
{
    BuildStage();
    RenderSystem::Instance().shadowMapSize = 0; // blob shadows are what a device without shadow maps draws
    GameObject* character = scene->Create("Character");
    character->GetTransform().SetPosition({0, 1.0f, 8});
    auto* body = character->AddComponent<MeshRenderer>();
    // The capsule reaches 1 unit below its centre, so at y = 1 it stands on the ground.
    body->SetShape(MeshShape::Capsule);
    body->SetSharedMaterial(Colour(Color(1.0f, 0.8f, 0.2f)));
    body->blobShadowSize = 3.0f;
    // One unit from the axis: outside the body's radius of 0.5, so the pixel shows ground and not
    // the capsule, yet near enough for the shadow.
    const Vector3 beside(1.0f, 0.0f, 8.0f);
    const Vector3 away(-3.0f, 0.0f, 8.0f);
    Draw();
    // Both ground points are read before the shadow is switched on, with the body already there,
    // so the shadow is the one thing that differs.
    const Rgb plainBeside = AtWorld(beside);
    const Rgb plainAway = AtWorld(away);
    body->castBlobShadow = true;
    Draw();
    // Must lose more than a tenth of its brightness: from 100 to below 90.
    EXPECT_LT(AtWorld(beside).Luma(), plainBeside.Luma() * 9 / 10);
    EXPECT_TRUE(Near(AtWorld(away), plainAway, 3));
}

TEST_F(RenderPixelTest, ObstaclesCastShadowsAwayFromTheSunAndOnlyThere)
{
    BuildStage();
    // A sun from the right and behind, fairly low: a tall post's shadow falls ahead and to the left.
    GameObject::Find("Sun")->GetTransform().SetEulerAngles({40, 40, 0});
    // Direction is the way the light travels; negated it points to the sun, with a positive y
    // while the sun is above the horizon.
    const Vector3 sunward = -RenderSystem::Instance().MainLight()->Direction();
    Box({1.5f, 1.5f, 8}, {0.6f, 3.0f, 0.6f}, Color(0.9f, 0.15f, 0.1f));
    // Along the shadow (the ground point the post's middle throws onto) and a point the sun reaches.
    const Vector3 middle(1.5f, 1.5f, 8);
    // Follows the light from the post's middle down to the ground. The factor 1.5 / sunward.y
    // makes the drop exactly 1.5, so y ends at 0. With the sun 40 degrees up, sunward.y is 0.643
    // and the ray is 2.33 long.
    const Vector3 shaded = middle - sunward * (1.5f / sunward.y);
    const Vector3 lit(-2.0f, 0.0f, 4.0f);

    // The same scene with a shadow map and with none. The second pass shows that the dark spot
    // came from the map and not from the lighting of the floor.
    for (const int size : {1024, 0}) {
        RenderSystem::Instance().shadowMapSize = size;
        Draw();
        // Read from the same picture as the shaded point, so the two passes need not agree in
        // overall brightness.
        const int ground = AtWorld(lit).Luma();
        if (size > 0) {
            // The shaded ground must be at least 15 percent darker: a lit value of 200 asks for
            // less than 170.
            EXPECT_LT(AtWorld(shaded).Luma(), ground * 85 / 100) << "the shadow lies where the sun is blocked";
            EXPECT_GT(RenderSystem::Instance().LastFrameStats().shadowCasters, 0);
            // The two kinds of shadow exclude each other; drawing both would darken the ground
            // twice.
            EXPECT_EQ(RenderSystem::Instance().LastFrameStats().blobShadows, 0) << "no second, blob shadow";
        } else {
            EXPECT_TRUE(Near(AtWorld(shaded), AtWorld(lit), 6)) << "without a shadow map the ground is plain";
        }
        // The top of the track, lit, does not shade itself (no acne) with or without the map.
        EXPECT_TRUE(Near(AtWorld({-2.0f, 0.0f, 12.0f}), AtWorld(lit), 6)) << size;
    }
}

TEST_F(RenderPixelTest, TheFarEdgeOfTheGroundMeltsIntoTheHazeBelowTheHorizon)
{
    BuildStage();
    // A sea-blue ground that ends 60 ahead, under fog only a third of the way there: beyond its edge the
    // background's own sea colour goes on, so there is no line where the ground stops.
    const Color sea(0.3f, 0.8f, 0.95f);
    Box({0, -0.5f, 5}, {60, 1, 110}, sea).GetGameObject().SetName("Sea"); // fog is worked out at the corners

    // The usual floor has the same surface height and runs on to z = 100, past the sea's edge at
    // 60, so it would hide the very line being tested.
    GameObject::Find("Floor")->SetActive(false);
    camera->fog = true;
    camera->fogStart = 10.0f;
    camera->fogEnd = 150.0f;
    // High enough that the edge lies below the haze at the horizon, where the sea's colour has taken over.
    camera->GetTransform().SetPosition({0, 8, -6});
    camera->GetTransform().SetEulerAngles({9, 0, 0});
    const Vector3 edge(0, 0, 60);
    // Computed after the camera has its final place, because the sampled rows are counted from
    // this pixel.
    const Vector3 screen = camera->WorldToScreenPoint(edge);
    // Samples the middle column at an offset from the edge's row: negative values lie above it, in
    // the background, positive ones on the ground.
    const auto row = [&](float dy) { return At(WIDTH / 2, static_cast<int>(screen.y + dy)); };

    Draw();
    // Shows first that the line can be seen, so that the match below means something.
    EXPECT_FALSE(Near(row(-4.0f), row(2.0f), 12)) << "without a colour for the sea the haze is paler than the ground";
    const Rgb near = AtWorld({0, 0, 8});
    // The colour is read back from the drawn ground and not taken from the material, because light
    // changes it on the way to the screen.
    camera->groundColor = Color::FromBytes(static_cast<uint8_t>(near.r), static_cast<uint8_t>(near.g),
                                           static_cast<uint8_t>(near.b));
    Draw();
    // The same two rows that had to differ before must now agree.
    EXPECT_TRUE(Near(row(-4.0f), row(2.0f), 16)) << "just past the edge and just before it";
    const Rgb top = At(WIDTH / 2, 2);
    EXPECT_GT(top.b, top.r + 40) << "the sky above is still blue";
}

TEST_F(RenderPixelTest, FogFadesFarThingsIntoTheSkyBehindThem)
{
    BuildStage();
    camera->fog = true;
    // The fog grows from 16 to 36 units away. The middle box, 26.2 away, gets (26.2 - 16) / 20 =
    // 0.51 of it; the far one, about 46 away, lies wholly beyond the end.
    camera->fogStart = 16.0f;
    camera->fogEnd = 36.0f;
    const Color red(0.9f, 0.1f, 0.1f);
    const Vector3 nearBox(0, 1.5f, 6), midBox(3, 1.5f, 20), farBox(-3, 1.5f, 40);
    Box(nearBox, Vector3(2.0f), red); // about 12 from the camera: before the fog
    Box(midBox, Vector3(2.0f), red);  // about 26: half way into it
    Box(farBox, Vector3(2.0f), red);  // past its end: not even drawn
    Draw();
    // The boxes are 2 units deep, so one unit toward the camera is the middle of the front face.
    const Rgb nearColour = AtWorld(nearBox + Vector3(0, 0, -1));
    const Rgb midColour = AtWorld(midBox + Vector3(0, 0, -1));
    const Rgb farColour = AtWorld(farBox + Vector3(0, 0, -1));
    EXPECT_TRUE(IsRed(nearColour));
    EXPECT_GT(midColour.b, nearColour.b + 40) << "half way to the sky's blue";
    EXPECT_GT(midColour.r, midColour.b - 60) << "but still reddish";
    EXPECT_GT(farColour.b, farColour.r) << "gone into the sky";
    // The far box alone is skipped. The floor also runs past the fog's end but starts near the
    // camera, so it has to stay.
    EXPECT_EQ(RenderSystem::Instance().LastFrameStats().culledRenderers, 1);
}

TEST_F(RenderPixelTest, InterfaceShapesAndFillsDrawOverTheWorld)
{
    BuildStage();
    GameObject* canvasObject = scene->Create("Canvas");
    canvasObject->AddComponent<Canvas>();
    // Adds an image under the canvas and returns both components for further setting up. The scene
    // owns them; the pointers last as long as their object.
    auto image = [&](Vector2 position, Vector2 size, Color color) {
        GameObject* o = scene->Create("Image", &canvasObject->GetTransform());
        auto* rect = o->AddComponent<RectTransform>();
        rect->anchoredPosition = position;
        rect->sizeDelta = size;
        auto* img = o->AddComponent<Image>();
        img->color = color;
        return std::make_pair(rect, img);
    };
    // The two images lie 1200 canvas units apart, so neither covers the other and a miss shows the
    // world behind.
    auto [roundRect, round] = image({0, 600}, {600, 400}, Color(1, 0, 0));
    round->shape = UIShape::RoundedRectangle;
    round->cornerRadius = 150.0f;
    auto [dialRect, dial] = image({0, -600}, {600, 600}, Color(0, 1, 0));
    dial->shape = UIShape::Circle;
    dial->imageType = ImageType::Filled;
    dial->fillMethod = FillMethod::Radial360;
    dial->fillOrigin = 2; // from the top
    // A quarter of the circle, clockwise from the top, is the upper right quadrant.
    dial->fillAmount = 0.25f;
    dial->fillClockwise = true;
    Draw();

    const Vector2 screen(WIDTH, HEIGHT);
    const UIRect r = roundRect->ScreenRect(screen);
    EXPECT_TRUE(IsRed(At(Vector3(r.Center(), 0))));
    // Two pixels in from the rectangle's corner lies inside the rectangle but outside the arc.
    EXPECT_FALSE(IsRed(At(Vector3(r.min + Vector2(2, 2), 0)))) << "the rounded corner is cut away";
    // Of the height of 400 the two radii of 150 leave 100 straight, and the middle of the side
    // falls in it.
    EXPECT_TRUE(IsRed(At(Vector3(r.min.x + 2, r.Center().y, 0)))) << "straight edges are not";

    const UIRect d = dialRect->ScreenRect(screen);
    const Vector2 c = d.Center();
    // An offset of 0.2 of the width on both axes is 0.28 of the width from the centre, well inside
    // the circle's radius of 0.5 and away from the quadrant borders.
    const float q = d.Width() * 0.2f;
    EXPECT_TRUE(IsGreen(At(Vector3(c.x + q, c.y - q, 0)))) << "a quarter clockwise from the top: top right";
    // The quadrants on both sides of the filled one stay empty: the first fails if the fill runs
    // the wrong way, the second if it goes too far.
    EXPECT_FALSE(IsGreen(At(Vector3(c.x - q, c.y - q, 0))));
    EXPECT_FALSE(IsGreen(At(Vector3(c.x + q, c.y + q, 0))));
    EXPECT_GT(RenderSystem::Instance().LastFrameStats().interfaceQuads, 0);
}

TEST_F(RenderPixelTest, ALabelsPixelsAppearInsideItsRectangleOnly)
{
    BuildStage();
    GameObject* canvasObject = scene->Create("Canvas");
    canvasObject->AddComponent<Canvas>();
    GameObject* panel = scene->Create("Panel", &canvasObject->GetTransform());
    auto* panelRect = panel->AddComponent<RectTransform>();
    // Anchors at opposite corners with no extra size stretch the panel over the whole canvas. In
    // black it hides the world, so any bright pixel must belong to a glyph.
    panelRect->anchorMin = Vector2(0, 0);
    panelRect->anchorMax = Vector2(1, 1);
    panelRect->sizeDelta = Vector2(0, 0);
    panel->AddComponent<Image>()->color = Color(0, 0, 0);
    GameObject* label = scene->Create("Label", &panel->GetTransform());
    auto* rect = label->AddComponent<RectTransform>();
    rect->sizeDelta = Vector2(900, 300);
    auto* text = label->AddComponent<Text>();
    text->SetText("LEVEL 12");
    text->fontSize = 150;
    text->color = Color(1, 1, 1);
    text->alignment = TextAnchor::MiddleCenter;
    Draw();

    const UIRect r = rect->ScreenRect(Vector2(WIDTH, HEIGHT));
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x) {
            // Skips the background and the fainter half of the smoothed glyph edges.
            if (At(x, y).Luma() < 128)
                continue;
            // The rectangle's edges need not fall on whole pixels, hence one pixel of slack on
            // each side.
            const bool in = x >= r.min.x - 1 && x <= r.max.x + 1 && y >= r.min.y - 1 && y <= r.max.y + 1;
            ++(in ? inside : outside);
        }
    // Without this an empty picture would pass the check that nothing spills out.
    EXPECT_GT(inside, 100) << "the glyphs are drawn";
    EXPECT_EQ(outside, 0) << "and nothing of them spills out of the label's rectangle";
}

TEST_F(RenderPixelTest, AButtonOnScreenIsClickedThroughTheInputPath)
{
    BuildStage();
    GameObject* canvasObject = scene->Create("Canvas");
    canvasObject->AddComponent<Canvas>();
    GameObject* buttonObject = scene->Create("Play", &canvasObject->GetTransform());
    auto* rect = buttonObject->AddComponent<RectTransform>();
    rect->anchoredPosition = Vector2(0, -800);
    rect->sizeDelta = Vector2(700, 260);
    auto* image = buttonObject->AddComponent<Image>();
    image->color = Color(0, 0, 1);
    image->shape = UIShape::RoundedRectangle;
    image->cornerRadius = 60.0f;
    auto* button = buttonObject->AddComponent<Button>();
    int clicks = 0;
    // The handler holds a reference to the local counter, so no click may reach the button after
    // this test's body has ended.
    button->onClick.Subscribe([&] { ++clicks; }).Release();
    Draw();

    const Vector2 centre = rect->ScreenRect(Vector2(WIDTH, HEIGHT)).Center();
    EXPECT_TRUE(IsBlue(At(Vector3(centre, 0)))) << "the button is where its rectangle says";
    // The window pushes pointer events in window pixels; a press and release on the button clicks it.
    Input::Instance().PushPointer({0, PointerPhase::Down, centre});
    // Pushed events wait until a step handles them. Press and release get a step each, as they
    // would in separate frames.
    scene->Step();
    Input::Instance().PushPointer({0, PointerPhase::Up, centre});
    scene->Step();
    EXPECT_EQ(clicks, 1);
    // A press that ends away from the button does not.
    Input::Instance().PushPointer({0, PointerPhase::Down, centre});
    scene->Step();
    // The top left corner of the window, well away from the button, so the press was on it but the
    // release was not.
    Input::Instance().PushPointer({0, PointerPhase::Up, Vector2(5, 5)});
    scene->Step();
    EXPECT_EQ(clicks, 1);
}

TEST_F(RenderPixelTest, ParticlesAndTrailsGlowOverTheScene)
{
    BuildStage();
    Box({-1.5f, 1.5f, 9}, {3, 3, 1}, Color(0.1f, 0.1f, 0.12f)); // a dark wall behind the sparks
    GameObject* fx = scene->Create("Sparks");
    // Inactive while it is set up, so that playOnAwake and the rest are in place when the object
    // is switched on.
    fx->SetActive(false);
    fx->GetTransform().SetPosition({-1.5f, 1.5f, 6});
    auto* sparks = fx->AddComponent<ParticleSystem>();
    sparks->playOnAwake = false;
    // With no speed and almost no radius all 20 particles stay on one spot, where their additive
    // light sums up.
    sparks->startSpeed = 0.0f;
    sparks->startSize = 1.2f;
    sparks->startLifetime = 10.0f;
    sparks->startColor = Color(1.0f, 0.6f, 0.1f, 1.0f);
    sparks->shape.type = ParticleShapeType::Sphere;
    sparks->shape.radius = 0.01f;
    sparks->emission.rateOverTime = 0.0f;
    sparks->blendMode = ParticleBlendMode::Additive;
    fx->SetActive(true);
    GameObject* runner = scene->Create("Runner");
    runner->GetTransform().SetPosition({1.5f, 1.0f, 4});
    auto* trail = runner->AddComponent<TrailRenderer>();
    trail->startWidth = trail->endWidth = 0.6f;
    trail->startColor = trail->endColor = Color(0.1f, 1.0f, 1.0f, 1.0f);
    // The runner moves 0.4 per step, far more than this distance, so the trail gets new points as
    // it goes.
    trail->minVertexDistance = 0.05f;
    Draw();
    // Read before any particle exists, as the background the glow is compared with.
    const Rgb beforeSparks = AtWorld(fx->GetTransform().Position());
    sparks->Emit(20);
    for (int i = 0; i < 10; ++i) {
        // Runs from z = 4 to 7.6, so the point at z = 6 sampled below lies in the middle of the
        // ribbon and not at an end.
        runner->GetTransform().SetPosition({1.5f, 1.0f, 4.0f + 0.4f * static_cast<float>(i)});
        scene->Step();
    }
    Draw();
    const Rgb glow = AtWorld(fx->GetTransform().Position());
    EXPECT_GT(glow.r, beforeSparks.r + 30) << "additive sparks brighten what is behind them";
    const Rgb ribbon = AtWorld({1.5f, 1.0f, 6.0f});
    // The trail's colour is strong in green and blue and weak in red, which neither the grey floor
    // nor the orange sparks could give.
    EXPECT_GT(ribbon.g, 150);
    EXPECT_GT(ribbon.b, 150);
    EXPECT_LT(ribbon.r, 120);
    EXPECT_GT(RenderSystem::Instance().LastFrameStats().particles, 0);
}

TEST_F(RenderPixelTest, ParticlesHaveNoRimAndAPuffOfDustIsLumpyWhereADiscIsEven)
{
    BuildStage();
    Box({0, 2.5f, 9}, {6, 5, 1}, Color(0.1f, 0.1f, 0.12f)); // a dark wall all round behind the particle
    GameObject* fx = scene->Create("Dust");
    fx->GetTransform().SetPosition({0, 2.2f, 6});
    auto* dust = fx->AddComponent<ParticleSystem>();
    dust->playOnAwake = false;
    dust->startSpeed = 0.0f;
    dust->startSize = 2.4f;
    dust->startLifetime = 10.0f;
    dust->startColor = Color(0.9f, 0.8f, 0.6f, 1.0f);
    // One motionless particle at the centre, so its middle and edge on the screen can be worked
    // out from the object's position.
    dust->shape.type = ParticleShapeType::Sphere;
    dust->shape.radius = 0.001f;
    dust->emission.rateOverTime = 0.0f;
    dust->Emit(1);
    const Vector3 centre = camera->WorldToScreenPoint(fx->GetTransform().Position());
    // Half of the start size of 2.4, measured in pixels: a point 1.2 to the right at the same
    // depth is projected and the centre's x taken away.
    const float radius = (camera->WorldToScreenPoint(fx->GetTransform().Position() + Vector3(1.2f, 0, 0)).x - centre.x);
    // Lumas round a ring at a share of the particle's radius.
    auto ring = [&](float share) {
        std::vector<int> lumas;
        // 24 samples, one every 15 degrees.
        for (int k = 0; k < 24; ++k) {
            const float a = static_cast<float>(k) / 24.0f * 2.0f * Math::PI;
            lumas.push_back(At(Vector2(centre.x + std::cos(a) * radius * share, centre.y + std::sin(a) * radius * share)).Luma());
        }
        return lumas;
    };
    // The brightest minus the darkest sample: near 0 for an even ring, larger for a lumpy one. The
    // list must not be empty, since both ends are dereferenced.
    auto spread = [](const std::vector<int>& v) { return *std::max_element(v.begin(), v.end()) - *std::min_element(v.begin(), v.end()); };
    struct Case {
        ParticleLook look;
        bool lumpy; // uneven round a ring half way out
    };
    for (const Case& c : {Case{ParticleLook::Disc, false}, Case{ParticleLook::Puff, true}}) {
        // The same particle is redrawn with another look; nothing is emitted again, so size and
        // place stay the same in both passes.
        dust->look = c.look;
        Draw();
        // A point on the wall's front face near its right end, clear of the particle and taken
        // from the same picture as the rings.
        const int wall = AtWorld({2.8f, 2.2f, 8.5f}).Luma();
        SCOPED_TRACE(c.look == ParticleLook::Puff ? "puff" : "disc");
        // Gone into what is behind before the quad ends: no ring where it is cut off.
        const std::vector<int> rim = ring(0.95f);
        const int rimMax = *std::max_element(rim.begin(), rim.end());
        EXPECT_LE(rimMax, wall + 8) << rimMax << " over the wall's " << wall;
        // Tested both ways: the disc may vary by at most 10 round the ring, the puff must vary by
        // more.
        EXPECT_EQ(spread(ring(0.45f)) > 10, c.lumpy) << spread(ring(0.45f));
        EXPECT_GT(At(Vector2(centre)).Luma(), wall + 40) << "the middle is dust-coloured";
    }
}

TEST_F(RenderPixelTest, ScreenshotIsAPngOfTheLastFrame)
{
    BuildStage();
    Box({0, 1.0f, 8}, Vector3(2.0f), Color(0.9f, 0.1f, 0.1f));
    Draw();
    const std::string path = std::string(RUNNER_BINARY_DIR) + "/render-screenshot-test.png";
    std::string error;
    ASSERT_TRUE(Screenshot::Write(path, error)) << error;
    std::string bytes;
    ASSERT_TRUE(FileSystem::ReadFile(path, bytes));
    ImageFile::Image image;
    ASSERT_TRUE(ImageFile::Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), image, error)) << error;
    ASSERT_EQ(image.width, WIDTH);
    ASSERT_EQ(image.height, HEIGHT);
    // PNG loses nothing, so the decoded bytes must match the captured frame exactly, row order and
    // alpha included.
    EXPECT_EQ(image.rgba, picture.pixels);
    FileSystem::RemoveFile(path);
}

TEST_F(RenderPixelTest, EveryShaderVariantBuildsOnDesktopAndOnOpenGlEs)
{
    auto buildAll = [](RenderDevice& d) {
        for (const ShaderInfo& shader : ShaderLibrary::All()) {
            // Tries no keywords, all of them together and each alone: for three keywords that is
            // five variants out of the eight possible, so pairs are not built here.
            std::vector<std::vector<std::string>> variants = {{}, shader.keywords};
            for (const std::string& k : shader.keywords)
                variants.push_back({k});
            for (const auto& keywords : variants) {
                std::string error;
                const GpuHandle program =
                    d.CreateProgram(ShaderLibrary::VariantKey(shader, keywords),
                                    ShaderLibrary::Compose(shader, false, keywords, d.Dialect()),
                                    ShaderLibrary::Compose(shader, true, keywords, d.Dialect()), error);
                // A handle of 0 means the program failed to build. The expectation lets the loop
                // go on, so one run names all the failing variants.
                EXPECT_NE(program, 0u) << ShaderLibrary::VariantKey(shader, keywords) << ": " << error;
                d.DestroyProgram(program);
            }
        }
    };
    buildAll(window->Device());

    // The web build runs the same sources as OpenGL ES 3.0.
    GlfwWindow es;
    WindowSettings settings;
    settings.width = 64;
    settings.height = 64;
    settings.visible = false;
    settings.openGlEs = true;
    std::string error;
    if (!es.Open(settings, error)) {
        // Trying to open another window may have changed which context is current, so the suite's
        // own is restored before the skip leaves the test.
        window->MakeCurrent();
        GTEST_SKIP() << "no OpenGL ES 3.0 context here: " << error;
    }
    {
        // The block ends the device's life while its window is still open, because releasing GL
        // objects needs their context. For the same reason a failed start is only recorded:
        // leaving early would skip Close and the switch back.
        GlDevice esDevice(ShaderDialect::Es300, 0);
        std::string reason;
        if (esDevice.Initialize(reason))
            buildAll(esDevice);
        else
            ADD_FAILURE() << reason;
    }
    es.Close();
    window->MakeCurrent(); // the other tests draw on the desktop context
}

// The page asks the GL for errors only every few frames (each question waits for the GPU): an error made in
// between is still reported, at the next check, and only once.
TEST_F(RenderPixelTest, AGlErrorIsReportedAtTheNextCheckOfTheFramesInterval)
{
    // A context of its own: the suite's device keeps its view of the GL state.
    GlfwWindow own;
    WindowSettings settings;
    settings.width = 64;
    settings.height = 64;
    settings.visible = false;
    std::string error;
    ASSERT_TRUE(own.Open(settings, error)) << error;
    {
        GlDevice device(ShaderDialect::Desktop330, 0);
        ASSERT_TRUE(device.Initialize(error)) << error;
        // Errors are asked for at the end of the 3rd, 6th and 9th frame.
        device.SetErrorCheckInterval(3);
        LogCapture log;
        // One empty frame, with a deliberate GL error between begin and end if asked for. GL keeps
        // the error until someone queries it.
        auto frame = [&](bool makeError) {
            device.BeginFrame(64, 64);
            if (makeError)
                glEnable(0x7FFF); // not a capability: GL_INVALID_ENUM
            device.EndFrame();
        };
        // Part of the logged message; rewording that message makes the counts below drop to 0.
        const char* line = "by the frame";
        frame(true);
        frame(false);
        EXPECT_EQ(log.Count(line), 0) << "asked only at the third frame";
        frame(false);
        EXPECT_EQ(log.Count(line), 1);
        // Frames 4 to 9, with the same error made again in frame 5. The check at frame 6 meets it,
        // yet the count stays at 1: a repeated error is not logged a second time.
        for (int i = 0; i < 6; ++i)
            frame(i == 1);
        EXPECT_EQ(log.Count(line), 1) << "said once";
    }
    own.Close();
    window->MakeCurrent(); // the other tests draw on the suite's context
}

TEST_F(RenderPixelTest, TheWindowedLoopRunsFramesAndWritesTheLastOneAsAPng)
{
    BuildStage();
    Box({0, 1.0f, 8}, Vector3(2.0f), Color(0.9f, 0.1f, 0.1f));
    // Worked out before the loop runs, because the loop ends with the quit steps and the camera
    // should not be relied on after them. The window has the same size, so the pixel stays valid.
    const Vector3 boxOnScreen = camera->WorldToScreenPoint({0, 1.0f, 8});
    RenderSystem::Instance().SetDevice(nullptr); // the loop brings a window and device of its own
    const std::string path = std::string(RUNNER_BINARY_DIR) + "/render-window-loop.png";
    // A file left from an earlier run would let the checks below pass without anything being
    // written.
    FileSystem::RemoveFile(path);
    WindowOptions options;
    options.width = WIDTH;
    options.height = HEIGHT;
    // The loop ends by itself after three frames, which the frame counter confirms below.
    options.frames = 3;
    options.frameTime = 1.0 / 60.0;
    options.screenshotPath = path;
    const uint64_t framesBefore = Time::FrameCount();
    EXPECT_EQ(RunWindowed(options), 0);
    EXPECT_EQ(Time::FrameCount(), framesBefore + 3);
    EXPECT_TRUE(Application::Instance().HasQuit()) << "the loop ends with the quit steps";

    std::string bytes;
    ASSERT_TRUE(FileSystem::ReadFile(path, bytes));
    ImageFile::Image image;
    std::string error;
    ASSERT_TRUE(ImageFile::Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), image, error)) << error;
    ASSERT_EQ(image.width, WIDTH);
    ASSERT_EQ(image.height, HEIGHT);
    // Four bytes per pixel, rows from the top: pixel (x, y) starts at (y x WIDTH + x) x 4. The
    // casts cut the projected position down to whole pixels, so it has to lie inside the picture.
    const uint8_t* p = &image.rgba[(static_cast<size_t>(boxOnScreen.y) * WIDTH + static_cast<size_t>(boxOnScreen.x)) * 4];
    EXPECT_TRUE(IsRed({p[0], p[1], p[2]}));
    FileSystem::RemoveFile(path);
}
