#include "apps/runner/AutoplayRun.h"
#include "apps/runner/RunnerOptions.h"

#include "engine/app/Application.h"
#include "engine/app/WindowLoop.h"
#include "engine/assets/Resources.h"
#include "engine/assets/SceneLoader.h"
#include "engine/base/Log.h"
#include "engine/platform/os/PreferenceStore.h"
#include "engine/base/Random.h"
#include "engine/scene/Scene.h"
#include "engine/base/Time.h"
#include "engine/platform/os/FileSystem.h"
#include "game/core/DataManager.h"
#include "game/services/AdsManager.h"
#include "game/services/QVConfig.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace Engine;

namespace {

constexpr const char* MAIN_SCENE = "Scenes/Main";

bool HasDisplay()
{
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (display && *display) || (wayland && *wayland);
}

/// The scene to start with: the one asked for, else the game's main scene when the content has one.
bool LoadStartScene(const RunnerOptions& options)
{
    std::string scene = options.scene;
    if (scene.empty()) {
        if (!FileSystem::Exists(Resources::Root() + "/" + MAIN_SCENE + ".json"))
            return true;
        scene = MAIN_SCENE;
    }
    std::string error;
    if (!SceneLoader::LoadSceneChecked(scene, error)) {
        std::fprintf(stderr, "runner: %s\n", error.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    RunnerOptions options;
    std::string error;
    if (!options.Parse(argc, argv, error)) {
        std::fprintf(stderr, "runner: %s\n%s", error.c_str(), RunnerOptions::Usage().c_str());
        return 2;
    }
    if (options.help) {
        std::printf("%s", RunnerOptions::Usage().c_str());
        return 0;
    }

    // The framework's settings, with the command line's overrides: a bad file or value stops here, not mid-game.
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
    const std::string dataDir = options.dataDir.empty() ? FileSystem::UserDataFolder("runner") : options.dataDir;
    // Open logs why it failed; the game then runs with its preferences in memory only, as on a read-only disk.
    (void)PreferenceStore::Instance().Open(dataDir);
    // Before the scene loads: the game's first Home places the map of the saved level. The save data keeps it
    // under its name and version ("LEVEL1").
    if (options.level > 0)
        PreferenceStore::Instance().SetInt(std::string(Quorvel::DataManager::LEVEL) + "1", options.level);
    if (!LoadStartScene(options))
        return 2;

    const bool windowed = !options.screenshot.empty() || (!options.headless && HasDisplay());
    if (options.autoplay && !windowed) {
        const int result = RunAutoplay(options.levels, options.frameTime);
        Application::Instance().Quit();
        return result;
    }
    if (options.autoplay && !StartAutoplay())
        return 2;
    if (windowed) {
        WindowOptions window;
        window.frames = options.frames;
        window.screenshotPath = options.screenshot;
        if (!options.screenshot.empty())
            window.frameTime = options.frameTime; // fixed steps: the same picture every run
        return RunWindowed(window);
    }

    Application& app = Application::Instance();
    const int frames = options.frames > 0 ? options.frames : 600;
    app.RunFrames(frames, options.frameTime);
    std::printf("runner: ran %llu frames headless (%.2f s of game time, seed %llu), %zu objects in the scene, "
                "data in %s\n",
                static_cast<unsigned long long>(Time::FrameCount()), Time::GameTime(),
                static_cast<unsigned long long>(options.seed), Scene::Active().RootCount(), dataDir.c_str());
    app.Quit();
    return 0;
}
