/*
 * Checks the life of the framework's central manager: creation, the search for its sub-managers,
 * duplicates, scene changes, level events and quitting. BuildFramework creates the object tree and
 * returns the manager, or null when an earlier manager is still alive and the new one has removed
 * itself. A callback passed to it changes the tree before the manager searches it. Launch and game
 * counters are read both through the manager and from the preference store, and a relaunch is
 * played by resetting the engine, reloading the preferences and building again, in that order.
 */
#include "game/services/FrameworkFixture.h"

#include "engine/assets/Template.h"
#include "engine/scene/Scene.h"
#include "engine/platform/os/FileSystem.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace Quorvel::GameUtils;
using ServicesTesting::BuildFramework;
using ServicesTesting::ServicesTest;

namespace {

using QVManagerTest = ServicesTest;

/// Counts ordinary destructions, which shutdown must not report.
class DestroyProbe final : public BaseManager {
    QV_COMPONENT(DestroyProbe, BaseManager)
public:
    // Static because the count is read after the probe itself has been destroyed.
    static inline int destroyedNotQuitting = 0;

protected:
    void OnDestroyNotQuitting() override { ++destroyedNotQuitting; }
};

/// Records what the level hooks pass on, in place of the analytics manager.
struct LevelRecord {
    // Static because the listeners that fill these lists are lambdas without captures. The
    // contents therefore outlast a test and are cleared by LevelListenerSwap.
    static inline std::vector<int> started;
    static inline std::vector<std::pair<bool, float>> finished;
};

// Replaces both level listeners for the length of a scope. The initializer list saves the current
// pair before the body registers the recording one, and the destructor registers the saved pair
// again, also when a failed ASSERT leaves the test early.
class LevelListenerSwap {
public:
    LevelListenerSwap() : _started(QVManager::LevelStartedListener()), _finished(QVManager::LevelFinishedListener())
    {
        LevelRecord::started.clear();
        LevelRecord::finished.clear();
        QVManager::RegisterLevelListener([](QVManager&, int level) { LevelRecord::started.push_back(level); },
                                         [](QVManager&, bool complete, float score) {
                                             LevelRecord::finished.emplace_back(complete, score);
                                         });
    }
    ~LevelListenerSwap() { QVManager::RegisterLevelListener(_started, _finished); }

private:
    QVManager::LevelStartedForwarder _started;
    QVManager::LevelFinishedForwarder _finished;
};

TEST_F(QVManagerTest, CreationRegistersFindsSubManagersAndCountsTheLaunch)
{
    QVManager* manager = BuildFramework();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(QVManager::instance.Get(), manager);
    EXPECT_EQ(BaseManager::QVMANAGER.Get(), manager);
    const Engine::GameObject& root = manager->GetGameObject();
    // The lookup is repeated from the root, so a reference to a component outside this tree would
    // fail the comparison.
    EXPECT_EQ(manager->dataManager.Get(), root.GetComponentInChildren<QVDataManager>());
    EXPECT_EQ(manager->abTestingManager.Get(), root.GetComponentInChildren<ABTestingManager>());
    EXPECT_EQ(manager->soundManager.Get(), root.GetComponentInChildren<SoundManager>());
    EXPECT_EQ(manager->vibrationManager.Get(), root.GetComponentInChildren<VibrationManager>());
    EXPECT_TRUE(manager->qvConfig);

    EXPECT_EQ(Store().GetInt("QV_PLAYER_LAUNCH_COUNT", 0), 1);
    EXPECT_EQ(manager->GetPlayerLaunchCount(), 1);
    // The first launch is the one with a count of 1; after the relaunch below the count is 2 and
    // the flag is false.
    EXPECT_TRUE(manager->IsFirstTimeAppLaunched());
    EXPECT_EQ(log.Count("QVManager : Initialize !"), 1);
    EXPECT_EQ(root.GetScene(), &Engine::Scene::Persistent());

    // The next launch reads the counter back from disk.
    Engine::Application::Instance().ResetEngine();
    // The instance reference empties itself when the engine reset destroys the manager. If it
    // stayed set, the build below would count as a duplicate and return null.
    EXPECT_FALSE(QVManager::instance);
    prefs.Relaunch();
    manager = BuildFramework();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetPlayerLaunchCount(), 2);
    EXPECT_FALSE(manager->IsFirstTimeAppLaunched());
}

TEST_F(QVManagerTest, SubManagersOnInactiveChildrenAreNotFound)
{
    QVManager* manager = BuildFramework(std::make_shared<QVConfig>(), [](Engine::GameObject& root) {
        // Only the settings panel is looked for on inactive objects: the fixture's sound manager, now hidden,
        // is skipped for the active one further down.
        root.GetTransform().Children()[2]->GetGameObject().SetActive(false);
        Engine::GameObject::Create("SpareSound", &root.GetTransform())->AddComponent<SoundManager>();
    });
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(manager->soundManager);
    EXPECT_EQ(manager->soundManager->GetGameObject().Name(), "SpareSound");
}

TEST_F(QVManagerTest, SubManagerOnTheManagersOwnObjectComesFirst)
{
    QVManager* manager = BuildFramework(std::make_shared<QVConfig>(), [](Engine::GameObject& root) {
        // The tree now holds two vibration managers, this one on the root and the fixture's on a
        // child, and the test pins which of them wins.
        root.AddComponent<VibrationManager>();
    });
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(&manager->vibrationManager->GetGameObject(), &manager->GetGameObject());
}

TEST_F(QVManagerTest, ASecondManagerDestroysItsWholeObjectAtOnce)
{
    QVManager* first = BuildFramework();
    ASSERT_NE(first, nullptr);
    // Counted after the first build, so an equal number later means that the second tree left no
    // object behind, neither its root nor a child.
    const size_t livingBefore = Engine::ObjectTable::LiveCount();
    QVManager* second = BuildFramework();
    EXPECT_EQ(second, nullptr); // gone before the build returned, children included
    EXPECT_EQ(Engine::ObjectTable::LiveCount(), livingBefore);
    EXPECT_EQ(QVManager::instance.Get(), first);
    // Still 1: the duplicate is gone before it could count a launch, and the single initialize
    // line below says the same.
    EXPECT_EQ(Store().GetInt("QV_PLAYER_LAUNCH_COUNT", 0), 1);
    EXPECT_EQ(log.Count("QVManager : Initialize !"), 1);
}

TEST_F(QVManagerTest, SurvivesSceneLoadsWhileTheLevelSceneGoes)
{
    QVManager* manager = BuildFramework();
    ASSERT_NE(manager, nullptr);
    Engine::GameObject* level = scene.Create("LevelRoot");
    // A Ref turns false once its object is destroyed, which lets the test ask about the level
    // after the unload; the raw pointer could not be used for that.
    const Engine::Ref<Engine::GameObject> levelRef = level;
    Engine::Scene::Unload("Level2");
    scene.Step();
    EXPECT_FALSE(levelRef);
    ASSERT_TRUE(QVManager::instance);
    EXPECT_EQ(QVManager::instance.Get(), manager);
    EXPECT_TRUE(manager->soundManager);
    EXPECT_TRUE(manager->dataManager);

    // The next scene brings its own framework manager, which gives way to the surviving one.
    EXPECT_EQ(BuildFramework(), nullptr);
    EXPECT_EQ(QVManager::instance.Get(), manager);
}

TEST_F(QVManagerTest, LevelStartsPairWithFinishes)
{
    // Each accepted call adds one entry to the lists and each ignored call adds none. Starting
    // level 3 twice therefore leaves {3} and a game count of 1, and the start of level 4 after a
    // finish gives {3, 4} and 2.
    LevelListenerSwap swap;
    QVManager* manager = BuildFramework();
    ASSERT_NE(manager, nullptr);

    manager->OnGameFinished(true, 0.0f); // no start yet: ignored
    EXPECT_TRUE(LevelRecord::finished.empty());
    EXPECT_FALSE(manager->HasGameStarted());

    manager->OnGameStarted(3);
    manager->OnGameStarted(3); // still pending: ignored
    EXPECT_TRUE(manager->HasGameStarted());
    EXPECT_EQ(LevelRecord::started, std::vector<int>{3});
    EXPECT_EQ(Store().GetInt("QV_PLAYER_GAME_COUNT", 0), 1);

    manager->OnGameFinished(false, 0.0f);
    manager->OnGameFinished(true, 0.0f); // the start is used up
    EXPECT_FALSE(manager->HasGameStarted());
    ASSERT_EQ(LevelRecord::finished.size(), 1u);
    // False is the value of the first finish. The second passed true, so this also shows which of
    // the two calls was let through.
    EXPECT_FALSE(LevelRecord::finished[0].first);

    manager->OnGameStarted(4);
    EXPECT_EQ(LevelRecord::started, (std::vector<int>{3, 4}));
    EXPECT_EQ(Store().GetInt("QV_PLAYER_GAME_COUNT", 0), 2);
}

TEST_F(QVManagerTest, QuittingIsNotAnOrdinaryDestruction)
{
    DestroyProbe::destroyedNotQuitting = 0;
    auto& probe = scene.Add<DestroyProbe>("Probe");
    // The ordinary case comes first and raises the count to 1, which proves that the hook works
    // before the quit below is expected to leave it alone.
    Engine::Object::DestroyImmediate(&probe.GetGameObject());
    EXPECT_EQ(DestroyProbe::destroyedNotQuitting, 1);

    const Engine::Ref<DestroyProbe> atQuit = &scene.Add<DestroyProbe>("AtQuit");
    scene.Step();
    Engine::Application::Instance().Quit();
    // The object really is gone after Quit, so the unchanged count means that the hook was skipped
    // and not that the probe survived.
    EXPECT_FALSE(atQuit);
    EXPECT_EQ(DestroyProbe::destroyedNotQuitting, 1);
}

TEST_F(QVManagerTest, TheFixtureTemplateBuildsTheFrameworkWithTheShippedConfiguration)
{
    std::string text;
    // The macro is a string literal that the compiler joins with the path after it, so the fixture
    // is found whatever the working directory is.
    ASSERT_TRUE(Engine::FileSystem::ReadFile(RUNNER_TEST_FIXTURES_DIR "/services/QVManager.json", text));
    std::string error;
    std::shared_ptr<Engine::Template> framework = Engine::Template::Parse(text, "services/QVManager", error);
    ASSERT_TRUE(framework) << error;
    Engine::GameObject* root = framework->Instantiate();
    ASSERT_NE(root, nullptr);
    QVManager* manager = root->GetComponent<QVManager>();
    ASSERT_NE(manager, nullptr);
    // The template holds the configuration as a resource name without extension, and the next line
    // follows that reference to a loaded value.
    EXPECT_EQ(manager->qvConfig.Path(), "Config/QVConfig");
    EXPECT_EQ(manager->qvConfig->AndroidInterstitial, "house-interstitial");
    EXPECT_TRUE(manager->dataManager && manager->abTestingManager && manager->soundManager &&
                manager->vibrationManager);
    EXPECT_FALSE(log.Contains("Resources:"));
}

} // namespace
