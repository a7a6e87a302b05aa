/*
 * Checks what the game's components get from their base class: the search for shared services,
 * delayed callbacks, the destruction hook, screen scaling and the keyboard, and also the
 * single-instance rule of Score. The tests do not load a level; they build small scenes by hand,
 * so a service exists only where a test puts it. The service references are static, and creating a
 * ComponentProbe is what makes them fill or refresh. Callbacks write to local variables of the
 * test, which is stepped frame by frame to see when they run.
 */
#include "GameCoreFixture.h"

#include "game/core/OnScreenKeyboard.h"
#include "game/core/QVSingleton.h"
#include "game/core/Score.h"

#include "engine/app/Application.h"
#include "engine/base/Screen.h"
#include "engine/base/Time.h"
#include "engine/scene/RoutineRunner.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#if __has_include("game/player/Player.h") && __has_include("game/player/Cam.h")
#include "game/player/Cam.h"
#include "game/player/Player.h"
// Both headers must be there, since the test of all five services uses both types; without them it
// is left out of the build.
#define QV_TEST_WITH_PLAYER_AND_CAM 1
#else
#define QV_TEST_WITH_PLAYER_AND_CAM 0
#endif

using namespace Quorvel;
using namespace GameCoreTesting;

namespace {

using QVBehaviourTest = GameCoreTest;

/// A hidden object under `root` with one component of type T (hidden: it is found, but never created).
template <class T>
T* AddHidden(TestScene& scene, Engine::GameObject* root, const std::string& name)
{
    Engine::GameObject* object = scene.Create(name, &root->GetTransform());
    // Hidden before the component is added. On an active object the component would be created at
    // once and run its own search for services.
    object->SetActive(false);
    return object->AddComponent<T>();
}

ComponentProbe& CreateProbe(TestScene& scene)
{
    // The object is active, so the probe is created inside this call, and the service search has
    // finished when it returns.
    return scene.Add<ComponentProbe>("Probe");
}

TEST_F(QVBehaviourTest, TheFirstCreationFindsEachServiceInTheEarliestRootThatHasOne)
{
    Engine::GameObject* first = scene.Create("First");
    Game* game = AddHidden<Game>(scene, first, "Game");
    Engine::GameObject* nested = scene.Create("Nested", &first->GetTransform());
    nested->SetActive(false);
    DataManager* data = AddHidden<DataManager>(scene, nested, "Data");
    AddHidden<Game>(scene, nested, "LaterGame"); // depth first: the first child's game wins
    Engine::GameObject* second = scene.Create("Second");
    AddHidden<Game>(scene, second, "OtherGame");
    AddHidden<DataManager>(scene, second, "OtherData");
    ResourcesManager* catalogue = AddHidden<ResourcesManager>(scene, second, "Catalogue");
    EXPECT_FALSE(QVBehaviour::GAME);

    CreateProbe(scene);
    // Each service is searched for on its own: First supplies the game and, one level deeper, the
    // data manager, while the catalogue comes from Second because First has none.
    EXPECT_EQ(QVBehaviour::GAME.Get(), game);
    EXPECT_EQ(QVBehaviour::DATAMANAGER.Get(), data);
    EXPECT_EQ(QVBehaviour::RESOURCESMANAGER.Get(), catalogue);
    EXPECT_FALSE(QVBehaviour::QVMANAGER) << "no framework manager has registered yet";

    // A later creation takes the framework manager as it is now; found services stay.
    ASSERT_NE(ServicesTesting::BuildFramework(), nullptr);
    CreateProbe(scene);
    EXPECT_EQ(QVBehaviour::QVMANAGER.Get(), GameUtils::QVManager::instance.Get());
    EXPECT_EQ(QVBehaviour::GAME.Get(), game);

    // A service whose object is gone reads unset, and the next creation looks again.
    Engine::Object::DestroyImmediate(&game->GetGameObject());
    EXPECT_FALSE(QVBehaviour::GAME);
    ComponentProbe& probe = CreateProbe(scene);
    // The new search again takes the earliest root: LaterGame under First wins over OtherGame
    // under Second.
    EXPECT_EQ(probe.GetGame(), nested->GetTransform().Find("LaterGame")->GetGameObject().GetComponent<Game>());
}

#if QV_TEST_WITH_PLAYER_AND_CAM
TEST_F(QVBehaviourTest, AFirstRootWithAllFiveServicesServesEveryComponent)
{
    Engine::GameObject* first = scene.Create("First");
    Game* game = AddHidden<Game>(scene, first, "Game");
    DataManager* data = AddHidden<DataManager>(scene, first, "Data");
    ResourcesManager* catalogue = AddHidden<ResourcesManager>(scene, first, "Catalogue");
    Player* player = AddHidden<Player>(scene, first, "Player");
    Cam* cam = AddHidden<Cam>(scene, first, "Cam");
    Engine::GameObject* second = scene.Create("Second");
    // Kept for the end of the test, where this game has to take over once the first one is gone.
    Game* otherGame = AddHidden<Game>(scene, second, "Game");
    AddHidden<DataManager>(scene, second, "Data");
    AddHidden<ResourcesManager>(scene, second, "Catalogue");
    AddHidden<Player>(scene, second, "Player");
    AddHidden<Cam>(scene, second, "Cam");

    CreateProbe(scene);
    EXPECT_EQ(QVBehaviour::GAME.Get(), game);
    EXPECT_EQ(QVBehaviour::DATAMANAGER.Get(), data);
    EXPECT_EQ(QVBehaviour::RESOURCESMANAGER.Get(), catalogue);
    EXPECT_EQ(QVBehaviour::PLAYER.Get(), player);
    EXPECT_EQ(QVBehaviour::CAM.Get(), cam);

    // With all five set a creation only refreshes the framework manager.
    ASSERT_NE(ServicesTesting::BuildFramework(), nullptr);
    CreateProbe(scene);
    EXPECT_TRUE(QVBehaviour::QVMANAGER);

    Engine::Object::DestroyImmediate(&game->GetGameObject());
    CreateProbe(scene);
    // First has no game left, so the search goes on to Second for this service alone.
    EXPECT_EQ(QVBehaviour::GAME.Get(), otherGame);
    EXPECT_EQ(QVBehaviour::PLAYER.Get(), player) << "a found service is never replaced";
}
#endif

TEST_F(QVBehaviourTest, ACallbackWaitsAtLeastForTheNextFrameEvenWithoutDelay)
{
    ComponentProbe& probe = CreateProbe(scene);
    // Moves the frame count away from 0, so that 0 in ranAt can stand for "has not run".
    scene.StepFrames(3);
    const uint64_t callFrame = Engine::Time::FrameCount();
    uint64_t ranAt = 0;
    probe.InvokeCallback(0.0f, [&] { ranAt = Engine::Time::FrameCount(); }, false);
    EXPECT_EQ(ranAt, 0u) << "never inside the call";
    scene.Step();
    EXPECT_EQ(ranAt, callFrame + 1);
}

TEST_F(QVBehaviourTest, ACallbackCountsGameOrRealTime)
{
    ComponentProbe& probe = CreateProbe(scene);
    // At half speed 2 s of game time take 4 s of real time. Both callbacks note the real clock, so
    // the two results can be compared directly.
    Engine::Time::SetTimeScale(0.5f);
    double scaledAt = -1.0;
    double realAt = -1.0;
    int scaledRuns = 0;
    probe.InvokeCallback(2.0f, [&] { scaledAt = Engine::Time::RealtimeSinceStartup(); ++scaledRuns; }, false);
    probe.InvokeCallback(2.0f, [&] { realAt = Engine::Time::RealtimeSinceStartup(); }, true);
    // Long enough for both callbacks, and it leaves time for a second run to show up in
    // scaledRuns.
    scene.StepSeconds(5.0);
    constexpr double FRAME = 1.0 / 60.0;
    EXPECT_GE(realAt, 2.0 - 1e-9);
    // A callback is noticed at a frame, so it may come up to one frame, 1/60 s, after its time.
    // The tiny extra terms allow for rounding.
    EXPECT_LT(realAt, 2.0 + FRAME + 1e-6);
    EXPECT_GE(scaledAt, 4.0 - 1e-6) << "2 s of game time at half speed";
    EXPECT_LT(scaledAt, 4.0 + FRAME + 1e-6);
    EXPECT_EQ(scaledRuns, 1);
}

TEST_F(QVBehaviourTest, ACallbackDiesWithItsOwnersObject)
{
    ComponentProbe& destroyed = CreateProbe(scene);
    ComponentProbe& hidden = CreateProbe(scene);
    int runs = 0;
    destroyed.InvokeCallback(0.5f, [&] { ++runs; }, false);
    hidden.InvokeCallback(0.5f, [&] { ++runs; }, true);
    scene.Step();
    Engine::Object::Destroy(&destroyed.GetGameObject());
    // Hiding the object ends its callback for good; showing it again below does not bring the
    // callback back.
    hidden.GetGameObject().SetActive(false);
    scene.StepSeconds(0.2);
    hidden.GetGameObject().SetActive(true);
    // Goes well past the 0.5 s delay, so a callback that had survived would have run by now.
    scene.StepSeconds(1.0);
    EXPECT_EQ(runs, 0);
}

TEST_F(QVBehaviourTest, OnlyOrdinaryDestructionCallsTheHook)
{
    ComponentProbe& early = CreateProbe(scene);
    ComponentProbe& late = CreateProbe(scene);
    scene.Step();
    Engine::Object::Destroy(&early.GetGameObject());
    EXPECT_EQ(ComponentProbe::destroyedNotQuitting, 0) << "at the end of the frame";
    scene.Step();
    EXPECT_EQ(ComponentProbe::destroyedNotQuitting, 1);
    EXPECT_FALSE(late.isQuitting);

    // Shutdown runs every quit step before any destruction step.
    Engine::Application::Instance().Quit();
    // The late probe is destroyed by the shutdown, but by then its quit step has run, so the hook
    // is not called and the count stays at 1.
    EXPECT_EQ(ComponentProbe::destroyedNotQuitting, 1);
}

TEST_F(QVBehaviourTest, ScreenScaleAgainstTheReferenceLayout)
{
    Engine::Screen::SetSize(1080, 2340);
    // The reference layout is 1248 by 2688, and each axis is scaled by itself: here about 0.871
    // for the height and 0.865 for the width. Half the reference size in both directions, 624 by
    // 1344, gives 0.5 twice.
    EXPECT_FLOAT_EQ(QVBehaviour::ScreenScaleH(), 2340.0f / 2688.0f);
    EXPECT_FLOAT_EQ(QVBehaviour::ScreenScaleW(), 1080.0f / 1248.0f);
    Engine::Screen::SetSize(624, 1344);
    EXPECT_FLOAT_EQ(QVBehaviour::ScreenScaleH(), 0.5f);
    EXPECT_FLOAT_EQ(QVBehaviour::ScreenScaleW(), 0.5f);
}

TEST_F(QVBehaviourTest, ASecondSingleInstanceRemovesItsWholeObject)
{
    const std::shared_ptr<Engine::Template> label = Engine::Template::Load("Prefabs/ScoreLabel");
    ASSERT_NE(label, nullptr);
    Engine::GameObject* first = label->Instantiate();
    // Held by a Ref because the object goes away at the next step; a plain pointer would then
    // dangle, while the Ref can be asked whether it is unset.
    const Engine::Ref<Engine::GameObject> second = label->Instantiate();
    Score* firstScore = first->GetComponent<Score>();
    EXPECT_EQ(Score::Instance().Get(), firstScore);
    // The second instance asks for its own removal while it is being created, but the object stays
    // until the end of the frame.
    EXPECT_TRUE(second->IsDestroyRequested());
    scene.Step();
    EXPECT_FALSE(second);
    EXPECT_EQ(Score::Instance().Get(), firstScore);

    // A removed instance reads unset by itself; the next one registers.
    Engine::Object::DestroyImmediate(first);
    EXPECT_FALSE(Score::Instance());
    Engine::GameObject* third = label->Instantiate();
    EXPECT_EQ(Score::Instance().Get(), third->GetComponent<Score>());

    // Or the slot is freed by hand while the instance lives.
    Score::ResetInstance();
    Engine::GameObject* fourth = label->Instantiate();
    // With the slot empty the fourth instance registers instead of removing itself. The third
    // lives on but is no longer the one returned.
    EXPECT_EQ(Score::Instance().Get(), fourth->GetComponent<Score>());
    EXPECT_TRUE(third->IsAlive());
}

/// A keyboard that the test opens and closes by hand.
class ScriptedKeyboard final : public OnScreenKeyboard {
public:
    bool IsActive() const override { return active; }
    Status GetStatus() const override { return status; }
    std::string Text() const override { return text; }
    bool active = true;
    Status status = Status::Visible;
    std::string text;
};

// Installs a scripted keyboard for as long as the object lives and records each request. The
// destructor removes the backend, so later tests are without a keyboard again. The installed
// function captures this object, so it must stay where it is until then.
class KeyboardBackend {
public:
    explicit KeyboardBackend(std::shared_ptr<ScriptedKeyboard> keyboard)
    {
        OnScreenKeyboard::SetBackend([this, keyboard](const OnScreenKeyboard::Request& request) {
            requests.push_back(request);
            // Each request gets the same keyboard, so a test has to set it back to open before
            // using it again.
            return keyboard;
        });
    }
    ~KeyboardBackend() { OnScreenKeyboard::SetBackend(nullptr); }
    std::vector<OnScreenKeyboard::Request> requests;
};

TEST_F(QVBehaviourTest, WithoutAnOnScreenKeyboardNothingOpensOrWaits)
{
    ComponentProbe& probe = CreateProbe(scene);
    EXPECT_FALSE(OnScreenKeyboard::IsSupported());
    // Compared after the call, to show that no waiting routine was started either.
    const size_t tasks = Engine::RoutineRunner::Instance().TaskCount();
    int calls = 0;
    probe.OpenKeyboard([&](const std::string&) { ++calls; }, "Player", OnScreenKeyboard::Type::Default, true, false,
                       false, false, "Name", 12);
    EXPECT_EQ(Engine::RoutineRunner::Instance().TaskCount(), tasks);
    scene.StepFrames(5);
    EXPECT_EQ(calls, 0);
}

TEST_F(QVBehaviourTest, AKeyboardHandsOverTheTextOnlyWhenConfirmed)
{
    ComponentProbe& probe = CreateProbe(scene);
    auto keyboard = std::make_shared<ScriptedKeyboard>();
    KeyboardBackend backend(keyboard);
    std::vector<std::string> typed;
    auto open = [&] {
        // Set back before the call, or the state left by the previous closing would end the new
        // wait at once.
        keyboard->active = true;
        keyboard->status = OnScreenKeyboard::Status::Visible;
        probe.OpenKeyboard([&](const std::string& text) { typed.push_back(text); }, "Player",
                           OnScreenKeyboard::Type::EmailAddress, false, true, false, false, "Name", 12);
    };

    open();
    ASSERT_EQ(backend.requests.size(), 1u);
    EXPECT_EQ(backend.requests[0].text, "Player");
    EXPECT_EQ(backend.requests[0].type, OnScreenKeyboard::Type::EmailAddress);
    // Of the four switches passed to OpenKeyboard just the second is true, so a mixed-up order
    // would show here.
    EXPECT_TRUE(backend.requests[0].multiline);
    EXPECT_EQ(backend.requests[0].characterLimit, 12);
    scene.StepFrames(3);
    keyboard->text = "Zed";
    keyboard->status = OnScreenKeyboard::Status::Done;
    keyboard->active = false;
    // Closing the keyboard does not call back by itself; the wait notices it in the next frame.
    EXPECT_TRUE(typed.empty());
    scene.Step();
    EXPECT_EQ(typed, (std::vector<std::string>{"Zed"}));

    // The keyboard still holds "Zed" in both rounds, so a text handed over by mistake would add a
    // second entry.
    for (OnScreenKeyboard::Status closed : {OnScreenKeyboard::Status::Canceled, OnScreenKeyboard::Status::LostFocus}) {
        open();
        scene.Step();
        keyboard->status = closed;
        keyboard->active = false;
        scene.StepFrames(2);
    }
    EXPECT_EQ(typed.size(), 1u);
}

} // namespace
