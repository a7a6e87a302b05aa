// The shipped characters as the shop and the catalogue see them: Skins/Skin0, Skin1, ... each a shop entry with a
// label the save data can hold, an icon that shows the character, and the first runner's rig, so that the
// shared clips move every one of them the same way.
#include "game/services/FrameworkFixture.h"

#include "game/core/DataManager.h"
#include "game/core/ResourcesManager.h"
#include "game/player/Character.h"
#include "game/progression/SkinManager.h"

#include "engine/anim/Animator.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/render/Texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using namespace Quorvel;

// The parts the runner's clips move, by path from the character's root.
constexpr const char* PIVOTS[] = {"Model", "Model/Head", "Model/ArmL", "Model/ArmR", "Model/LegL", "Model/LegR"};

/// Alpha of an RGBA8 texture's pixel.
int AlphaAt(const Engine::Texture& texture, int x, int y)
{
    return texture.Pixels()[(static_cast<size_t>(y) * texture.Width() + x) * 4 + 3];
}

class SkinCatalogueTest : public ServicesTesting::ServicesTest {
protected:
    /// Skins/Skin0, Skin1, ... up to the first missing index, as the catalogue reads them.
    static std::vector<std::string> CataloguePaths()
    {
        std::vector<std::string> paths;
        while (Engine::Resources::Exists<Engine::Template>(ResourcesManager::SKINS_PATH + std::to_string(paths.size())))
            paths.push_back(ResourcesManager::SKINS_PATH + std::to_string(paths.size()));
        return paths;
    }
};

TEST_F(SkinCatalogueTest, EveryCharacterIsAShopEntryOnTheFirstRunnersRig)
{
    const std::vector<std::string> paths = CataloguePaths();
    ASSERT_GE(paths.size(), 2u) << "the shop sells characters besides the first";
    // No stray template past a gap in the numbering, which the catalogue would never reach.
    const std::vector<std::string> listed = Engine::Resources::List<Engine::Template>("Skins");
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), std::set<std::string>(paths.begin(), paths.end()));

    std::string error;
    std::shared_ptr<Engine::Template> first = Engine::Resources::LoadChecked<Engine::Template>(paths.front(), error);
    ASSERT_TRUE(first) << error;
    Engine::GameObject* reference = first->Instantiate();
    ASSERT_NE(reference, nullptr);

    std::set<std::string> labels;
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        std::shared_ptr<Engine::Template> skin = Engine::Resources::LoadChecked<Engine::Template>(path, error);
        ASSERT_TRUE(skin) << error;
        Engine::GameObject* runner = skin->Instantiate();
        ASSERT_NE(runner, nullptr);

        const SkinManager* entry = runner->GetComponent<SkinManager>();
        ASSERT_NE(entry, nullptr) << "without the shop entry the catalogue skips the template";
        EXPECT_EQ(ResourcesManager::ReadCharacter(*skin).label, entry->label);
        // The label is a saved key: letters only, unique, and its unlock flag must not land on another key.
        EXPECT_FALSE(entry->label.empty());
        EXPECT_TRUE(std::all_of(entry->label.begin(), entry->label.end(),
                                [](unsigned char c) { return std::isalpha(c) != 0; }))
            << entry->label;
        EXPECT_TRUE(labels.insert(entry->label).second) << "label used twice: " << entry->label;
        EXPECT_NE(std::string(DataManager::CHARACTER) + entry->label, DataManager::CHARACTERUNLOCK);
        EXPECT_GE(entry->cost, 0);

        // The icon is the character drawn on a transparent square: clear corners, something solid in the middle.
        ASSERT_TRUE(entry->sprite);
        const Engine::Texture& icon = *entry->sprite;
        ASSERT_EQ(icon.Format(), Engine::TextureFormat::RGBA8);
        ASSERT_EQ(icon.Width(), icon.Height());
        ASSERT_GE(icon.Width(), 128);
        const int last = icon.Width() - 1;
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{last, 0}, std::pair{0, last}, std::pair{last, last}})
            EXPECT_EQ(AlphaAt(icon, x, y), 0) << "corner " << x << "," << y;
        int opaque = 0;
        for (int y = icon.Height() / 4; y < icon.Height() * 3 / 4; ++y)
            for (int x = icon.Width() / 4; x < icon.Width() * 3 / 4; ++x)
                opaque += AlphaAt(icon, x, y) == 255;
        EXPECT_GT(opaque, icon.Width() * icon.Height() / 16) << "the middle of the icon is mostly see-through";

        // The runner: its logic, its clips, and the pivots the clips swing, where the first runner has them.
        EXPECT_NE(runner->GetComponent<Character>(), nullptr);
        const Engine::Animator* animator = runner->GetComponent<Engine::Animator>();
        ASSERT_NE(animator, nullptr);
        EXPECT_EQ(animator->ControllerPath(), reference->GetComponent<Engine::Animator>()->ControllerPath());
        for (const char* pivot : PIVOTS) {
            const Engine::Transform* part = runner->GetTransform().Find(pivot);
            const Engine::Transform* expected = reference->GetTransform().Find(pivot);
            ASSERT_NE(expected, nullptr) << pivot;
            ASSERT_NE(part, nullptr) << pivot;
            Engine::Vector3 offset = part->LocalPosition() - expected->LocalPosition();
            // The clips only turn the legs: a runner's hips may sit higher or lower (under a skirt's hem).
            if (std::string_view(pivot).starts_with("Model/Leg"))
                offset.y = 0.0f;
            EXPECT_LT(glm::length(offset), 1e-4f) << pivot << " is not where the clips expect it";
            EXPECT_GT(std::abs(glm::dot(part->LocalRotation(), expected->LocalRotation())), 0.9999f) << pivot;
        }
        Engine::Object::DestroyImmediate(runner);
    }
    EXPECT_EQ(log.TextOf(Engine::LogLevel::Error), "");
}

TEST_F(SkinCatalogueTest, ASkirtsLegsComeOutFromUnderItsHemHoweverTheyTurn)
{
    // Every character with a skirt (a cone over the hips): its legs, turned as far as the clips turn them (40
    // degrees) and half as far again, never reach out through the cone's side above the hem.
    for (const std::string& path : CataloguePaths()) {
        std::string error;
        std::shared_ptr<Engine::Template> skin = Engine::Resources::LoadChecked<Engine::Template>(path, error);
        ASSERT_TRUE(skin) << error;
        Engine::GameObject* runner = skin->Instantiate();
        ASSERT_NE(runner, nullptr);
        const Engine::Transform* skirt = runner->GetTransform().Find("Model/Skirt");
        if (!skirt) {
            Engine::Object::DestroyImmediate(runner);
            continue;
        }
        SCOPED_TRACE(path);
        for (const char* side : {"Model/LegL", "Model/LegR"}) {
            Engine::Transform* hip = runner->GetTransform().Find(side);
            ASSERT_NE(hip, nullptr);
            const Engine::Transform* leg = hip->Find("Leg");
            ASSERT_NE(leg, nullptr);
            const float legRadius = 0.5f * leg->LocalScale().x;
            for (const float angle : {-60.0f, -40.0f, 0.0f, 40.0f, 60.0f}) {
                hip->SetLocalEulerAngles({angle, 0.0f, 0.0f});
                // Along the leg's axis and its front and back, from its top to its bottom.
                for (float t = -1.0f; t <= 1.0f; t += 0.1f)
                    for (const float edge : {-legRadius, legRadius}) {
                        const Engine::Vector3 onLeg = hip->TransformPoint(
                            leg->LocalPosition() + Engine::Vector3(0.0f, t * leg->LocalScale().y, edge));
                        // In the cone's own space: apex at y 0.5, a radius of 0.5 at its base, y -0.5.
                        const Engine::Vector3 local = skirt->InverseTransformPoint(onLeg);
                        if (local.y <= -0.5f || local.y >= 0.5f)
                            continue;
                        const float radius = 0.5f * (0.5f - local.y);
                        EXPECT_LE(std::hypot(local.x, local.z), radius + 1e-3f)
                            << side << " turned " << angle << " reaches through the skirt at " << onLeg.y;
                    }
            }
        }
        Engine::Object::DestroyImmediate(runner);
    }
}

TEST_F(SkinCatalogueTest, PricesFollowTheShopRules)
{
    std::vector<int> costs;
    for (const std::string& path : CataloguePaths()) {
        std::string error;
        std::shared_ptr<Engine::Template> skin = Engine::Resources::LoadChecked<Engine::Template>(path, error);
        ASSERT_TRUE(skin) << error;
        costs.push_back(ResourcesManager::ReadCharacter(*skin).cost);
    }
    ASSERT_FALSE(costs.empty());
    // The first character is everyone's from the start; its price would never be asked.
    EXPECT_EQ(costs.front(), 0);
    // The rewarded unlock has a character of its own: one that diamonds cannot buy.
    EXPECT_NE(std::find(costs.begin() + 1, costs.end(), 0), costs.end());
    // And diamonds have something to buy.
    EXPECT_TRUE(std::any_of(costs.begin(), costs.end(), [](int cost) { return cost > 0; }));
    EXPECT_EQ(log.TextOf(Engine::LogLevel::Error), "");
}

} // namespace
