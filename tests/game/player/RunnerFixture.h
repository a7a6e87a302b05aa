#pragma once

#include "game/services/FrameworkFixture.h"

#include "game/core/Game.h"
#include "game/core/ResourcesManager.h"
#include "game/player/Cam.h"
#include "game/player/Character.h"
#include "game/player/LevelChest.h"
#include "game/player/Player.h"
#include "game/powers/Power.h"
#include "game/ui/AMenu.h"

#include "engine/scene/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/base/Math.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The runner tests play the scene tests/fixtures/game/player/Scenes/Run: a straight track with a gap, the
// test runner (Skins/Skin0) with probe powers, the camera rig and probe menus.
namespace RunnerTesting {

/// The character template's shop entry, as the catalogue reads it.
class RunnerSkinEntry : public Engine::Behaviour {
    QV_COMPONENT(RunnerSkinEntry, Engine::Behaviour)
public:
    std::string label;
    int cost = 0;
    static void Describe(Engine::TypeDescription<RunnerSkinEntry>& d);
};

/// A screen that only shows and hides; the home screen's Init is reached by name.
class RunnerMenu : public Quorvel::AMenu {
    QV_COMPONENT(RunnerMenu, Quorvel::AMenu)
public:
    void Init() {}
    static void Describe(Engine::TypeDescription<RunnerMenu>& d);
};

/// A power with only the base steps, writing down what happens to it and the game state at each step.
class RunnerProbePower : public Quorvel::Power {
    QV_COMPONENT(RunnerProbePower, Quorvel::Power)
public:
    void Use() override;
    void Clear() override;
    /// The pulses the animation events send to the kangaroo, bear and rhino.
    void Accelerate() { journal.push_back("Accelerate"); }
    void SlowDown() { journal.push_back("SlowDown"); }
    void RhinoStomp() { journal.push_back("RhinoStomp"); }
    /// The shared steps animals build on, reachable from the tests.
    Engine::GameObject* Spawn(const Engine::TemplateRef& effect) const { return SpawnEffect(effect); }
    Engine::Tween Jump(const Engine::Vector3& offset, float height, float duration, std::function<void()> done) const
    {
        return JumpCharacter(offset, height, duration, std::move(done));
    }


    /// "Use@Playing", "Clear@Playing", ... in order.
    std::vector<std::string> journal;

    static void Describe(Engine::TypeDescription<RunnerProbePower>& d);
};

/// A chest: opening it is written down; the level is won later, by the test.
class RunnerChest : public Quorvel::QVBehaviour {
    QV_COMPONENT(RunnerChest, Quorvel::QVBehaviour)
public:
    void Open() { ++opened; }
    int opened = 0;
};

std::string StateName(Quorvel::Game::States state);

/// The framework (with the shipped sound effects), then the runner's level scene from the fixture folder.
class RunnerTest : public ServicesTesting::ServicesTest {
protected:
    static constexpr double FRAME = 1.0 / 60.0;
    static constexpr const char* FIXTURES = RUNNER_TEST_FIXTURES_DIR "/game/player";

    RunnerTest();
    ~RunnerTest() override;

    /// Loads the scene and runs its first frame: every start step, the game's last (None to Home, which
    /// builds the first character).
    void Load(const std::string& scenePath = "Scenes/Run");
    void Play() { TheGame().SetState(Quorvel::Game::States::Playing); }

    /// One finger drag of `dx` pixels to the right, reported in one frame, then released in the next.
    void Drag(float dx);

    Quorvel::Game& TheGame() { return *Quorvel::QVBehaviour::GAME; }
    Quorvel::Player& ThePlayer() { return *Quorvel::QVBehaviour::PLAYER; }
    Quorvel::Cam& Rig() { return *Quorvel::QVBehaviour::CAM; }
    Quorvel::Character& Runner() { return *ThePlayer().GetCurrentCharacter(); }
    Engine::Transform& Pivot() { return *ThePlayer().SidePivot(); }
    Engine::Transform& CameraTransform() { return Rig().qvCamera->GetTransform(); }
    /// The probe power of a kind on the current character.
    RunnerProbePower& PowerOf(Quorvel::PowerType kind);
    /// An object of the placed map by name.
    Engine::GameObject& MapObject(const std::string& name);
    /// A trigger box tagged `tag` across the track at `z`, as a child of the placed map.
    Engine::GameObject& PlaceTrigger(const std::string& tag, float z);
    /// The names of the effects played so far.
    std::vector<std::string> Effects() { return Audio().ClipNames(); }

    /// The fixture's animation controller for a runner.
    static void GiveController(Quorvel::Character& character);

private:
    Engine::Connection _controllers;
    Quorvel::ResourcesManager::CharacterEntryType _previousEntry;
    Quorvel::LevelChest::Binding _previousChest;
};

} // namespace RunnerTesting
