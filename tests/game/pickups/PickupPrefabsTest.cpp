/*
 * Checks the shipped pickup and breakable templates against what the game code expects of them.
 * The first test places them all and looks for warnings and errors in the log. The second reads
 * settings straight from the loaded templates through Peek, and places objects only where live
 * bodies, positions or bounds are needed.
 */
#include "PlacedObjectFixture.h"

#include "game/obstacles/BreakableObject.h"
#include "game/obstacles/Ice.h"
#include "game/pickups/Diamond.h"
#include "game/pickups/DiamondWallPop.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"

namespace PlacedTesting {
namespace {

using PickupPrefabsTest = PlacedObjectTest;

TEST_F(PickupPrefabsTest, EveryTemplateLoadsAndInstantiatesCleanly)
{
    const char* paths[] = {"Prefabs/Pickups/Diamond",           "Prefabs/Pickups/DiamondCollect",
                           "Prefabs/Pickups/DiamondCollectGold", "Prefabs/Breakables/BreakableWall",
                           "Prefabs/Breakables/BreakableWallPieces", "Prefabs/Breakables/DiamondWall",
                           "Prefabs/Breakables/Ice",             "Prefabs/Breakables/IceSplash",
                           "Prefabs/Breakables/IceSmoke"};
    // Drops the lines written while the level was set up, so that only the templates count.
    log.Clear();
    float z = 30.0f;
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        // The step of 20 is added before the value is used: the first template stands at 50, the
        // next at 70 and the ninth at 210, well apart from one another.
        Place(path, Engine::Vector3(0.0f, 0.0f, z += 20.0f));
    }
    scene.StepSeconds(0.5, FRAME);
    EXPECT_EQ(ErrorLines(), 0);
}

TEST_F(PickupPrefabsTest, TemplatesHoldWhatTheirComponentsRelyOn)
{
    const auto diamond = Engine::Template::Load("Prefabs/Pickups/Diamond");
    ASSERT_NE(diamond, nullptr);
    const auto* entry = diamond->Peek<Quorvel::Diamond>();
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->fxTakeDiam && entry->fxGold && entry->goldMat);
    // The path is a plain string equal to the one this template is loaded from, so moving the
    // template means changing both.
    EXPECT_EQ(entry->copyTemplate, "Prefabs/Pickups/Diamond");

    // Effects clean up after themselves.
    for (const char* path : {"Prefabs/Pickups/DiamondCollect", "Prefabs/Pickups/DiamondCollectGold",
                             "Prefabs/Breakables/IceSplash", "Prefabs/Breakables/IceSmoke"}) {
        const auto* particles = Engine::Template::Load(path)->Peek<Engine::ParticleSystem>();
        ASSERT_NE(particles, nullptr) << path;
        // The two settings work together: a stop action runs when the system stops, and a looping
        // system doesn't stop by itself.
        EXPECT_EQ(particles->stopAction, Engine::ParticleStopAction::Destroy) << path;
        EXPECT_FALSE(particles->looping) << path;
    }

    // Every prepared piece waits still, with a collider, until its break.
    Engine::GameObject& wallPieces = Place("Prefabs/Breakables/BreakableWallPieces", Engine::Vector3(0, 0, 40));
    Engine::GameObject& ice = Place("Prefabs/Breakables/Ice", Engine::Vector3(0, 0, 60));
    for (Engine::Transform* container :
         {&wallPieces.GetTransform(), &ice.GetComponent<Quorvel::Ice>()->_fractureContainer->GetTransform()}) {
        // Without this an empty container would pass, as the loop below would check nothing.
        ASSERT_FALSE(container->Children().empty());
        for (Engine::Transform* piece : container->Children()) {
            const auto* body = piece->GetGameObject().GetComponent<Engine::Rigidbody>();
            ASSERT_NE(body, nullptr) << piece->GetGameObject().Name();
            // A kinematic body is not moved by gravity, which keeps the pieces in place until the
            // break. The heights compared below confirm it for the wall.
            EXPECT_TRUE(body->IsKinematic());
            EXPECT_NE(piece->GetGameObject().GetComponent<Engine::Collider>(), nullptr);
        }
    }
    std::vector<float> heights;
    for (Engine::Transform* piece : wallPieces.GetTransform().Children())
        heights.push_back(piece->Position().y);
    scene.StepSeconds(0.5, FRAME);
    for (size_t i = 0; i < heights.size(); ++i)
        EXPECT_FLOAT_EQ(wallPieces.GetTransform().Children()[i]->Position().y, heights[i]);

    // The wall's obstacle part carries the tag the runner loses on; the wall's trigger reaches in front of it.
    Engine::GameObject& wall = Place("Prefabs/Breakables/BreakableWall", Engine::Vector3(0, 0, 80));
    const auto* breakable = wall.GetComponent<Quorvel::BreakableObject>();
    EXPECT_TRUE(breakable->wallObstacle->CompareTag("Obstacle"));
    const auto* trigger = wall.GetComponent<Engine::Collider>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->IsTrigger());
    const auto* blocking = breakable->wallObstacle->GetComponent<Engine::Collider>();
    ASSERT_NE(blocking, nullptr);
    EXPECT_FALSE(blocking->IsTrigger());
    // The runner comes from lower z, so the trigger's near face has to lie more than one unit
    // before the obstacle's. With the obstacle's face at 80, the trigger must begin below 79; the
    // runner then meets the trigger before the part it would lose on.
    EXPECT_LT(trigger->Bounds().Min().z, blocking->Bounds().Min().z - 1.0f);
}

} // namespace
} // namespace PlacedTesting
