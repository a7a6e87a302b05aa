/*
 * Checks how a TextureTiler sets the main texture scale of a MeshRenderer's material from the
 * object's local scale. The fixture builds one shared material and floor pieces that use it; a
 * scene step then lets the tiler do its work, and the renderer's material is compared with the
 * untouched original. The order matters: scale, material and multiplier have to be in place before
 * the step, since later changes of scale have no effect. Objects lacking a renderer or a material
 * must end up with a log line instead.
 */
#include "support/TestScene.h"

#include "game/obstacles/TextureTiler.h"

#include "engine/scene/GameObject.h"
#include "engine/base/Log.h"
#include "engine/base/Math.h"
#include "engine/scene/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Engine;
using Quorvel::TextureTiler;

namespace {

class TextureTilerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        asset = std::make_shared<Material>();
        // The authored scale 3 by 5 matches no expected result below, so a tiler that did nothing
        // would be noticed. Offset and colour differ from plain defaults to show that the copy
        // keeps them.
        asset->SetTextureScale("_MainTex", Vector2(3.0f, 5.0f));
        asset->SetTextureOffset("_MainTex", Vector2(0.25f, 0.5f));
        asset->SetColor(Color(0.2f, 0.4f, 0.6f, 1.0f));
    }

    /// A floor piece, inactive while it is put together so the tiler starts with everything in place.
    GameObject* Floor(const Vector3& scale, const Vector2& multiplier, Transform* parent = nullptr)
    {
        GameObject* floor = scene.Create("Floor", parent);
        floor->SetActive(false);
        floor->GetTransform().SetLocalScale(scale);
        floor->AddComponent<MeshRenderer>()->SetSharedMaterial(asset);
        floor->AddComponent<TextureTiler>()->tileMultiplier = multiplier;
        floor->SetActive(true);
        return floor;
    }

    TestScene scene;
    std::shared_ptr<Material> asset;
};

TEST_F(TextureTilerTest, TilesByLocalXAndZScaleTimesTheMultiplierOnACopyOfTheMaterial)
{
    struct Case {
        Vector3 scale;
        Vector2 multiplier;
        Vector2 expected;
    };
    const Case cases[] = {
        {{4, 1, 10}, {1, 1}, {4, 10}},
        {{4, 7, 10}, {0.5f, 2}, {2, 20}}, // y plays no part
        {{1, 1, 1}, {1, 1}, {1, 1}},
    };
    for (const Case& c : cases) {
        GameObject* floor = Floor(c.scale, c.multiplier);
        auto* renderer = floor->GetComponent<MeshRenderer>();
        EXPECT_EQ(renderer->SharedMaterial(), asset) << "nothing changes before the start step";
        scene.Step();
        const std::shared_ptr<Material>& tiled = renderer->SharedMaterial();
        ASSERT_TRUE(tiled);
        EXPECT_NE(tiled, asset);
        EXPECT_EQ(tiled->GetTextureScale("_MainTex"), c.expected);
        // The rest of the material is the original's; the shared asset itself is left alone.
        EXPECT_EQ(tiled->GetTextureOffset("_MainTex"), Vector2(0.25f, 0.5f));
        EXPECT_EQ(tiled->GetColor(), asset->GetColor());
        EXPECT_EQ(asset->GetTextureScale("_MainTex"), Vector2(3.0f, 5.0f));
    }
}

TEST_F(TextureTilerTest, UsesTheObjectsOwnLocalScaleAndComputesItOnce)
{
    GameObject* parent = scene.Create("Piece");
    parent->GetTransform().SetLocalScale(Vector3(2.0f, 2.0f, 2.0f));
    // The parent doubles the piece, so a tiler reading world scale would give 8 by 20. The
    // expected 4 by 10 comes from the local scale.
    GameObject* floor = Floor({4, 1, 10}, {1, 1}, &parent->GetTransform());
    scene.Step();
    auto* renderer = floor->GetComponent<MeshRenderer>();
    EXPECT_EQ(renderer->SharedMaterial()->GetTextureScale("_MainTex"), Vector2(4.0f, 10.0f));

    // Recomputing would now give 8 by 1; three more frames must leave the first result standing.
    floor->GetTransform().SetLocalScale(Vector3(8.0f, 1.0f, 1.0f));
    scene.StepFrames(3);
    EXPECT_EQ(renderer->SharedMaterial()->GetTextureScale("_MainTex"), Vector2(4.0f, 10.0f));
}

TEST_F(TextureTilerTest, AnObjectWithoutMeshRendererOrMaterialIsReportedAndLeftAlone)
{
    LogCapture log;
    GameObject* bare = scene.Create("Bare");
    bare->AddComponent<TextureTiler>();
    GameObject* blank = scene.Create("Blank");
    auto* renderer = blank->AddComponent<MeshRenderer>();
    blank->AddComponent<TextureTiler>();
    scene.Step();
    EXPECT_TRUE(log.Contains("TextureTiler on \"Bare\": no MeshRenderer"));
    EXPECT_TRUE(log.Contains("TextureTiler on \"Blank\": the MeshRenderer has no material"));
    // Reporting must not add a material slot to the renderer.
    EXPECT_EQ(renderer->MaterialCount(), 0u);
}

} // namespace
