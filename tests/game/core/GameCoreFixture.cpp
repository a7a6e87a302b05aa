/*
 * Implements the shared fixture: probe components that write their calls into one journal, and a
 * constructor and destructor that swap global registrations for the length of a test. The
 * constructor saves the current character entry and level listeners, installs its own and empties
 * the static records; the destructor puts the saved ones back. JoinSample has to run before Load,
 * because Load builds the framework, which draws a group itself.
 */
#include "GameCoreFixture.h"

#include "engine/assets/TypeDescription.h"

namespace GameCoreTesting {

QV_REGISTER_COMPONENT(MenuProbe)
QV_REGISTER_COMPONENT(HomeMenuProbe)
QV_REGISTER_COMPONENT(SkinEntryProbe)
QV_REGISTER_COMPONENT(ComponentProbe)

std::vector<std::string>& Journal()
{
    // Created at the first call and shared by all tests of the process, which is why the fixture's
    // constructor clears it.
    static std::vector<std::string> journal;
    return journal;
}

void MenuProbe::Display()
{
    // Written before the base call, so the entry stands ahead of anything the base class sets off.
    Journal().push_back(label + ".Display");
    AMenu::Display();
}

void MenuProbe::Hide()
{
    Journal().push_back(label + ".Hide");
    AMenu::Hide();
}

void MenuProbe::Describe(Engine::TypeDescription<MenuProbe>& d)
{
    d.Field("label", &MenuProbe::label);
}

void HomeMenuProbe::Init()
{
    Journal().push_back(label + ".Init");
}

void HomeMenuProbe::Describe(Engine::TypeDescription<HomeMenuProbe>& d)
{
    d.Method("Init", &HomeMenuProbe::Init);
}

void SkinEntryProbe::Describe(Engine::TypeDescription<SkinEntryProbe>& d)
{
    d.Field("label", &SkinEntryProbe::label).Field("cost", &SkinEntryProbe::cost);
}

GameCoreTest::GameCoreTest()
    : _previousEntry(Quorvel::ResourcesManager::RegisteredCharacterEntry()),
      _previousStarted(Quorvel::GameUtils::QVManager::LevelStartedListener()),
      _previousFinished(Quorvel::GameUtils::QVManager::LevelFinishedListener())
{
    Engine::Resources::SetRoot(RUNNER_TEST_FIXTURES_DIR "/game");
    Quorvel::ResourcesManager::RegisterCharacterEntry(
        Quorvel::ResourcesManager::EntryTypeOf<SkinEntryProbe>("SkinEntryProbe"));
    Journal().clear();
    LevelReports::started.clear();
    LevelReports::finished.clear();
    ComponentProbe::destroyedNotQuitting = 0;
    // The listeners capture nothing and write to static records, so they hold no reference to a
    // fixture object.
    Quorvel::GameUtils::QVManager::RegisterLevelListener(
        [](Quorvel::GameUtils::QVManager&, int level) {
            LevelReports::started.push_back(level);
            Journal().push_back("started(" + std::to_string(level) + ")");
        },
        [](Quorvel::GameUtils::QVManager&, bool complete, float score) {
            LevelReports::finished.emplace_back(complete, score);
            Journal().push_back(std::string("finished(") + (complete ? "win" : "loss") + ")");
        });
}

GameCoreTest::~GameCoreTest()
{
    Quorvel::GameUtils::QVManager::RegisterLevelListener(_previousStarted, _previousFinished);
    Quorvel::ResourcesManager::RegisterCharacterEntry(_previousEntry);
    Engine::Resources::SetRoot(RUNNER_RESOURCES_DIR);
}

void GameCoreTest::JoinSample(const std::string& test)
{
    const Quorvel::GameUtils::QVConfig config;
    Store().SetString(Quorvel::GameUtils::ABTestingManager::PLAYER_SAMPLE,
                      Quorvel::GameUtils::ABTestingManager::GroupName(config.ABVersion, test));
}

void GameCoreTest::Load(const std::string& sceneFile)
{
    // ASSERT macros leave only this function, so a calling test carries on after a failed load.
    ASSERT_NE(ServicesTesting::BuildFramework(), nullptr);
    std::string error;
    ASSERT_TRUE(Engine::SceneLoader::LoadSceneChecked(sceneFile, error)) << error;
}

bool GameCoreTest::Visible(const std::string& menuObject)
{
    // Walks the roots by name and reports the object's own active flag, not that of its parents. A
    // name that is not found reads as hidden.
    Engine::GameObject* object = nullptr;
    for (Engine::GameObject* root : Engine::Scene::Active().GetRootGameObjects())
        if (root->Name() == "Menus")
            for (Engine::Transform* child : root->GetTransform().Children())
                if (child->GetGameObject().Name() == menuObject)
                    object = &child->GetGameObject();
    return object && object->ActiveSelf();
}

} // namespace GameCoreTesting
