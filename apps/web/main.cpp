// The game in a browser page. The page hands its parameters over as the runner's options (page.js), mounts the
// saved progress at /data and the content at /Resources, and the browser's frame callback runs the frames. The
// sounds come later, in a package the page fetches after the first frame (runner_content_arrived).
#include "apps/runner/AutoplayRun.h"
#include "apps/runner/RunnerOptions.h"

#include "engine/app/Application.h"
#include "engine/app/BrowserLoop.h"
#include "engine/assets/ContentPackages.h"
#include "engine/assets/SceneLoader.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "engine/platform/os/PreferenceStore.h"
#include "game/core/DataManager.h"
#include "game/core/Game.h"
#include "game/core/QVBehaviour.h"
#include "game/core/ResourcesManager.h"
#include "game/player/Player.h"
#include "game/services/AdsManager.h"
#include "game/services/QVConfig.h"
#include "game/services/QVManager.h"
#include "game/services/SoundManager.h"

#include <emscripten.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>

using namespace Engine;

namespace {

constexpr const char* MAIN_SCENE = "Scenes/Main";
// Where the page mounts the browser's persistent storage (IndexedDB).
constexpr const char* DATA_FOLDER = "/data";
// The package the page fetches after the first frame, and the resource folders in it.
constexpr const char* SOUNDS_PACKAGE = "sounds";
constexpr const char* SOUNDS_FOLDER = "Sounds";

struct WebRun {
    Quorvel::AutoPlayer* bot = nullptr;
    Connection attempts;
    Connection purchases;
    int won = 0;
    int lost = 0;
    double frameSeconds = 0.0; // main-thread time of the last frames, smoothed
    std::string state;
};

WebRun g_run;

// What the page's probe reports: the screen, the save and the runner, as JSON.
std::string DescribeGame()
{
    nlohmann::json out;
    const Application& app = Application::Instance();
    out["frames"] = Time::FrameCount();
    out["gameTime"] = Time::GameTime();
    out["paused"] = app.IsPaused();
    out["won"] = g_run.won;
    out["lost"] = g_run.lost;
    out["frameMs"] = g_run.frameSeconds * 1000.0;
    // The sounds: whether their package is in, the voices playing and the music loop on the player.
    out["sounds"] = ContentPackages::Instance().HasArrived(SOUNDS_PACKAGE);
    out["voices"] = AudioSystem::Instance().VoiceCount();
    out["audio"] = AudioSystem::Instance().Backend().Name();
    out["muted"] = AudioSystem::Instance().IsOutputPaused(); // the whole output held (a hidden page)
    std::string music;
    if (Quorvel::GameUtils::QVManager* manager = Quorvel::GameUtils::QVManager::instance.Get())
        if (Quorvel::GameUtils::SoundManager* sound = manager->soundManager.Get())
            if (const AudioSource* player = sound->MusicSource(); player && player->IsPlaying() && player->Clip())
                music = player->Clip()->Name();
    out["music"] = music;
    if (Quorvel::Game* game = Quorvel::QVBehaviour::GAME.Get())
        out["state"] = static_cast<int>(game->GetState());
    if (Quorvel::DataManager* data = Quorvel::QVBehaviour::DATAMANAGER.Get()) {
        out["level"] = data->GetLevel();
        out["diamonds"] = data->GetGems();
        out["character"] = data->GetCharacter();
        nlohmann::json unlocked = nlohmann::json::array();
        if (Quorvel::ResourcesManager* resources = Quorvel::QVBehaviour::RESOURCESMANAGER.Get())
            for (const TemplateRef& character : resources->characters) {
                if (!character)
                    continue;
                const std::string label = Quorvel::ResourcesManager::ReadCharacter(*character).label;
                if (!label.empty() && data->IsUnlockCharacter(label))
                    unlocked.push_back(label);
            }
        out["unlocked"] = unlocked;
    }
    // The runner's place: the side pivot is what steering moves.
    if (Quorvel::Player* player = Quorvel::QVBehaviour::PLAYER.Get()) {
        const Transform* pivot = player->SidePivot();
        const Vector3 p = (pivot ? *pivot : player->GetTransform()).Position();
        out["runner"] = {p.x, p.y, p.z};
    }
    return out.dump();
}

} // namespace

/// The game's state for the page (tests and the budget script read it): a JSON text valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* runner_state()
{
    g_run.state = DescribeGame();
    return g_run.state.c_str();
}

/// The page has written a package's files into /Resources (page.js): what waited for them plays from now on.
extern "C" EMSCRIPTEN_KEEPALIVE void runner_content_arrived(const char* package)
{
    ContentPackages::Instance().Arrive(package ? package : "");
}

int main(int argc, char** argv)
{
    RunnerOptions options;
    std::string error;
    if (!options.Parse(argc, argv, error)) {
        std::fprintf(stderr, "runner: %s\n", error.c_str());
        return 2;
    }
    {
        using Quorvel::GameUtils::AdsManager;
        using Quorvel::GameUtils::QVConfig;
        std::shared_ptr<QVConfig> config;
        if (!QVConfig::SetStartupOverrides(options.configOverrides, error) ||
            !(config = QVConfig::Load(QVConfig::RESOURCE_PATH, error)) || !AdsManager::ConfigureService(*config, error)) {
            std::fprintf(stderr, "runner: %s\n", error.c_str());
            return 2;
        }
    }
    Random::InitState(options.seed);
    ContentPackages::Instance().Expect(SOUNDS_PACKAGE, {SOUNDS_FOLDER});
    // Without the browser's storage (a private window may refuse it) the game plays with its progress in
    // memory; Open logs why.
    (void)PreferenceStore::Instance().Open(DATA_FOLDER);
    if (options.level > 0)
        PreferenceStore::Instance().SetInt(std::string(Quorvel::DataManager::LEVEL) + "1", options.level);
    if (!SceneLoader::LoadSceneChecked(options.scene.empty() ? MAIN_SCENE : options.scene, error)) {
        std::fprintf(stderr, "runner: %s\n", error.c_str());
        return 2;
    }
    if (options.autoplay) {
        g_run.bot = StartAutoplay();
        if (!g_run.bot)
            return 2;
        // The same lines as the desktop's demo, on the page's console.
        g_run.attempts = g_run.bot->onAttempt.Subscribe([](const Quorvel::AutoPlayer::Attempt& attempt) {
            ++(attempt.won ? g_run.won : g_run.lost);
            std::printf("%s\n", AttemptLine(attempt).c_str());
        });
        g_run.purchases = g_run.bot->onPurchase.Subscribe(
            [](const Quorvel::AutoPlayer::Purchase& purchase) { std::printf("%s\n", PurchaseLine(purchase).c_str()); });
    }
    BrowserOptions browser;
    browser.onFrame = [](double seconds) { g_run.frameSeconds += (seconds - g_run.frameSeconds) * 0.05; };
    return RunInBrowser(std::move(browser));
}
