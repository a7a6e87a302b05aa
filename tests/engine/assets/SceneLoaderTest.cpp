/*
 * Tests replacing the active scene with one read from content. Probes log their lifecycle steps in
 * StepProbe's shared list, and the tests compare that list, the names of the root objects and the
 * references after a load. The list is cleared just before the action under test, so it holds only
 * the steps which that action caused.
 */
#include "AssetProbes.h"

#include "engine/assets/SceneLoader.h"
#include "engine/base/Log.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Engine;
using namespace AssetTest;

namespace {

using Steps = std::vector<std::string>;

// The label is set while the object is inactive, so the steps run by the activation are logged
// under it and not under the default "probe".
StepProbe* AddProbe(GameObject* object, const std::string& label)
{
    object->SetActive(false);
    auto* probe = object->AddComponent<StepProbe>();
    probe->label = label;
    object->SetActive(true);
    return probe;
}

std::vector<std::string> RootNames(const Scene& scene)
{
    std::vector<std::string> names;
    for (GameObject* root : scene.GetRootGameObjects())
        names.push_back(root->Name());
    return names;
}

class SceneLoaderTest : public AssetFixture {};

TEST_F(SceneLoaderTest, LoadingKeepsSurvivorsAndCreatesEveryObjectBeforeAnyStart)
{
    GameObject* survivor = scene.Create("Survivor");
    AddProbe(survivor, "survivor");
    Scene::DontDestroyOnLoad(survivor);
    // Held through a Ref, which can be asked after the load whether the object still exists; a
    // plain pointer could not tell.
    const Ref<GameObject> doomed = scene.Create("Doomed");
    AddProbe(doomed.Get(), "doomed");
    // Lets the start steps of both probes happen now, so they cannot mix with the steps of the
    // load.
    scene.Step();
    StepProbe::Steps().clear();

    std::string error;
    ASSERT_TRUE(SceneLoader::LoadSceneChecked("Scenes/Main", error)) << error;
    EXPECT_TRUE(survivor->IsAlive());
    EXPECT_FALSE(doomed.IsSet());
    EXPECT_EQ(Scene::Active().Name(), "Level");
    // The survivor is alive but is not among the roots of the loaded scene.
    EXPECT_EQ(RootNames(Scene::Active()), (std::vector<std::string>{"Game", "Player", "Board"}));

    // The old scene goes first; then creation and enable steps of the whole scene, in scene order; no start yet.
    EXPECT_EQ(StepProbe::Steps(),
              (Steps{"doomed.disable", "doomed.destroy", "game.create", "game.enable", "pivot.create", "pivot.enable",
                     "piece.create", "piece.enable", "body.create", "body.enable", "head.create", "head.enable",
                     "off.create"}));

    // References cross roots, also to objects that come later in the file.
    GameObject* game = GameObject::Find("Game");
    ASSERT_NE(game, nullptr);
    StepProbe* gameProbe = game->GetComponent<StepProbe>();
    Transform* pivot = Scene::Active().GetRootGameObjects()[1]->GetTransform().Find("Pivot");
    Transform* piece = Scene::Active().GetRootGameObjects()[2]->GetTransform().Find("Piece");
    ASSERT_TRUE(pivot && piece);
    // Both flags were taken inside the creation step. They show that references were resolved
    // before it ran, even though pivot and piece get their own creation steps after game.
    EXPECT_TRUE(gameProbe->targetSetAtCreate);
    EXPECT_TRUE(gameProbe->peerSetAtCreate);
    EXPECT_EQ(gameProbe->target.Get(), &pivot->GetGameObject());
    EXPECT_EQ(gameProbe->peer.Get(), piece->GetGameObject().GetComponent<StepProbe>());
    EXPECT_EQ(pivot->GetGameObject().GetComponent<StepProbe>()->peer.Get(), gameProbe);

    StepProbe::Steps().clear();
    scene.Step();
    EXPECT_EQ(StepProbe::Steps(), (Steps{"game.start", "pivot.start", "piece.start", "body.start", "head.start"}));

    // A second load replaces this scene, and the survivor still stays.
    ASSERT_TRUE(SceneLoader::LoadScene("Scenes/Small"));
    EXPECT_EQ(Scene::Active().Name(), "Small");
    EXPECT_EQ(RootNames(Scene::Active()), (std::vector<std::string>{"Lonely"}));
    EXPECT_EQ(GameObject::Find("Game"), nullptr);
    EXPECT_TRUE(survivor->IsAlive());
}

TEST_F(SceneLoaderTest, ADamagedOrMissingSceneChangesNothing)
{
    ASSERT_TRUE(SceneLoader::LoadScene("Scenes/Small"));
    StepProbe::Steps().clear();
    // A damaged scene, a path with no file, and a path that loads as a template but not as a
    // scene.
    for (const char* path : {"Bad/SceneDamaged", "Scenes/Nope", "Prefabs/Piece"}) {
        SCOPED_TRACE(path);
        LogCapture log;
        EXPECT_FALSE(SceneLoader::LoadScene(path));
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
        EXPECT_NE(log.Lines()[0].text.find(path), std::string::npos) << log.Lines()[0].text;
        EXPECT_EQ(Scene::Active().Name(), "Small");
        EXPECT_EQ(RootNames(Scene::Active()), (std::vector<std::string>{"Lonely"}));
    }
    // Still empty after the three failed loads, so none of them ran a lifecycle step of a probe,
    // not even for part of the damaged scene.
    EXPECT_TRUE(StepProbe::Steps().empty());
}

} // namespace
