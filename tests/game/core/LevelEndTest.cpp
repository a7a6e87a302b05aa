/*
 * Checks the pieces around the end of a level: the trigger volume that raises the end event, the
 * component that bends the world, and the map sections that hide themselves. Most scenes are built
 * by hand from bare objects, so each piece is seen without a whole level around it.
 */
#include "GameCoreFixture.h"

#include "game/core/EndLevel.h"
#include "game/core/EndTrigger.h"
#include "game/core/WorldBending.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/WorldBendingController.h"

#include <gtest/gtest.h>

#include <string>

using namespace Quorvel;
using namespace GameCoreTesting;

namespace {

using LevelEndTest = GameCoreTest;

TEST_F(LevelEndTest, OnlyAColliderTaggedPlayerRaisesTheEnd)
{
    struct Case {
        const char* tag;
        int ends;
    };
    for (const Case& c : {Case{"Obstacle", 0}, Case{"Untagged", 0}, Case{"Player", 1}}) {
        SCOPED_TRACE(c.tag);
        // Removes the volume and runner of the previous case, so that only this case's pair can
        // touch.
        Engine::Application::Instance().ResetEngine();
        Engine::GameObject* end = scene.Create("End");
        auto* volume = end->AddComponent<Engine::BoxCollider>();
        // The volume reaches from -1 to 1 on each axis, so a runner at z = -10 starts well outside
        // and one at the origin is inside.
        volume->SetSize(Engine::Vector3(2.0f));
        volume->SetIsTrigger(true);
        EndTrigger* trigger = end->AddComponent<EndTrigger>();
        int ends = 0;
        Engine::Connection connection = trigger->OnEnd.Subscribe([&] { ++ends; });

        // A kinematic runner, as the character is, arriving from behind.
        Engine::GameObject* runner = scene.Create("Runner");
        runner->SetTag(c.tag);
        runner->GetTransform().SetPosition({0.0f, 0.0f, -10.0f});
        runner->AddComponent<Engine::BoxCollider>();
        runner->AddComponent<Engine::Rigidbody>()->SetIsKinematic(true);
        // The frames before the move let physics see the runner outside, so the jump to the origin
        // counts as entering.
        scene.StepFrames(3);
        runner->GetTransform().SetPosition({0.0f, 0.0f, 0.0f});
        scene.StepFrames(5);
        // The runner stays inside for several frames, yet the player's case expects exactly one
        // event: it is raised on entry, not per frame.
        EXPECT_EQ(ends, c.ends);
    }
}

TEST_F(LevelEndTest, TheBendingTakesItsControllerWithoutSearchingForServices)
{
    Engine::GameObject* hidden = scene.Create("Hidden");
    // Hidden before the component is added, so this game can be found by a search but does not run
    // its own creation step.
    hidden->SetActive(false);
    hidden->AddComponent<Game>();

    Engine::GameObject* object = scene.Create("Bending");
    auto* controller = object->AddComponent<Engine::WorldBendingController>();
    WorldBending* bending = object->AddComponent<WorldBending>();
    EXPECT_EQ(bending->controller.Get(), controller);
    EXPECT_FALSE(QVBehaviour::GAME) << "its creation step is not the base one";

    // An ordinary component does search on creation, and it finds the hidden game. That proves the
    // game could be found all along and the bending simply did not look.
    scene.Add<ComponentProbe>();
    EXPECT_EQ(QVBehaviour::GAME.Get(), hidden->GetComponent<Game>());
}

TEST_F(LevelEndTest, SectionsOfAnyMapHideWhenTheyStart)
{
    Load();
    // A section placed on its own, outside a map, behaves the same.
    Engine::GameObject* section = scene.Create("LooseSection");
    section->AddComponent<EndLevel>();
    EXPECT_TRUE(section->ActiveSelf());
    // Adding the component changes nothing yet; the section hides in its start step, during the
    // first frame.
    scene.Step();
    EXPECT_FALSE(section->ActiveSelf());
}

} // namespace
