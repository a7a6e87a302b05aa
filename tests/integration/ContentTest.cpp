// The shipped content, checked as a whole: the main scene, every map, runner and prefab loads and builds without a
// single error line, and each piece keeps the promises the game's code relies on (tags, layers, triggers, the
// animation parameters the runner sets and the events its clips call).
#include "game/services/FrameworkFixture.h"

#include "game/core/Game.h"
#include "game/core/Map.h"
#include "game/core/ResourcesManager.h"
#include "game/core/Score.h"
#include "game/core/Timer.h"
#include "game/core/WorldBending.h"
#include "game/player/AnimationPlayer.h"
#include "game/player/Cam.h"
#include "game/player/Character.h"
#include "game/player/Player.h"
#include "game/services/AdsManager.h"
#include "game/services/NoInternetManager.h"
#include "game/services/QVManager.h"
#include "game/services/SettingManager.h"
#include "game/services/SoundManager.h"
#include "game/ui/MenuGame.h"
#include "game/ui/MenuHome.h"
#include "game/ui/MenuLose.h"
#include "game/ui/MenuWin.h"

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/assets/Resources.h"
#include "engine/assets/SceneLoader.h"
#include "engine/assets/Template.h"
#include "engine/base/TypeInfo.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Rigidbody.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace Quorvel;

/// Every collider of a built object, the object itself included.
std::vector<Engine::Collider*> CollidersOf(const Engine::GameObject& root)
{
    return root.GetComponentsInChildren<Engine::Collider>(true);
}

// The scene and log used by the tests come from the base fixture. The tests end by requiring the
// collected error text to be empty, so an error logged while loading or building content fails a
// test even when its explicit checks hold.
class ContentTest : public ServicesTesting::ServicesTest {
protected:
    /// A template, loaded with the problem reported as the failure.
    std::shared_ptr<Engine::Template> LoadTemplate(const std::string& path)
    {
        // Filled by the checked load and printed with the expectation, so a failing path shows its
        // reason rather than just a null pointer.
        std::string error;
        std::shared_ptr<Engine::Template> loaded = Engine::Resources::LoadChecked<Engine::Template>(path, error);
        // EXPECT is needed here because the fatal ASSERT macros only work in functions returning
        // void. The function can therefore still return null, and callers must check the result
        // before using it.
        EXPECT_TRUE(loaded) << error;
        return loaded;
    }
};

TEST_F(ContentTest, TheMainSceneBuildsTheWholeGame)
{
    // The runner must have subscribed to the reset before the game's first return home builds the level.
    static_assert(Player::EXECUTION_ORDER < Game::EXECUTION_ORDER);
    std::string error;
    ASSERT_TRUE(Engine::SceneLoader::LoadSceneChecked("Scenes/Main", error)) << error;
    // The checks below describe the scene after this step, not merely after loading: the home
    // state, the placed map and the built runner are all read once it has run.
    scene.Step();

    // These pointers are a fatal check because the rest of the test dereferences several of them;
    // carrying on with a null one would crash the test program instead of reporting a failure.
    ASSERT_TRUE(QVBehaviour::GAME && QVBehaviour::DATAMANAGER && QVBehaviour::RESOURCESMANAGER &&
                QVBehaviour::PLAYER && QVBehaviour::CAM && QVBehaviour::QVMANAGER);
    Game& game = *QVBehaviour::GAME;
    EXPECT_EQ(game.GetState(), Game::States::Home);
    EXPECT_TRUE(game.map) << "the first map is placed";
    EXPECT_NE(QVBehaviour::PLAYER->GetCurrentCharacter(), nullptr) << "the first runner is built";
    EXPECT_TRUE(game.bending && game.bending->controller);
    // A dynamic_cast gives null both for an unset field and for a menu of another type, so each of
    // these four lines checks that the slot is filled and that it holds the right kind of menu.
    EXPECT_NE(dynamic_cast<MenuHome*>(game.menuHome.Get()), nullptr);
    EXPECT_NE(dynamic_cast<MenuGame*>(game.menuGame.Get()), nullptr);
    EXPECT_NE(dynamic_cast<MenuWin*>(game.menuWin.Get()), nullptr);
    EXPECT_NE(dynamic_cast<MenuLose*>(game.menuLose.Get()), nullptr);
    EXPECT_NE(Score::Instance(), nullptr);
    ASSERT_NE(Timer::Instance(), nullptr);
    Cam& rig = *QVBehaviour::CAM;
    EXPECT_TRUE(rig.qvCamera && rig.speedEffect && rig.normalPos && rig.nearPos && rig.farPos);
    EXPECT_FALSE(rig.speedEffect->ActiveSelf()) << "the speed lines wait for a fast power";

    GameUtils::QVManager& framework = *QVBehaviour::QVMANAGER;
    EXPECT_TRUE(framework.dataManager && framework.abTestingManager && framework.adsManager &&
                framework.analyticsManager && framework.soundManager && framework.vibrationManager &&
                framework.settingManager && framework.noInternetManager && framework.rateManager &&
                framework.gdprManager && framework.i18nManager && framework.requestManager);

    // The catalogue counts every authored map of the unbroken run Map0 to Map<N-1>; a map numbered past a gap
    // (one still to come before it) is not counted yet.
    const std::vector<std::string> maps = Engine::Resources::List<Engine::Template>("Maps");
    // Counts upwards from Map0 by exact name, so the order of the listing does not matter. With
    // Map0, Map1 and Map3 present, the search for Map2 fails and run stays at 2.
    int run = 0;
    while (std::find(maps.begin(), maps.end(), "Maps/Map" + std::to_string(run)) != maps.end())
        ++run;
    EXPECT_EQ(run, QVBehaviour::RESOURCESMANAGER->NumberMaps());
    // At least ten means Map0 to Map9 must exist without a gap.
    EXPECT_GE(run, 10);
    EXPECT_EQ(log.TextOf(Engine::LogLevel::Error), "");
}

TEST_F(ContentTest, EveryRunnerMeetsTheCharacterContract)
{
    const std::vector<std::string> skins = Engine::Resources::List<Engine::Template>("Skins");
    // An empty listing would skip the loop below and let the test pass without checking a single
    // runner.
    ASSERT_FALSE(skins.empty());
    // The receiver type is looked up by name once, and its method table is then used to resolve
    // the function names stored in the clips of every skin.
    const Engine::TypeInfo* receiver = Engine::TypeRegistry::Find("AnimationPlayer");
    ASSERT_NE(receiver, nullptr);
    for (const std::string& path : skins) {
        SCOPED_TRACE(path);
        std::shared_ptr<Engine::Template> skin = LoadTemplate(path);
        // The loader has already recorded the reason for a failure; this stops the test before the
        // null template is used.
        ASSERT_TRUE(skin);
        Engine::GameObject* runner = skin->Instantiate();
        ASSERT_NE(runner, nullptr);
        const Character* character = runner->GetComponent<Character>();
        ASSERT_NE(character, nullptr);
        EXPECT_TRUE(character->HasValidPowers());
        EXPECT_GT(character->speed, 0.0f);
        // The mask holds one bit per layer, so zero would match no layer at all.
        EXPECT_NE(character->mask.value, 0u) << "some layer must count as ground";
        EXPECT_NE(runner->GetComponent<AnimationPlayer>(), nullptr);

        // The body that meets pickups, obstacles and the finish: a trigger on an object tagged "Player", moved
        // by a kinematic body so that contacts with the static track are reported.
        const Engine::Rigidbody* body = runner->GetComponent<Engine::Rigidbody>();
        ASSERT_NE(body, nullptr);
        EXPECT_TRUE(body->IsKinematic());
        // One matching collider anywhere in the runner's hierarchy is enough, but the trigger flag
        // and the tag must belong to that same collider's object.
        bool playerTrigger = false;
        for (const Engine::Collider* collider : CollidersOf(*runner))
            playerTrigger |= collider->IsTrigger() && collider->GetGameObject().CompareTag("Player");
        EXPECT_TRUE(playerTrigger);

        const Engine::Animator* animator = runner->GetComponent<Engine::Animator>();
        ASSERT_NE(animator, nullptr);
        // The controller must be present before the next line takes a reference to it.
        ASSERT_TRUE(animator->Controller()) << "the controller " << animator->ControllerPath() << " loads";
        const Engine::AnimatorController& controller = *animator->Controller();
        struct Parameter {
            const char* name;
            Engine::AnimatorParameterType type;
        };
        // A parameter passes only if both name and type match, so a "Run" declared as a Trigger
        // still fails.
        for (const Parameter& p : {Parameter{"Run", Engine::AnimatorParameterType::Bool},
                                   Parameter{"Win", Engine::AnimatorParameterType::Trigger},
                                   Parameter{"Lose", Engine::AnimatorParameterType::Trigger},
                                   Parameter{"Normal", Engine::AnimatorParameterType::Trigger}}) {
            const int index = controller.FindParameter(p.name);
            // The index must be known to be non-negative before the cast below, since a negative
            // value turned into size_t becomes a huge index.
            ASSERT_GE(index, 0) << p.name;
            EXPECT_EQ(controller.Parameters()[static_cast<size_t>(index)].type, p.type) << p.name;
        }
        // Every event calls a method of the runner's event receiver, and every track moves a part that exists.
        std::set<std::string> events;
        // Events are gathered over all states, so the required ones checked afterwards may be
        // fired by any clip of the controller. States without a clip add nothing.
        for (const Engine::AnimatorState& state : controller.States()) {
            if (!state.clip)
                continue;
            for (const Engine::AnimationEvent& event : state.clip->Events()) {
                events.insert(event.function);
                EXPECT_NE(receiver->FindMethod(event.function), nullptr) << state.name << ": " << event.function;
            }
            // Track paths are looked up from the runner's own transform; an empty path is accepted
            // without a lookup.
            for (const Engine::PropertyTrack& track : state.clip->Tracks())
                EXPECT_TRUE(track.path.empty() || runner->GetTransform().Find(track.path))
                    << state.name << ": " << track.path;
        }
        for (const char* needed : {"FootStep", "Jump", "JumpRam"})
            EXPECT_TRUE(events.count(needed)) << "no clip fires " << needed;
        const int run = controller.FindState("Run");
        ASSERT_GE(run, 0);
        const auto& runClip = controller.States()[static_cast<size_t>(run)].clip;
        ASSERT_TRUE(runClip);
        EXPECT_TRUE(runClip->looping);
        // The set of events cannot answer this because it drops duplicates, so the run clip's own
        // event list is counted, and exactly two footsteps are required.
        EXPECT_EQ(std::count_if(runClip->Events().begin(), runClip->Events().end(),
                                [](const Engine::AnimationEvent& e) { return e.function == "FootStep"; }),
                  2)
            << "a footstep for each foot";
    }
    EXPECT_EQ(log.TextOf(Engine::LogLevel::Error), "");
}

TEST_F(ContentTest, EveryMapHasGroundObstaclesAndAFinish)
{
    // Skin0 sets the standard for every map: its mask decides what is ground and its speed turns
    // distances into seconds.
    std::shared_ptr<Engine::Template> skin = LoadTemplate("Skins/Skin0");
    ASSERT_TRUE(skin);
    // The character is read from the template without building a runner. The result is a raw
    // pointer, used until the end of the loop, so skin has to stay in scope as long.
    const Character* runner = skin->Peek<Character>();
    ASSERT_NE(runner, nullptr);
    const uint32_t ground = runner->mask;
    // Distances are measured from z = 0. At a speed of 10, for example, the first obstacle may not
    // begin before z = 20.
    const float firstAllowed = 2.0f * runner->speed; // nothing within two seconds of the start

    const std::vector<std::string> maps = Engine::Resources::List<Engine::Template>("Maps");
    ASSERT_FALSE(maps.empty());
    for (const std::string& path : maps) {
        SCOPED_TRACE(path);
        std::shared_ptr<Engine::Template> map = LoadTemplate(path);
        ASSERT_TRUE(map);
        Engine::GameObject* built = map->Instantiate();
        ASSERT_NE(built, nullptr);
        const Map* component = built->GetComponent<Map>();
        ASSERT_NE(component, nullptr);
        ASSERT_TRUE(component->Obstacles);

        int floors = 0;
        int obstacles = 0;
        int finishes = 0;
        float finishZ = 0.0f;
        // A start value beyond any real distance lets the first obstacle replace it. On a map
        // without obstacles it stays and passes the distance check, which is why the obstacle
        // count is checked separately.
        float firstObstacle = 1e9f;
        for (const Engine::Collider* collider : CollidersOf(*built)) {
            const Engine::GameObject& object = collider->GetGameObject();
            // The ground layer is tested first, so a collider on it counts as floor whatever its
            // tag. Colliders that match none of the three branches are ignored.
            if (Engine::LayerMask::Contains(ground, object.Layer())) {
                ++floors;
                EXPECT_FALSE(collider->IsTrigger()) << object.Name();
            } else if (object.CompareTag("Obstacle")) {
                ++obstacles;
                EXPECT_FALSE(collider->IsTrigger()) << object.Name();
                // The near edge of the bounds counts, not the centre: an obstacle reaching from z
                // = 18 to 22 is met at 18.
                firstObstacle = std::min(firstObstacle, collider->Bounds().Min().z);
            } else if (object.CompareTag("End")) {
                ++finishes;
                EXPECT_TRUE(collider->IsTrigger());
                finishZ = collider->Bounds().Min().z;
            }
        }
        EXPECT_GT(floors, 0);
        EXPECT_GT(obstacles, 0);
        // Exactly one finish also keeps finishZ unambiguous, as a second one would overwrite the
        // first.
        EXPECT_EQ(finishes, 1);
        EXPECT_GE(firstObstacle, firstAllowed);
        // 25 to 40 seconds of running to the finish.
        EXPECT_GE(finishZ / runner->speed, 25.0f);
        // At a speed of 10 the finish must begin between z = 250 and z = 400, both ends included.
        // Without a finish, finishZ stays 0 and the lower limit fails.
        EXPECT_LE(finishZ / runner->speed, 40.0f);
        // Each map is removed before the next is built, so they do not pile up in the scene.
        Engine::Object::DestroyImmediate(built);
    }
    EXPECT_EQ(log.TextOf(Engine::LogLevel::Error), "");
}

TEST_F(ContentTest, EveryPrefabBuilds)
{
    const std::vector<std::string> prefabs = Engine::Resources::List<Engine::Template>("Prefabs");
    ASSERT_FALSE(prefabs.empty());
    for (const std::string& path : prefabs) {
        SCOPED_TRACE(path);
        std::shared_ptr<Engine::Template> prefab = LoadTemplate(path);
        ASSERT_TRUE(prefab);
        Engine::GameObject* built = prefab->Instantiate();
        ASSERT_NE(built, nullptr);
        // Searching backwards from position 0 can only match at the very start, which makes this a
        // prefix test; other prefabs only have to load and build without errors.
        if (path.rfind("Prefabs/Obstacles/", 0) == 0) {
            // Obstacles are solid, tagged where their collider is.
            bool tagged = false;
            // A single solid collider carrying the tag on its own object is enough; the prefab's
            // other colliders may be untagged or triggers.
            for (const Engine::Collider* collider : CollidersOf(*built))
                tagged |= !collider->IsTrigger() && collider->GetGameObject().CompareTag("Obstacle");
            EXPECT_TRUE(tagged);
        }
        Engine::Object::DestroyImmediate(built);
    }
    EXPECT_EQ(log.TextOf(Engine::LogLevel::Error), "");
}

} // namespace
