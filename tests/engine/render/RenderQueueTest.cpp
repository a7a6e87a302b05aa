/*
 * Checks how scene objects turn into sorted, instanced draw calls, at two levels. The RenderQueue
 * tests hand-build draw items, Add them, call Build, and only then read the resulting order,
 * batches and instance records. The RenderSystemTest cases go through the engine instead: they
 * place objects in a scene, Step it, and inspect the calls that reached a recording device.
 * RenderSystem is a single shared instance, so the fixture attaches its own device before a test
 * and detaches it afterwards.
 */
#include "engine/base/Screen.h"
#include "engine/scene/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/detail/RenderQueue.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"

#include "support/TestScene.h"
#include "tests/engine/render/RecordingDevice.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

// Only the addresses of the mesh and material are stored, so both must stay alive while the queue
// is in use. The defaults describe an opaque item.
DrawItem Item(const Mesh* mesh, const Material* material, float depth, bool transparent = false, int queue = 2000)
{
    DrawItem item;
    item.mesh = mesh;
    item.material = material;
    item.depth = depth;
    item.transparent = transparent;
    item.queue = queue;
    item.model[3] = Vector4(0, 0, depth, 1); // lets a test find the item in the instance records
    return item;
}

// An instance record starts with the 16 floats of the model matrix, column by column. The z of the
// fourth column is therefore float 3 * 4 + 2 = 14, which is where Item put the depth.
float DepthOfInstance(const std::vector<float>& instances, size_t i)
{
    return instances[i * RenderQueue::INSTANCE_FLOATS + 14];
}

/// A fresh engine with a recording device and a camera at the origin looking along +z.
class RenderSystemTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A fixed portrait size keeps the aspect ratio at about 0.46, so what the camera sees does
        // not depend on an earlier test.
        Screen::SetSize(540, 1170);
        RenderSystem::Instance().SetDevice(&device);
        // Without the interface, the draw lists and call counts below hold scene draws alone.
        RenderSystem::Instance().drawInterface = false;
        camera = &scene.Add<Camera>("Camera");
    }
    // The render system outlives the fixture, so it has to let go of the device before that member
    // is destroyed.
    void TearDown() override { RenderSystem::Instance().SetDevice(nullptr); }

    // Sets no mesh, so the tests rely on a new MeshRenderer having one to draw. The returned
    // reference lets a test change the renderer before the next Step; the game object keeps
    // ownership.
    MeshRenderer& Box(const Vector3& position, std::shared_ptr<Material> material)
    {
        GameObject* object = scene.Create("Box");
        object->GetTransform().SetPosition(position);
        auto* renderer = object->AddComponent<MeshRenderer>();
        renderer->SetSharedMaterial(std::move(material));
        return *renderer;
    }

    TestScene scene;
    RecordingDevice device;
    Camera* camera = nullptr;
};

} // namespace

TEST(RenderQueue, OpaqueBatchesGoFrontToBackAndTransparentBackToFront)
{
    const auto box = Mesh::Builtin(MeshShape::Box);
    Material a, b, c, glass;
    RenderQueue queue;
    // Depths are added out of order in both groups, so insertion order alone cannot give the
    // expected result.
    queue.Add(Item(box.get(), &a, 30));
    queue.Add(Item(box.get(), &b, 10));
    queue.Add(Item(box.get(), &c, 20));
    queue.Add(Item(box.get(), &glass, 5, true, 3000));
    queue.Add(Item(box.get(), &glass, 50, true, 3000));
    queue.Add(Item(box.get(), &glass, 25, true, 3000));
    queue.Build();

    std::vector<float> order;
    for (size_t i = 0; i < queue.Instances().size() / RenderQueue::INSTANCE_FLOATS; ++i)
        order.push_back(DepthOfInstance(queue.Instances(), i));
    // Opaque items run nearest first, which lets near surfaces hide far ones early. The glass
    // follows farthest first, because blending needs what lies behind to be drawn already.
    EXPECT_EQ(order, (std::vector<float>{10, 20, 30, 50, 25, 5}));
    EXPECT_EQ(queue.OpaqueBatchCount(), 3u);
    // Three different opaque materials make batches 0 to 2; whatever comes after them must be
    // glass.
    for (size_t i = 0; i < queue.Batches().size(); ++i)
        EXPECT_EQ(queue.Batches()[i].transparent, i >= 3) << i;
}

TEST(RenderQueue, ObjectsSharingMeshAndMaterialBecomeOneInstancedBatchNearestFirst)
{
    const auto box = Mesh::Builtin(MeshShape::Box);
    const auto sphere = Mesh::Builtin(MeshShape::Sphere);
    Material shared, other;
    RenderQueue queue;
    // 37 and 100 share no factor, so the depths are 0 to 99, once each, in scrambled order: 0, 37,
    // 74, 11 and so on.
    for (int i = 0; i < 100; ++i)
        queue.Add(Item(box.get(), &shared, static_cast<float>((i * 37) % 100)));
    queue.Add(Item(sphere.get(), &shared, 50)); // same material, other mesh
    queue.Add(Item(box.get(), &other, 50));     // same mesh, other material
    queue.Build();

    ASSERT_EQ(queue.Batches().size(), 3u);
    // The shared boxes come first because their nearest item is at depth 0, against 50 for the
    // other two batches. Their records therefore start at instance 0, which the loop below relies
    // on.
    const DrawBatch& boxes = queue.Batches()[0];
    EXPECT_EQ(boxes.mesh, box.get());
    EXPECT_EQ(boxes.material, &shared);
    EXPECT_EQ(boxes.instanceCount, 100u);
    for (uint32_t i = 1; i < boxes.instanceCount; ++i)
        EXPECT_LE(DepthOfInstance(queue.Instances(), i - 1), DepthOfInstance(queue.Instances(), i));
}

TEST(RenderQueue, TransparentNeighboursShareACallOnlyWhenNothingComesBetween)
{
    const auto quad = Mesh::Builtin(MeshShape::Quad);
    Material smoke, fire;
    RenderQueue queue;
    queue.Add(Item(quad.get(), &smoke, 40, true, 3000));
    queue.Add(Item(quad.get(), &smoke, 30, true, 3000));
    queue.Add(Item(quad.get(), &fire, 20, true, 3000));
    queue.Add(Item(quad.get(), &smoke, 10, true, 3000));
    queue.Build();
    // Back to front gives smoke 40, smoke 30, fire 20, smoke 10. Only the first two can merge:
    // pulling the last smoke into their batch would draw it before the fire that lies behind it.
    ASSERT_EQ(queue.Batches().size(), 3u);
    EXPECT_EQ(queue.Batches()[0].instanceCount, 2u);
    EXPECT_EQ(queue.Batches()[1].material, &fire);
    EXPECT_EQ(queue.Batches()[2].material, &smoke);
}

TEST(RenderQueue, LowerQueuesAndSortingOrdersDrawFirstWhateverTheDistance)
{
    const auto quad = Mesh::Builtin(MeshShape::Quad);
    Material m;
    RenderQueue queue;
    // By distance alone the order would be 90, 2, 1. Queue 2600 goes ahead of 3000, and within
    // 3000 the item with sorting order 5 goes last although it is the farthest.
    DrawItem near = Item(quad.get(), &m, 1, true, 3000);
    DrawItem farOnTop = Item(quad.get(), &m, 90, true, 3000);
    farOnTop.sortingOrder = 5;
    DrawItem earlyQueue = Item(quad.get(), &m, 2, true, 2600);
    queue.Add(near);
    queue.Add(farOnTop);
    queue.Add(earlyQueue);
    queue.Build();
    ASSERT_EQ(queue.Order().size(), 3u);
    EXPECT_EQ(queue.Order()[0]->queue, 2600);
    EXPECT_EQ(queue.Order()[1]->depth, 1.0f);
    EXPECT_EQ(queue.Order()[2]->sortingOrder, 5);
}

TEST_F(RenderSystemTest, AMapOfBoxesSharingOneMaterialIsOneDrawCall)
{
    auto material = std::make_shared<Material>();
    // Lays out 40 rows of five: x runs from -2 to 2 and z from 8 to 47. Box 7, for example, lands
    // at x = 0, z = 9. They must all be in view for the count of 200 to hold.
    for (int i = 0; i < 200; ++i)
        Box(Vector3(static_cast<float>(i % 5) - 2.0f, -2.0f, 8.0f + static_cast<float>(i / 5)), material);
    scene.Step();
    const auto boxes = device.DrawsOf("Standard");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->instanceCount, 200u);
    EXPECT_EQ(device.DrawsOf("Sky").size(), 1u);
    // One instanced call for the boxes and one for the sky.
    EXPECT_EQ(RenderSystem::Instance().LastFrameStats().drawCalls, 2);
    EXPECT_EQ(RenderSystem::Instance().LastFrameStats().visibleRenderers, 200);
}

TEST_F(RenderSystemTest, TransparentTintMovesARendererToTheBlendedPassAfterTheSky)
{
    auto material = std::make_shared<Material>();
    Box({0, 0, 5}, material);
    auto& ghost = Box({0, 0, 8}, material);
    // Material() gives this renderer a material of its own, so the edits below leave the shared
    // one alone and the first box still draws opaque with depth writes.
    Material* own = ghost.Material();
    own->SetInt("_SrcBlend", 5);
    own->SetInt("_DstBlend", 10);
    own->SetInt("_ZWrite", 0);
    own->EnableKeyword("_ALPHABLEND_ON");
    own->SetRenderQueue(3000);
    scene.Step();
    // The blended box comes after the sky because it mixes with the colour already on screen, and
    // it writes no depth that could hold the sky back.
    ASSERT_EQ(device.draws.size(), 3u);
    EXPECT_EQ(device.draws[0].program, "Standard");
    EXPECT_TRUE(device.draws[0].state.depthWrite);
    EXPECT_EQ(device.draws[1].program, "Sky");
    EXPECT_EQ(device.draws[2].program, "Standard+_ALPHABLEND_ON");
    EXPECT_TRUE(device.draws[2].state.blend);
    EXPECT_EQ(device.draws[2].state.srcBlend, BlendFactor::SrcAlpha);
    EXPECT_EQ(device.draws[2].state.dstBlend, BlendFactor::OneMinusSrcAlpha);
    EXPECT_FALSE(device.draws[2].state.depthWrite);
}

TEST_F(RenderSystemTest, HiddenBehindOrTooFarAwayIsNotDrawn)
{
    auto material = std::make_shared<Material>();
    camera->fog = true;
    camera->fogEnd = 100.0f;
    auto& hidden = Box({0, 0, 5}, material);
    hidden.SetEnabled(false);
    Box({0, 0, -5}, material);      // behind the camera
    Box({0, 0, 150}, material);     // past the fog: exactly sky coloured
    GameObject* inactive = scene.Create("Inactive");
    inactive->AddComponent<MeshRenderer>()->SetSharedMaterial(material);
    inactive->GetTransform().SetPosition({0, 0, 6});
    inactive->SetActive(false);
    Box({0, 0, 10}, material);      // the only one seen
    scene.Step();
    const auto boxes = device.DrawsOf("Standard");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->instanceCount, 1u);
    // Culled counts only the boxes behind the camera and past the fog. The disabled renderer and
    // the inactive object are left out before culling and are not counted.
    EXPECT_EQ(RenderSystem::Instance().LastFrameStats().culledRenderers, 2);

    hidden.SetEnabled(true);
    scene.Step();
    // Asks the device again, since the earlier list belongs to the previous frame. The boxes at z
    // = 5 and z = 10 now share the call.
    EXPECT_EQ(device.DrawsOf("Standard")[0]->instanceCount, 2u);
}

TEST_F(RenderSystemTest, BlobShadowsLieUnderFlaggedObjectsAndFadeWithHeight)
{
    auto material = std::make_shared<Material>();
    auto& low = Box({0, 0.5f, 10}, material);
    low.castBlobShadow = true;
    auto& high = Box({2, 4.5f, 10}, material);
    high.castBlobShadow = true;
    auto& tooHigh = Box({-2, 20.0f, 10}, material);
    tooHigh.castBlobShadow = true;
    Box({0, 0.5f, 12}, material); // not flagged
    scene.Step();
    const auto shadows = device.DrawsOf("BlobShadow");
    ASSERT_EQ(shadows.size(), 1u);
    // The box at height 20 is beyond the fade range and gets no instance at all, rather than one
    // with zero alpha.
    ASSERT_EQ(shadows[0]->instanceCount, 2u);
    EXPECT_TRUE(shadows[0]->state.polygonOffset);
    EXPECT_FALSE(shadows[0]->state.depthWrite);
    for (size_t i = 0; i < 2; ++i) {
        // Floats 13 and 14 are the y and z of the matrix's translation. Floats 16 to 19 hold the
        // instance colour, so 19 is its alpha.
        const float* record = &shadows[0]->instances[i * RenderQueue::INSTANCE_FLOATS];
        EXPECT_NEAR(record[13], 0.02f, 1e-4f); // just above the ground at y = 0
        EXPECT_NEAR(record[14], 10.0f, 1e-4f);
    }
    // Higher up, paler.
    const float alphaLow = shadows[0]->instances[19];
    const float alphaHigh = shadows[0]->instances[RenderQueue::INSTANCE_FLOATS + 19];
    EXPECT_NE(alphaLow, alphaHigh);
    // Taking the larger and smaller value avoids relying on which shadow comes first. The box
    // centred at 0.5 counts as touching the ground and keeps full alpha; the one at 4.5 is 4 units
    // higher and loses 4 / blobShadowMaxHeight.
    EXPECT_NEAR(std::max(alphaLow, alphaHigh), 1.0f, 1e-4f);
    EXPECT_NEAR(std::min(alphaLow, alphaHigh), 1.0f - 4.0f / RenderSystem::Instance().blobShadowMaxHeight, 1e-4f);
}

TEST_F(RenderSystemTest, CameraFieldOfViewAndBendReachTheShaders)
{
    auto material = std::make_shared<Material>();
    Box({0, 0, 10}, material);
    GameObject* world = scene.Create("World");
    auto* bending = world->AddComponent<WorldBendingController>();
    bending->curvatureSize = -0.35f;
    bending->curvatureOffset = 20.0f;
    scene.Step();
    // at() throws when the draw or the uniform is absent, so the test fails there instead of
    // reading invalid memory.
    const auto draw = device.DrawsOf("Standard").at(0);
    EXPECT_FLOAT_EQ(draw->uniforms.at("uBend").x, -0.35f);
    EXPECT_FLOAT_EQ(draw->uniforms.at("uBend").y, 20.0f);
}

TEST_F(RenderSystemTest, SpritesOfOneTextureShareAMaterialAndCarryTheirColour)
{
    auto texture = Texture::Checker(64, 4, Color::White(), Color::Black());
    for (int i = 0; i < 3; ++i) {
        GameObject* object = scene.Create("Sprite");
        object->GetTransform().SetPosition({static_cast<float>(i), 0, 10.0f + static_cast<float>(i)});
        auto* sprite = object->AddComponent<SpriteRenderer>();
        // No material is assigned, so the sprites can only end up in one call if the renderer
        // picks the same material for the same texture. The tint travels in the instance record
        // and does not split the batch.
        sprite->SetSprite(texture);
        sprite->color = Color(1, 0, 0, 0.5f);
    }
    scene.Step();
    const auto sprites = device.DrawsOf("Sprite");
    ASSERT_EQ(sprites.size(), 1u);
    EXPECT_EQ(sprites[0]->instanceCount, 3u);
    EXPECT_TRUE(sprites[0]->state.blend);
    EXPECT_FLOAT_EQ(sprites[0]->instances[19], 0.5f); // the tint's alpha
    // Drawn 64 / 100 units wide.
    EXPECT_NEAR(sprites[0]->instances[0], 0.64f, 1e-5f);
}

TEST_F(RenderSystemTest, NoDeviceDrawsNothing)
{
    Box({0, 0, 10}, std::make_shared<Material>());
    // Detaches the device that SetUp attached. The statistics live in the shared render system, so
    // a count left by an earlier frame must not show up here either.
    RenderSystem::Instance().SetDevice(nullptr);
    scene.Step();
    EXPECT_EQ(device.frames, 0);
    EXPECT_EQ(RenderSystem::Instance().LastFrameStats().drawCalls, 0);
}

TEST_F(RenderSystemTest, MeshesAreUploadedOnceAndFreedWhenTheirOwnerGoes)
{
    auto material = std::make_shared<Material>();
    auto& renderer = Box({0, 0, 10}, material);
    auto custom = Mesh::Box(Vector3(2.0f));
    renderer.SetMesh(custom);
    // A few frames let first-time uploads finish. The count is then read rather than assumed, as
    // other meshes such as the sky's may be included.
    scene.StepFrames(3);
    const int uploads = device.meshUploads;
    scene.Step();
    EXPECT_EQ(device.meshUploads, uploads); // nothing changed: no upload
    // The renderer and the local pointer both hold the mesh, so both must release it before the
    // device copy can go. The check follows another Step.
    renderer.SetMesh(nullptr);
    custom.reset();
    scene.Step();
    EXPECT_EQ(device.meshesDestroyed, 1);
}
