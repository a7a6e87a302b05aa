// How the renderer fits world-space canvases into a camera's frame, checked on a recording device.
#include "engine/base/Screen.h"
#include "engine/scene/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include "support/TestScene.h"
#include "tests/engine/render/RecordingDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Engine;

namespace {

// Renders small scenes into a device that records draws instead of making pixels, so tests can
// check order, state and instance counts. The recording covers the latest frame only, which lets a
// test step repeatedly and compare each frame by itself.
class WorldCanvasRenderTest : public testing::Test {
protected:
    void SetUp() override
    {
        Screen::SetSize(540, 1170);
        RenderSystem::Instance().SetDevice(&device);
        // The screen interface stays off so that the recorded draws come from the camera's world
        // alone.
        RenderSystem::Instance().drawInterface = false;
        camera = &scene.Add<Camera>("Camera"); // at the origin, looking along +z
        camera->fog = false;
    }
    // The renderer is shared between tests and holds a plain pointer to this fixture's device. It
    // must be cleared here, before the members are destroyed, because the device goes before the
    // scene does.
    void TearDown() override { RenderSystem::Instance().SetDevice(nullptr); }

    MeshRenderer& Box(const Vector3& position, std::shared_ptr<Material> material)
    {
        GameObject* object = scene.Create("Box");
        object->GetTransform().SetPosition(position);
        auto* renderer = object->AddComponent<MeshRenderer>();
        renderer->SetSharedMaterial(std::move(material));
        return *renderer;
    }

    // The rectangle of 200 x 100 canvas units at a scale of 0.01 makes a board 2 x 1 world units
    // in size. Its single image yields one instance.
    Canvas& Board(const Vector3& position, const Color& color = Color(0, 0, 0, 0.6f))
    {
        GameObject* object = scene.Create("Board");
        object->GetTransform().SetPosition(position);
        object->GetTransform().SetLocalScale(Vector3(0.01f));
        object->AddComponent<RectTransform>()->sizeDelta = Vector2(200, 100);
        auto* canvas = object->AddComponent<Canvas>();
        canvas->renderMode = CanvasRenderMode::WorldSpace;
        GameObject* backing = scene.Create("Backing", &object->GetTransform());
        backing->AddComponent<RectTransform>()->Stretch();
        backing->AddComponent<Image>()->color = color;
        return *canvas;
    }

    // Program names in the order the draws were submitted.
    std::vector<std::string> Programs() const
    {
        std::vector<std::string> out;
        for (const RecordingDevice::Draw& d : device.draws)
            out.push_back(d.program);
        return out;
    }

    TestScene scene;
    RecordingDevice device;
    Camera* camera = nullptr;
};

} // namespace

TEST_F(WorldCanvasRenderTest, DrawnAfterTheOpaqueWorldAmongTransparentThingsByDistance)
{
    Box({0, 0, 20}, std::make_shared<Material>());
    Box({0, 0, 30}, std::make_shared<Material>("Sprite")); // behind the board
    Box({0, 0, 4}, std::make_shared<Material>("Sprite"));  // in front of it
    Board({0, 0, 12});
    scene.Step();
    // The opaque box is farther away than the board yet comes first, since opaque things and the
    // sky precede everything blended. The blended ones then run from far to near: the sprite at
    // 30, the board at 12 and the sprite at 4.
    EXPECT_EQ(Programs(), (std::vector<std::string>{"Standard", "Sky", "Sprite", "UI+_WORLD_SPACE", "Sprite"}));
    const std::vector<const RecordingDevice::Draw*> boards = device.DrawsOf("UI+_WORLD_SPACE");
    ASSERT_EQ(boards.size(), 1u);
    const PipelineState& state = boards[0]->state;
    EXPECT_TRUE(state.blend);
    EXPECT_EQ(state.srcBlend, BlendFactor::SrcAlpha);
    EXPECT_EQ(state.dstBlend, BlendFactor::OneMinusSrcAlpha);
    EXPECT_EQ(state.depthTest, DepthTest::LessEqual) << "hidden by what is nearer";
    EXPECT_FALSE(state.depthWrite) << "and hiding nothing drawn after it";
    EXPECT_EQ(state.cull, CullMode::Off);
    EXPECT_EQ(boards[0]->instanceCount, 1u);
    EXPECT_EQ(RenderSystem::Instance().LastFrameStats().worldCanvases, 1);
}

TEST_F(WorldCanvasRenderTest, BoardsBlendFarToNearWhateverTheirOrderOfCreation)
{
    const float reds[] = {0.2f, 0.4f, 0.6f}; // told apart by the red of their colour
    // Created at 15, 45 and 30, an order that is neither far to near nor its reverse, so only real
    // sorting by distance gives the expected result.
    Board({0, 0, 15}, Color(reds[0], 0, 0, 0.5f));
    Board({0.3f, 0, 45}, Color(reds[1], 0, 0, 0.5f));
    Board({0.6f, 0, 30}, Color(reds[2], 0, 0, 0.5f));
    for (const Vector3 cameraAt : {Vector3(0, 0, 0), Vector3(0, 3, -6)}) {
        camera->GetTransform().SetPosition(cameraAt);
        // The raised camera is tilted down 15 degrees to keep the boards in view, and the order
        // must hold from there too.
        camera->GetTransform().SetEulerAngles({cameraAt.y > 0 ? 15.0f : 0.0f, 0, 0});
        scene.Step();
        std::vector<float> order;
        // Float 8 of a board's instance record is the red of its colour, which identifies the
        // board.
        for (const RecordingDevice::Draw* d : device.DrawsOf("UI+_WORLD_SPACE"))
            order.push_back(d->instances[8]);
        EXPECT_EQ(order, (std::vector<float>{reds[1], reds[2], reds[0]}));
    }
}

TEST_F(WorldCanvasRenderTest, OutOfViewOrHiddenBoardsAreNotDrawnAndTheScreenPassIsSeparate)
{
    Canvas& ahead = Board({0, 0, 12});
    Board({0, 0, -12}); // behind the camera
    // About 73 degrees off the viewing axis, well outside a portrait view.
    Board({40, 0, 12}); // far off to the side
    scene.Step();
    EXPECT_EQ(device.DrawsOf("UI+_WORLD_SPACE").size(), 1u);

    // World boards belong to the scene: they show with the screen interface switched off, and the screen
    // interface, when on, is drawn after them without a depth test as before.
    RenderSystem::Instance().drawInterface = true;
    GameObject* screenObject = scene.Create("Hud");
    // No render mode is set here, so this canvas uses the default one and lands in the screen
    // pass.
    screenObject->AddComponent<Canvas>();
    GameObject* panel = scene.Create("Panel", &screenObject->GetTransform());
    panel->AddComponent<RectTransform>();
    panel->AddComponent<Image>();
    scene.Step();
    ASSERT_FALSE(device.draws.empty());
    EXPECT_EQ(device.draws.back().program, "UI");
    // A depth test here would let world geometry cut into the interface.
    EXPECT_EQ(device.draws.back().state.depthTest, DepthTest::Off);
    EXPECT_EQ(device.DrawsOf("UI+_WORLD_SPACE").size(), 1u);
    EXPECT_EQ(RenderSystem::Instance().LastFrameStats().interfaceQuads, 1) << "the board is not a screen quad";

    ahead.GetGameObject().SetActive(false);
    scene.Step();
    // The screen panel is still drawn, so only the board's program may vanish from the recording.
    EXPECT_TRUE(device.DrawsOf("UI+_WORLD_SPACE").empty());
    EXPECT_EQ(RenderSystem::Instance().LastFrameStats().worldCanvases, 0);
}
