/*
 * Checks that ice gives way under a heavy runner after a short delay, and holds under a light one
 * or an untagged body. The fixture places one sheet at z 8, and the tests read its parts directly.
 * Breaking has two stages: FractureEnabled turns true first, then the solid sheet is swapped for
 * its pieces and the game is lost. The last test works without the fixture and checks that the
 * shipped runner's ground mask includes the layer of each listed ice prefab.
 */
#include "game/pickups/PlacedObjectFixture.h"

#include "game/obstacles/Ice.h"
#include "game/player/Character.h"

#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/physics/LayerMask.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"

#include <glm/glm.hpp>

namespace PlacedTesting {
namespace {

using Quorvel::Game;
using Quorvel::Ice;

class IceTest : public PlacedObjectTest {
protected:
    void SetUp() override
    {
        PlacedObjectTest::SetUp();
        ice = Place("Prefabs/Breakables/Ice", Engine::Vector3(0.0f, 0.0f, 8.0f)).GetComponent<Ice>();
    }
    // Looks at direct children only, so an effect attached deeper in the hierarchy would not be
    // counted.
    int ChildrenNamed(const std::string& name)
    {
        int count = 0;
        for (Engine::Transform* child : ice->GetTransform().Children())
            count += child->GetGameObject().Name() == name ? 1 : 0;
        return count;
    }

    Ice* ice = nullptr;
};

TEST_F(IceTest, StartFindsItsPartsInOrder)
{
    ASSERT_EQ(ice->_fractures.size(), 12u);
    const auto& container = ice->_fractureContainer->GetTransform().Children();
    // Compares identity, not names: entry i must be the very object that is child i of the
    // container.
    for (size_t i = 0; i < container.size(); ++i)
        EXPECT_EQ(ice->_fractures[i].Get(), &container[i]->GetGameObject());
    EXPECT_EQ(ice->_col.Get(), ice->GetGameObject().GetComponent<Engine::Collider>());
    EXPECT_TRUE(ice->_mesh);
    EXPECT_FALSE(ice->_fractureContainer->ActiveSelf());
}

// The same fall whether or not the runner is invincible.
class HeavyIceTest : public IceTest, public ::testing::WithParamInterface<bool> {};

TEST_P(HeavyIceTest, AHeavyRunnerBreaksItAQuarterSecondLaterAndFalls)
{
    const bool invincible = GetParam();
    {
        ASSERT_TRUE(Runner().heavy);
        Runner().invincible = invincible;
        Play();
        ASSERT_TRUE(StepUntil([&] { return ice->FractureEnabled(); }, 2.0));

        // The two waits bracket the delay: 0.2 s after the fracture is enabled nothing has changed
        // yet, and at 0.3 s the break is complete, so the delay must end between them.
        scene.StepSeconds(0.2, FRAME);
        EXPECT_EQ(TheGame().GetState(), Game::States::Playing);
        EXPECT_FALSE(ice->_fractureContainer->ActiveSelf());

        scene.StepSeconds(0.1, FRAME);
        EXPECT_EQ(TheGame().GetState(), Game::States::Lose);
        EXPECT_FALSE(ice->_col->Enabled());
        EXPECT_FALSE(ice->_mesh->Enabled());
        EXPECT_TRUE(ice->_fractureContainer->ActiveSelf());
        EXPECT_EQ(ChildrenNamed("IceSplash"), 1);
        EXPECT_EQ(ChildrenNamed("IceSmoke"), 1);

        // Only the pieces near the runner were let go.
        const Engine::Vector3 runner = Runner().GetTransform().Position();
        int dropped = 0;
        for (const auto& piece : ice->_fractures) {
            // A piece that was let go is no longer kinematic. The distance check leaves a margin:
            // one centred 5.5 units away may be loose or held and is not judged, while one at 6.5
            // must still be held.
            const bool kinematic = piece->GetComponent<Engine::Rigidbody>()->IsKinematic();
            dropped += kinematic ? 0 : 1;
            // Beyond the reach even counting the piece's own half width.
            if (glm::length(piece->GetTransform().Position() - runner) > 4.0f + 2.0f) {
                EXPECT_TRUE(kinematic) << piece->Name();
            }
        }
        // Of the 12 pieces, 1 to 11 may fall: the break has to be local, neither nothing nor the
        // whole sheet.
        EXPECT_GT(dropped, 0);
        EXPECT_LT(dropped, 12);
    }
}

// Bool supplies false and true, so the heavy test runs once for each value of invincible.
INSTANTIATE_TEST_SUITE_P(Invincible, HeavyIceTest, ::testing::Bool());

TEST_F(IceTest, ALightRunnerAndUntaggedBodiesCrossSafely)
{
    // A moving body without the player's tag lies on the ice.
    Engine::GameObject* crate = Engine::GameObject::Create("Crate", &MapRoot());
    // A cube of size 1 centred at y 0.5 has its underside at y 0, the height at which the sheet
    // was placed.
    crate->GetTransform().SetPosition(Engine::Vector3(0.0f, 0.5f, 8.0f));
    crate->AddComponent<Engine::Rigidbody>()->SetIsKinematic(true);
    crate->AddComponent<Engine::BoxCollider>()->SetSize(Engine::Vector3(1.0f));
    scene.StepFrames(5, FRAME);
    EXPECT_FALSE(ice->FractureEnabled());
    // Removed before play begins, so that it cannot get in the runner's way.
    Engine::Object::Destroy(crate);

    Runner().heavy = false;
    Play();
    scene.StepSeconds(2.5, FRAME); // the whole sheet, z 2 to 14
    EXPECT_GT(Runner().GetTransform().Position().z, 14.0f);
    EXPECT_FALSE(ice->FractureEnabled());
    EXPECT_EQ(TheGame().GetState(), Game::States::Playing);
    EXPECT_TRUE(ice->_col->Enabled());
    EXPECT_FALSE(ice->_fractureContainer->ActiveSelf());
}

TEST(IcePrefabs, EverySheetIsGroundForTheShippedRunner)
{
    // Laid over a gap, only the sheet holds up a runner too light to crack it.
    Engine::Resources::SetRoot(RUNNER_RESOURCES_DIR);
    std::string error;
    std::shared_ptr<Engine::Template> runner = Engine::Template::LoadChecked("Skins/Skin0", error);
    ASSERT_TRUE(runner) << error;
    // The component is read from the template and no runner is instantiated, as the test needs
    // nothing but its mask.
    const Quorvel::Character* character = runner->Peek<Quorvel::Character>();
    ASSERT_NE(character, nullptr);
    for (const char* path :
         {"Prefabs/Breakables/Ice", "Prefabs/Breakables/IceLane", "Prefabs/Breakables/IceLaneShort"}) {
        SCOPED_TRACE(path);
        TestScene scene;
        std::shared_ptr<Engine::Template> sheet = Engine::Template::LoadChecked(path, error);
        ASSERT_TRUE(sheet) << error;
        Engine::GameObject* placed = sheet->Instantiate();
        const Engine::Collider* surface = placed->GetComponent<Engine::Collider>();
        ASSERT_NE(surface, nullptr);
        EXPECT_TRUE(Engine::LayerMask::Contains(character->mask, surface->GetGameObject().Layer()));
    }
}

} // namespace
} // namespace PlacedTesting
