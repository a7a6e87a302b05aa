/*
 * Checks how a Material turns named properties, keywords and a queue into drawing state, how it is
 * read from JSON, and how a renderer shares or copies it. Settings go in through setters or
 * FromJson and come back through getters or State(), which gives blending, depth writing and the
 * pass together. A renderer draws with the shared asset until Material() or Materials() is called
 * and with its own copies afterwards, so tinting one object leaves the asset alone.
 */
#include "engine/base/Log.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"

#include "support/TestScene.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace Engine;

namespace {

/// What the character's ghost form does to each of its materials.
void MakeTransparentTint(Material& m, const Color& color)
{
    m.SetFloat("_Mode", 2);
    // State() reads 5 as SrcAlpha and the 10 below as OneMinusSrcAlpha, so a colour with alpha 0.5
    // is mixed half and half with what is already drawn.
    m.SetInt("_SrcBlend", 5);
    m.SetInt("_DstBlend", 10);
    m.SetInt("_ZWrite", 0);
    m.DisableKeyword("_ALPHATEST_ON");
    m.EnableKeyword("_ALPHABLEND_ON");
    m.DisableKeyword("_ALPHAPREMULTIPLY_ON");
    // The queue is what puts the material in the transparent pass: values above 2500 count as
    // transparent.
    m.SetRenderQueue(3000);
    m.SetColor("_Color", color);
}

} // namespace

TEST(Material, StartsOpaqueWithTheShadersDefaults)
{
    Material m;
    EXPECT_EQ(m.ShaderName(), "Standard");
    EXPECT_EQ(m.GetColor(), Color::White());
    EXPECT_EQ(m.RenderQueue(), 2000);
    const MaterialState s = m.State();
    EXPECT_FALSE(s.transparent);
    EXPECT_FALSE(s.pipeline.blend);
    EXPECT_TRUE(s.pipeline.depthWrite);
    EXPECT_EQ(s.pipeline.cull, CullMode::Back);
    // True without anything having been set: the name is known to the material even though its
    // texture is still null.
    EXPECT_TRUE(m.HasProperty("_MainTex"));
    EXPECT_FALSE(m.HasProperty("_Nothing"));
    EXPECT_EQ(m.GetTexture("_MainTex"), nullptr);
    // An unset scale is 1, which leaves texture coordinates as they are; 0 would collapse them to
    // one point.
    EXPECT_EQ(m.GetTextureScale("_MainTex"), Vector2(1.0f));
}

TEST(Material, TransparentTintSettingsMeanAlphaBlendWithoutDepthWriteInTheTransparentPass)
{
    Material m;
    m.EnableKeyword("_ALPHATEST_ON");
    MakeTransparentTint(m, Color(0.2f, 0.4f, 1.0f, 0.5f));
    const MaterialState s = m.State();
    EXPECT_TRUE(s.transparent);
    EXPECT_EQ(s.renderQueue, 3000);
    EXPECT_TRUE(s.pipeline.blend);
    EXPECT_EQ(s.pipeline.srcBlend, BlendFactor::SrcAlpha);
    EXPECT_EQ(s.pipeline.dstBlend, BlendFactor::OneMinusSrcAlpha);
    EXPECT_FALSE(s.pipeline.depthWrite);
    // An exact match, so a disabled keyword has to leave the list and not stay in it as off.
    EXPECT_EQ(m.Keywords(), std::vector<std::string>{"_ALPHABLEND_ON"});
    EXPECT_TRUE(m.IsKeywordEnabled("_ALPHABLEND_ON"));
    EXPECT_FALSE(m.IsKeywordEnabled("_ALPHATEST_ON"));
    EXPECT_EQ(m.GetColor("_Color"), Color(0.2f, 0.4f, 1.0f, 0.5f));
    // Integers and floats share one store.
    EXPECT_EQ(m.GetFloat("_SrcBlend"), 5.0f);
    EXPECT_EQ(m.GetInt("_Mode"), 2);
}

TEST(Material, QueueDecidesThePassAndMinusOneGoesBackToTheShaders)
{
    Material m;
    // The border lies between 2500, still opaque, and 2501, already transparent.
    const struct {
        int queue;
        bool transparent;
    } cases[] = {{2000, false}, {2450, false}, {2500, false}, {2501, true}, {3000, true}, {4000, true}};
    for (const auto& c : cases) {
        m.SetRenderQueue(c.queue);
        EXPECT_EQ(m.State().transparent, c.transparent) << c.queue;
    }
    // The loop left the queue at 4000, so the 2000 below can only come from the shader's default.
    m.SetRenderQueue(-1);
    EXPECT_EQ(m.RenderQueue(), 2000);
    EXPECT_EQ(Material("Sprite").RenderQueue(), 3000);
}

TEST(Material, TextureScaleAndOffsetAreKeptPerTexture)
{
    Material m;
    m.SetTextureScale("_MainTex", {4, 10});
    m.SetTextureOffset("_MainTex", {0.5f, 0.25f});
    EXPECT_EQ(m.GetTextureScale("_MainTex"), Vector2(4, 10));
    // Packed as scale x, scale y, offset x, offset y.
    EXPECT_EQ(m.GetTextureScaleOffset("_MainTex"), Vector4(4, 10, 0.5f, 0.25f));
    EXPECT_EQ(m.GetTexture("_MainTex"), nullptr); // scale without a texture still samples white
    auto checker = Texture::Checker(8, 2, Color::White(), Color::Black());
    m.SetTexture("_MainTex", checker);
    EXPECT_EQ(m.GetTexture("_MainTex"), checker);
    EXPECT_EQ(m.GetTextureScale("_MainTex"), Vector2(4, 10));
}

TEST(Material, ACopyIsIndependentAndHasItsOwnIdentity)
{
    Material original;
    original.SetColor(Color(1, 0, 0));
    Material copy(original);
    // Only the copy is changed and the original is checked, so storage shared between the two
    // would show up as a green original.
    copy.SetColor(Color(0, 1, 0));
    copy.EnableKeyword("_ALPHABLEND_ON");
    EXPECT_EQ(original.GetColor(), Color(1, 0, 0));
    EXPECT_FALSE(original.IsKeywordEnabled("_ALPHABLEND_ON"));
    // The Uid isn't copied with the settings, so materials with equal contents can still be told
    // apart.
    EXPECT_NE(original.Uid(), copy.Uid());
}

TEST(Material, UnknownShaderIsRefusedWithAnErrorLine)
{
    LogCapture log;
    Material m("Unlit");
    // A refused shader leaves the previous one in place, so the material stays usable.
    EXPECT_FALSE(m.SetShader("Toon"));
    EXPECT_EQ(m.ShaderName(), "Unlit");
    EXPECT_TRUE(log.Contains("Toon"));
}

TEST(Material, ReadsFromJson)
{
    const auto json = nlohmann::json::parse(R"({
        "shader": "Standard", "color": "#FF8000", "renderQueue": 2450,
        "floats": {"_Cutoff": 0.3}, "ints": {"_ZWrite": 1}, "keywords": ["_ALPHATEST_ON"],
        "colors": {"_EmissionColor": [0.1, 0.2, 0.3, 1]},
        "textures": {"_MainTex": {"checker": {"size": 16, "cells": 4, "colors": ["#FFFFFF", "#000000"]},
                                  "scale": [2, 3], "offset": [0.5, 0], "filter": "Point"}}
    })");
    std::string error;
    auto m = Material::FromJson(json, "Materials/Test", error);
    ASSERT_NE(m, nullptr) << error;
    // "#FF8000" is hex FF, 80 and 00, which is 255, 128 and 0.
    EXPECT_EQ(m->GetColor(), Color::FromBytes(255, 128, 0));
    EXPECT_EQ(m->RenderQueue(), 2450);
    EXPECT_FLOAT_EQ(m->GetFloat("_Cutoff"), 0.3f);
    EXPECT_TRUE(m->IsKeywordEnabled("_ALPHATEST_ON"));
    EXPECT_EQ(m->GetTextureScaleOffset("_MainTex"), Vector4(2, 3, 0.5f, 0));
    ASSERT_NE(m->GetTexture("_MainTex"), nullptr);
    EXPECT_EQ(m->GetTexture("_MainTex")->Width(), 16);
    EXPECT_EQ(m->GetTexture("_MainTex")->Filter(), FilterMode::Point);
}

TEST(Material, BadJsonNamesTheFileAndTheLocation)
{
    // Each entry breaks one thing, and expected is the part of the message that points to it,
    // often a path into the JSON such as /floats/_Cutoff. The "colour" entry shows that an unknown
    // key is refused and not skipped.
    const struct {
        const char* json;
        const char* expected;
    } cases[] = {
        {R"({"shader": "Toon"})", "unknown shader \"Toon\""},
        {R"({"colour": "#FFFFFF"})", "/colour"},
        {R"({"floats": {"_Cutoff": "half"}})", "/floats/_Cutoff"},
        {R"({"textures": {"_MainTex": {"checker": {"size": 0}}}})", "/textures/_MainTex/checker"},
        {R"({"textures": {"_MainTex": {"file": "Textures/DoesNotExist"}}})", "/textures/_MainTex/file"},
        {R"({"renderQueue": 9000})", "/renderQueue"},
        {R"([1, 2])", "JSON object"},
    };
    for (const auto& c : cases) {
        std::string error;
        LogCapture log;
        EXPECT_EQ(Material::FromJson(nlohmann::json::parse(c.json), "Materials/Bad", error), nullptr) << c.json;
        EXPECT_NE(error.find("Materials/Bad"), std::string::npos) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.json << " gave: " << error;
    }
}

TEST(Material, MissingFileIsAClearError)
{
    std::string error;
    // Failure is a null result plus a filled error string, not an exception.
    EXPECT_EQ(Material::LoadFromFile("no/such/material.json", error), nullptr);
    EXPECT_NE(error.find("no/such/material.json"), std::string::npos);
}

TEST(Renderer, MaterialGivesAnOwnCopyAndLeavesTheSharedAssetAlone)
{
    TestScene scene;
    auto asset = std::make_shared<Material>();
    asset->SetColor(Color(1, 0, 0));
    auto& renderer = scene.Add<MeshRenderer>();
    renderer.SetSharedMaterial(asset);
    EXPECT_EQ(renderer.SharedMaterial(), asset);

    // The first call swaps the renderer's shared pointer for a copy; later calls return that same
    // copy.
    Material* own = renderer.Material();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, asset.get());
    EXPECT_EQ(renderer.Material(), own); // made once
    own->SetColor(Color(0, 0, 1));
    EXPECT_EQ(asset->GetColor(), Color(1, 0, 0));
    // From then on the renderer draws with its copy.
    EXPECT_EQ(renderer.SharedMaterial().get(), own);

    // A new shared material replaces the copy.
    renderer.SetSharedMaterial(asset);
    EXPECT_EQ(renderer.SharedMaterial(), asset);
    // The old copy is gone (its address may be reused): a fresh one starts from the asset's colour.
    EXPECT_EQ(renderer.Material()->GetColor(), Color(1, 0, 0));
}

TEST(Renderer, TintingEveryMaterialChangesAllOfThemButNoAsset)
{
    TestScene scene;
    std::vector<std::shared_ptr<Material>> assets = {std::make_shared<Material>(), std::make_shared<Material>(),
                                                     std::make_shared<Material>()};
    auto& renderer = scene.Add<MeshRenderer>();
    renderer.SetSharedMaterials(assets);
    // Raw pointers to copies held by the renderer, one for each slot in slot order.
    const std::vector<Material*> own = renderer.Materials();
    ASSERT_EQ(own.size(), 3u);
    for (Material* m : own)
        MakeTransparentTint(*m, Color(1, 1, 1, 0.4f));
    for (size_t i = 0; i < 3; ++i) {
        // SharedMaterials() now gives the tinted copies, while the assets vector still holds the
        // unchanged originals.
        EXPECT_TRUE(renderer.SharedMaterials()[i]->State().transparent) << i;
        EXPECT_FALSE(assets[i]->State().transparent) << i;
        EXPECT_EQ(renderer.SharedMaterials()[i].get(), own[i]);
    }
}
