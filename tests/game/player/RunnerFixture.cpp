/*
 * Builds the world the runner tests play in and the probe components that record what happens
 * there. The constructor swaps global bindings and the screen size, Load brings up the framework,
 * then the fixture scene, and runs one frame, and the destructor puts the bindings and the
 * resource folder back. The order inside Load matters, because the framework and the scene read
 * from different resource folders. The other helpers work on the loaded scene and need a
 * successful Load first.
 */
#include "RunnerFixture.h"

#include "game/core/Map.h"
#include "game/core/ResourcesManager.h"

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/assets/Resources.h"
#include "engine/assets/SceneLoader.h"
#include "engine/assets/TypeDescription.h"
#include "engine/base/Screen.h"
#include "engine/input/GestureSystem.h"
#include "engine/physics/BoxCollider.h"

namespace RunnerTesting {

using namespace Quorvel;

QV_REGISTER_COMPONENT(RunnerSkinEntry)
QV_REGISTER_COMPONENT(RunnerMenu)
QV_REGISTER_COMPONENT(RunnerProbePower)
QV_REGISTER_COMPONENT(RunnerChest)

void RunnerSkinEntry::Describe(Engine::TypeDescription<RunnerSkinEntry>& d)
{
    d.Field("label", &RunnerSkinEntry::label).Field("cost", &RunnerSkinEntry::cost);
}

void RunnerMenu::Describe(Engine::TypeDescription<RunnerMenu>& d)
{
    d.Method("Init", &RunnerMenu::Init);
}

void RunnerProbePower::Describe(Engine::TypeDescription<RunnerProbePower>& d)
{
    // Callers reach these methods by the given strings, so renaming a method must not change its
    // string.
    d.Method("Accelerate", &RunnerProbePower::Accelerate)
        .Method("SlowDown", &RunnerProbePower::SlowDown)
        .Method("RhinoStomp", &RunnerProbePower::RhinoStomp);
}

void RunnerProbePower::Use()
{
    // Written before the base step, so the entry holds the state in which the call arrived.
    journal.push_back("Use@" + StateName(GAME->GetState()));
    Power::Use();
}

void RunnerProbePower::Clear()
{
    // Logged even when the power is not in use, which lets tests see a late scheduled end that
    // changes nothing.
    journal.push_back("Clear@" + StateName(GAME->GetState()));
    Power::Clear();
}

std::string StateName(Game::States state)
{
    switch (state) {
    case Game::States::None: return "None";
    case Game::States::Home: return "Home";
    case Game::States::Playing: return "Playing";
    case Game::States::Lose: return "Lose";
    case Game::States::Win: return "Win";
    }
    // Reached just for a value outside the listed states.
    return "?";
}

// The initialisers save both global bindings before the body replaces them.
RunnerTest::RunnerTest()
    : _previousEntry(ResourcesManager::RegisteredCharacterEntry()), _previousChest(LevelChest::Registered())
{
    ResourcesManager::RegisterCharacterEntry(ResourcesManager::EntryTypeOf<RunnerSkinEntry>("RunnerSkinEntry"));
    // With an empty binding there is no chest to find, so an end leads straight to Win unless a
    // test registers one.
    LevelChest::Register({});
    // Drag distances depend on the height; with 2688 a pixel is worth 0.003 units, and the tests
    // count on that.
    Engine::Screen::SetSize(1242, 2688);
}

RunnerTest::~RunnerTest()
{
    LevelChest::Register(_previousChest);
    ResourcesManager::RegisterCharacterEntry(_previousEntry);
    // This body runs before the base class is torn down, so that and later tests find the shipped
    // resources again.
    Engine::Resources::SetRoot(RUNNER_RESOURCES_DIR);
}

// A failed ASSERT leaves only this function and not the calling test, which then goes on without a
// usable scene.
void RunnerTest::Load(const std::string& scenePath)
{
    // The framework's sound library loads the shipped effects before the fixtures take the resource folder;
    // the framework outlives scene loads, so a second Load keeps it.
    if (!GameUtils::QVManager::instance) {
        ASSERT_NE(ServicesTesting::BuildFramework(), nullptr);
    }
    Engine::Resources::SetRoot(FIXTURES);
    std::string error;
    ASSERT_TRUE(Engine::SceneLoader::LoadSceneChecked(scenePath, error)) << error;
    // Drops sounds from loading, so Effects() starts with what the test itself causes.
    Audio().Clear();
    scene.Step(FRAME);
    ASSERT_TRUE(QVBehaviour::PLAYER && QVBehaviour::CAM && QVBehaviour::GAME);
    ASSERT_NE(ThePlayer().GetCurrentCharacter(), nullptr);
    ASSERT_EQ(TheGame().GetState(), Game::States::Home);
    // Animation controllers load from the shipped resources only: the fixture's runner gets its own here,
    // and every later character right after the player has built it.
    GiveController(Runner());
    // Kept in a member so that it lasts as long as the test; a second Load assigns a new
    // subscription for the new game object. The null check covers a reset that builds no
    // character.
    _controllers = TheGame().OnReset.Subscribe([this] {
        if (Character* character = ThePlayer().GetCurrentCharacter())
            GiveController(*character);
    });
}

void RunnerTest::GiveController(Character& character)
{
    character.GetComponent<Engine::Animator>()->SetController(
        Engine::AnimatorController::Load("Animations/Runner", FIXTURES));
}

void RunnerTest::Drag(float dx)
{
    Engine::GestureSystem& gestures = Engine::GestureSystem::Instance();
    const Engine::Vector2 start(600.0f, 1500.0f);
    gestures.PointerDown(1, start);
    // Press and move both come before the step, so one frame sees the whole distance. The release
    // happens at the same point and adds none.
    gestures.PointerMove(1, start + Engine::Vector2(dx, 0.0f));
    scene.Step(FRAME);
    gestures.PointerUp(1, start + Engine::Vector2(dx, 0.0f));
    scene.Step(FRAME);
}

RunnerProbePower& RunnerTest::PowerOf(PowerType kind)
{
    // Skips empty entries. The cast to the probe type holds because the fixture's skins carry
    // probe powers.
    for (const Engine::Ref<Power>& power : Runner().powers)
        if (power && power->_PowerType() == kind)
            return static_cast<RunnerProbePower&>(*power);
    ADD_FAILURE() << "no power of kind " << static_cast<int>(kind);
    // A reference has to be returned even after the failure, so the first power is used; this
    // needs a list that is not empty.
    return static_cast<RunnerProbePower&>(*Runner().powers.front());
}

Engine::GameObject& RunnerTest::MapObject(const std::string& name)
{
    Engine::Transform* found = TheGame().map->GetTransform().Find(name);
    EXPECT_NE(found, nullptr) << name;
    return found->GetGameObject();
}

Engine::GameObject& RunnerTest::PlaceTrigger(const std::string& tag, float z)
{
    // The tag doubles as the object's name, and as a child of the map it belongs to the level.
    Engine::GameObject* object = Engine::GameObject::Create(tag, &TheGame().map->GetTransform());
    object->SetTag(tag);
    object->GetTransform().SetPosition(Engine::Vector3(0.0f, 0.5f, z));
    auto* box = object->AddComponent<Engine::BoxCollider>();
    // Centred at height 0.5 and 1 high, the box stands on the track from 0 to 1. It reaches 2
    // units to each side, beyond the pivot's limit of 1.25, so steering cannot avoid it, and for z
    // = 2 it spans 1.75 to 2.25.
    box->SetSize(Engine::Vector3(4.0f, 1.0f, 0.5f));
    box->SetIsTrigger(true);
    return *object;
}

} // namespace RunnerTesting
