#pragma once

#include "game/services/FrameworkFixture.h"

#include "game/core/DataManager.h"
#include "game/core/Game.h"
#include "game/core/Map.h"
#include "game/core/QVBehaviour.h"
#include "game/core/ResourcesManager.h"
#include "game/core/Score.h"
#include "game/services/ABTestingManager.h"
#include "game/services/QVConfig.h"
#include "game/services/QVManager.h"
#include "game/ui/AMenu.h"

#include "engine/assets/Resources.h"
#include "engine/assets/SceneLoader.h"
#include "engine/assets/Template.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

// Scenes for the game's core: the framework, a level scene file from tests/fixtures/game and probes that
// write what happens, in order, into one journal.
namespace GameCoreTesting {

std::vector<std::string>& Journal();

/// A screen that journals "label.Display" and "label.Hide".
class MenuProbe : public Quorvel::AMenu {
    QV_COMPONENT(MenuProbe, Quorvel::AMenu)
public:
    std::string label;
    void Display() override;
    void Hide() override;
    static void Describe(Engine::TypeDescription<MenuProbe>& d);
};

/// The home screen: also journals "home.Init", which the game reaches by name.
class HomeMenuProbe : public MenuProbe {
    QV_COMPONENT(HomeMenuProbe, MenuProbe)
public:
    void Init();
    static void Describe(Engine::TypeDescription<HomeMenuProbe>& d);
};

/// The shop entry of the fixture characters, read by the catalogue the way the skin shop's entry is.
class SkinEntryProbe : public Engine::Behaviour {
    QV_COMPONENT(SkinEntryProbe, Engine::Behaviour)
public:
    std::string label;
    int cost = 0;
    static void Describe(Engine::TypeDescription<SkinEntryProbe>& d);
};

/// A plain game component: counts ordinary destructions and exposes the creation-time service search.
class ComponentProbe : public Quorvel::QVBehaviour {
    QV_COMPONENT(ComponentProbe, Quorvel::QVBehaviour)
public:
    static inline int destroyedNotQuitting = 0;

protected:
    void OnDestroyNotQuitting() override { ++destroyedNotQuitting; }
};

/// What the framework was told about level starts and finishes.
struct LevelReports {
    static inline std::vector<int> started;
    static inline std::vector<std::pair<bool, float>> finished;
};

/// The fixture resource folder, the probe character entry and recorded level reports, on top of the
/// framework fixture (sandboxed preferences, recording audio, a fresh engine).
class GameCoreTest : public ServicesTesting::ServicesTest {
protected:
    GameCoreTest();
    ~GameCoreTest() override;

    /// Puts the installation into the group of an A/B test before the framework draws one.
    void JoinSample(const std::string& test);
    /// Builds the framework, then loads a scene of tests/fixtures/game.
    void Load(const std::string& scene = "Scenes/Level");
    /// Starts the loaded level: the first frame runs the start steps, the game's last (None to Home).
    void Start() { scene.Step(); }

    Quorvel::Game& TheGame() { return *Quorvel::QVBehaviour::GAME; }
    Quorvel::DataManager& Data() { return *Quorvel::QVBehaviour::DATAMANAGER; }
    Quorvel::ResourcesManager& Catalogue() { return *Quorvel::QVBehaviour::RESOURCESMANAGER; }
    Quorvel::Score& Counter() { return *Quorvel::Score::Instance(); }
    /// The root name of the placed map instance ("" when none is placed).
    std::string PlacedMap() { return TheGame().map ? TheGame().map->GetGameObject().Name() : ""; }
    bool Visible(const std::string& menuObject);

private:
    Quorvel::ResourcesManager::CharacterEntryType _previousEntry;
    Quorvel::GameUtils::QVManager::LevelStartedForwarder _previousStarted;
    Quorvel::GameUtils::QVManager::LevelFinishedForwarder _previousFinished;
};

} // namespace GameCoreTesting
