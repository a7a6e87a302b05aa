#include "engine/base/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TransformWatcher.h"

#include "support/TestScene.h"
#include "tests/engine/render/RecordingDevice.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Engine;

namespace {

/// A camera at the origin looking along +z (far plane 250) and boxes placed by the tests.
class CullingTest : public testing::Test {
protected:
    void SetUp() override
    {
        Screen::SetSize(540, 1170);
        RenderSystem::Instance().SetDevice(&device);
        RenderSystem::Instance().drawInterface = false;
        camera = &scene.Add<Camera>("Camera");
    }
    void TearDown() override { RenderSystem::Instance().SetDevice(nullptr); }

    MeshRenderer& Box(const Vector3& position, Transform* parent = nullptr)
    {
        GameObject* object = scene.Create("Box", parent);
        object->GetTransform().SetPosition(position);
        auto* renderer = object->AddComponent<MeshRenderer>();
        renderer->SetSharedMaterial(material);
        return *renderer;
    }
    /// Enough frames for still renderers to be filed away.
    void Settle() { scene.StepFrames(static_cast<int>(RenderSystem::STILL_LOOKS) + 2); }
    size_t BoxesDrawn()
    {
        size_t n = 0;
        for (const auto* draw : device.DrawsOf("Standard"))
            n += draw->instanceCount;
        return n;
    }
    static void ExpectBoundsNear(const Bounds& a, const Bounds& b)
    {
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(a.center[i], b.center[i], 1e-4f) << "centre axis " << i;
            EXPECT_NEAR(a.extents[i], b.extents[i], 1e-4f) << "extents axis " << i;
        }
    }
    static Bounds Fresh(Renderer& renderer)
    {
        return Mesh::TransformBounds(renderer.DrawMesh()->LocalBounds(), renderer.DrawMatrix());
    }

    TestScene scene;
    RecordingDevice device;
    Camera* camera = nullptr;
    std::shared_ptr<Material> material = std::make_shared<Material>();
};

} // namespace

TEST_F(CullingTest, FiledRenderersFollowMovesOfTheirOwnAndOfTheirParents)
{
    GameObject* group = scene.Create("Group");
    MeshRenderer& child = Box({0, 0, 20}, &group->GetTransform());
    MeshRenderer& loose = Box({0, 0, 30});
    Settle();
    ASSERT_EQ(RenderSystem::Instance().MovingCount(), 0u) << "still boxes are filed";
    EXPECT_EQ(BoxesDrawn(), 2u);

    // Each step is one way a filed box leaves the view or comes back without being registered again.
    struct Case {
        const char* what;
        std::function<void()> change;
        size_t drawn;
    };
    GameObject* far = scene.Create("Far");
    far->GetTransform().SetPosition({0, 0, 5000});
    const std::vector<Case> cases = {
        {"the parent moves far behind", [&] { group->GetTransform().SetPosition({0, 0, -500}); }, 1},
        {"the parent comes back", [&] { group->GetTransform().SetPosition({0, 0, 0}); }, 2},
        {"the box itself moves away", [&] { loose.GetTransform().SetPosition({0, 0, 900}); }, 1},
        {"and back", [&] { loose.GetTransform().SetPosition({0, 0, 30}); }, 2},
        {"re-parented under a far object, keeping its local place",
         [&] { child.GetTransform().SetParent(&far->GetTransform(), false); }, 1},
        {"the new parent comes near", [&] { far->GetTransform().SetPosition({0, 0, 0}); }, 2},
        {"the grandparent-to-be is rotated to face away",
         [&] { far->GetTransform().SetEulerAngles({0, 180, 0}); }, 1},
        {"turned back", [&] { far->GetTransform().SetEulerAngles({0, 0, 0}); }, 2},
    };
    for (const Case& c : cases) {
        c.change();
        // Moved once, then left alone long enough to be filed again: drawn right on both frames.
        scene.Step();
        EXPECT_EQ(BoxesDrawn(), c.drawn) << c.what << " (next frame)";
        Settle();
        EXPECT_EQ(BoxesDrawn(), c.drawn) << c.what << " (filed again)";
        EXPECT_EQ(RenderSystem::Instance().MovingCount(), 0u) << c.what;
    }
}

TEST_F(CullingTest, AFiledBoxScaledUpFromOutsideTheViewReachesIntoIt)
{
    // Beside the view, 40 to the right at 20 ahead: outside until it grows.
    MeshRenderer& box = Box({40, 0, 20});
    Settle();
    EXPECT_EQ(BoxesDrawn(), 0u);
    box.GetTransform().SetLocalScale(Vector3(70.0f, 1.0f, 1.0f));
    scene.Step();
    EXPECT_EQ(BoxesDrawn(), 1u);
    // Long along z: it reaches over many bins and is looked at every frame, but still drawn when its centre is
    // far behind.
    box.GetTransform().SetLocalScale(Vector3(1.0f, 1.0f, 400.0f));
    box.GetTransform().SetPosition({0, 0, -150});
    Settle();
    EXPECT_EQ(BoxesDrawn(), 1u);
}

TEST_F(CullingTest, WorldBoundsFollowEveryWayTheDrawnShapeChanges)
{
    GameObject* parent = scene.Create("Parent");
    MeshRenderer& box = Box({1, 2, 3}, &parent->GetTransform());
    ExpectBoundsNear(box.WorldBounds(), Fresh(box));
    box.GetTransform().SetLocalScale({2, 3, 4});
    ExpectBoundsNear(box.WorldBounds(), Fresh(box));
    parent->GetTransform().SetPosition({10, 0, 0});
    ExpectBoundsNear(box.WorldBounds(), Fresh(box));
    parent->GetTransform().SetEulerAngles({0, 45, 0});
    ExpectBoundsNear(box.WorldBounds(), Fresh(box));
    box.GetTransform().SetParent(nullptr);
    parent->GetTransform().SetPosition({-10, 0, 0}); // no longer its parent
    ExpectBoundsNear(box.WorldBounds(), Fresh(box));
    box.SetShape(MeshShape::Sphere);
    ExpectBoundsNear(box.WorldBounds(), Fresh(box));

    // A custom mesh is measured again when it is edited.
    auto mesh = std::make_shared<Mesh>(*Mesh::Builtin(MeshShape::Box));
    box.SetMesh(mesh);
    const Bounds before = box.WorldBounds();
    std::vector<MeshVertex> grown = mesh->Vertices();
    for (MeshVertex& v : grown)
        v.position *= 5.0f;
    ASSERT_TRUE(mesh->SetData(grown, mesh->Indices()));
    EXPECT_GT(box.WorldBounds().extents.x, before.extents.x * 4.0f);
    ExpectBoundsNear(box.WorldBounds(), Fresh(box));

    // A sprite's bounds follow its texture, its pixels per unit and its flips, none of which move the transform.
    auto& sprite = *scene.Create("Sprite")->AddComponent<SpriteRenderer>();
    sprite.SetSprite(std::make_shared<Texture>(200, 100));
    ExpectBoundsNear(sprite.WorldBounds(), Fresh(sprite));
    sprite.pixelsPerUnit = 10.0f;
    ExpectBoundsNear(sprite.WorldBounds(), Fresh(sprite));
    EXPECT_NEAR(sprite.WorldBounds().extents.x, 10.0f, 1e-4f);
    sprite.SetSprite(std::make_shared<Texture>(40, 40));
    ExpectBoundsNear(sprite.WorldBounds(), Fresh(sprite));
}

TEST_F(CullingTest, AFiledBoxGivenAnotherShapeIsDrawnWithIt)
{
    MeshRenderer& box = Box({0, 0, 20});
    Settle();
    box.SetShape(MeshShape::Sphere);
    scene.Step();
    const auto draws = device.DrawsOf("Standard");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->meshName, Mesh::Builtin(MeshShape::Sphere)->Name());
}

TEST_F(CullingTest, OnlyRenderersNearTheViewAreLookedAt)
{
    // A long track: 2,000 boxes over 20,000 units, a few dozen of them within the camera's reach.
    for (int i = 0; i < 2000; ++i)
        Box({static_cast<float>(i % 5) - 2.0f, 0.0f, static_cast<float>(i) * 10.0f});
    Settle();
    const RenderStats& stats = RenderSystem::Instance().LastFrameStats();
    EXPECT_EQ(stats.visibleRenderers + stats.culledRenderers, 2000);
    EXPECT_GT(stats.visibleRenderers, 10);
    EXPECT_LT(stats.examinedRenderers, 100);
    const int visible = stats.visibleRenderers;

    // Running along, the view keeps finding what is ahead.
    camera->GetTransform().SetPosition({0, 0, 10000});
    scene.Step();
    EXPECT_EQ(stats.visibleRenderers, visible);
    EXPECT_LT(stats.examinedRenderers, 100);

    // A box disabled while filed is no longer drawn, and drawn again when enabled.
    camera->GetTransform().SetPosition({0, 0, 0});
    auto* first = RenderSystem::Instance().Renderers().front();
    first->GetTransform().SetPosition({0, 0, 5});
    Settle();
    const size_t drawn = BoxesDrawn();
    ASSERT_EQ(RenderSystem::Instance().MovingCount(), 0u);
    first->SetEnabled(false);
    scene.Step();
    EXPECT_EQ(BoxesDrawn(), drawn - 1);
    first->SetEnabled(true);
    scene.Step();
    EXPECT_EQ(BoxesDrawn(), drawn);
}

TEST_F(CullingTest, ABlobShadowReachingIntoTheViewIsDrawnForAFiledCasterBehindIt)
{
    // The caster is behind the near plane, its wide shadow reaches ahead under the camera's view.
    camera->GetTransform().SetPosition({0, 3, 0});
    camera->GetTransform().SetEulerAngles({30, 0, 0});
    MeshRenderer& box = Box({0, 0.5f, -1.0f});
    box.castBlobShadow = true;
    box.blobShadowSize = 20.0f;
    Settle();
    EXPECT_EQ(device.DrawsOf("BlobShadow").size(), 1u);
}

TEST(TransformWatcher, ReportsEachMovedTransformOnceAndSkipsDestroyedOnes)
{
    TestScene scene;
    TransformWatcher watcher;
    GameObject* parent = scene.Create("Parent");
    GameObject* child = scene.Create("Child", &parent->GetTransform());
    GameObject* other = scene.Create("Other");
    GameObject* gone = scene.Create("Gone");
    watcher.Watch(child->GetTransform());
    watcher.Watch(other->GetTransform());
    watcher.Watch(gone->GetTransform());
    auto taken = [&] {
        std::vector<std::string> names;
        watcher.TakeMoved([&](Transform& t) { names.push_back(t.GetGameObject().Name()); });
        return names;
    };
    EXPECT_TRUE(taken().empty());

    parent->GetTransform().SetPosition({1, 0, 0});
    parent->GetTransform().SetPosition({2, 0, 0}); // twice: still one report
    other->GetTransform().SetLocalScale({2, 2, 2});
    gone->GetTransform().SetPosition({5, 0, 0});
    Object::DestroyImmediate(gone);
    EXPECT_EQ(taken(), (std::vector<std::string>{"Child", "Other"}));
    EXPECT_TRUE(taken().empty());

    // Left untouched after a report, the parent's next moves are heard again (the first report brought the
    // child up to date, so a dirty child does not swallow them).
    parent->GetTransform().SetPosition({3, 0, 0});
    EXPECT_EQ(taken(), (std::vector<std::string>{"Child"}));
    parent->GetTransform().SetPosition({4, 0, 0});
    EXPECT_EQ(taken(), (std::vector<std::string>{"Child"}));

    watcher.Unwatch(child->GetTransform());
    parent->GetTransform().SetPosition({5, 0, 0});
    EXPECT_TRUE(taken().empty());
}
