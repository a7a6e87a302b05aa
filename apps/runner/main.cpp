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
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using namespace Engine;

namespace {

constexpr const char* MAIN_SCENE = "Scenes/Main";
constexpr int DEFAULT_HEADLESS_FRAMES = 600;

// A variable that is set but empty counts as no display.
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
        // Content without a main scene is no error when no scene was asked for: the run goes on
        // without loading one. A scene named on the command line skips this test, so a failed load
        // is reported.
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

/// False, with the reason, when saved progress cannot be kept in `folder`: the store could not open it, or a
/// file cannot be written there (a read-only folder opens fine and only fails at the first save).
bool DataFolderUsable(const std::string& folder, std::string& reason)
{
    if (!PreferenceStore::Instance().Open(folder)) {
        reason = "cannot keep saved progress in " + folder + " (the folder cannot be made or its save file is unusable)";
        return false;
    }
    const std::string probe = folder + "/.runner-write-check";
    if (!FileSystem::WriteFileAtomic(probe, "")) {
        reason = "cannot keep saved progress in " + folder + " (files cannot be written there)";
        return false;
    }
    (void)FileSystem::RemoveFile(probe);
    return true;
}

/// The screenshot file's state before a run, to tell afterwards whether the run wrote it.
std::optional<std::filesystem::file_time_type> WriteTime(const std::string& path)
{
    std::error_code ec;
    const auto time = std::filesystem::last_write_time(path, ec);
    if (ec)
        return std::nullopt;
    return time;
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
        std::vector<std::string> overrides = options.configOverrides;
        // The bot shows the game as the players of the "bonuses" test see it, with the bonus offer; an override
        // on the command line (ABForcedSample=) comes later and wins.
        if (options.autoplay)
            overrides.insert(overrides.begin(), {"developmentBuild=true", "ABForcedSample=bonuses"});
        if (!QVConfig::SetStartupOverrides(overrides, error) ||
            !(config = QVConfig::Load(QVConfig::RESOURCE_PATH, error)) || !AdsManager::ConfigureService(*config, error)) {
            std::fprintf(stderr, "runner: %s\n", error.c_str());
            return 2;
        }
    }

    // A screenshot needs a window, so no display means nothing to write: refuse before playing.
    if (!options.screenshot.empty() && !HasDisplay()) {
        std::fprintf(stderr, "runner: --screenshot needs a display (neither DISPLAY nor WAYLAND_DISPLAY is set)\n");
        return 2;
    }

    Random::InitState(options.seed);
    const std::string dataDir = options.dataDir.empty() ? FileSystem::UserDataFolder("runner") : options.dataDir;
    if (!options.dataDir.empty()) {
        // A folder asked for that cannot hold the save would lose the run's progress silently: stop first.
        if (!DataFolderUsable(dataDir, error)) {
            std::fprintf(stderr, "runner: %s\n", error.c_str());
            return 2;
        }
    } else {
        // The user's own folder: Open logs why it failed, and the game runs with its preferences in memory
        // only, as on a read-only disk.
        (void)PreferenceStore::Instance().Open(dataDir);
    }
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
        if (options.screenshot.empty())
            return RunWindowed(window);
        window.frameTime = options.frameTime; // fixed steps: the same picture every run
        const auto before = WriteTime(options.screenshot);
        const int result = RunWindowed(window);
        const auto after = WriteTime(options.screenshot);
        // The game may quit before the last frame, which then is never captured: that is a failed screenshot too.
        if (result == 0 && (!after || after == before)) {
            std::fprintf(stderr, "runner: no screenshot was written to %s (the run ended before its last frame)\n",
                         options.screenshot.c_str());
            return 1;
        }
        if (result != 0)
            std::fprintf(stderr, "runner: the screenshot %s could not be made (see the error above)\n",
                         options.screenshot.c_str());
        return result;
    }

    Application& app = Application::Instance();
    const int frames = options.frames > 0 ? options.frames : DEFAULT_HEADLESS_FRAMES;
    app.RunFrames(frames, options.frameTime);
    std::printf("runner: ran %llu frames headless (%.2f s of game time, seed %llu), %zu objects in the scene, "
                "data in %s\n",
                static_cast<unsigned long long>(Time::FrameCount()), Time::GameTime(),
                static_cast<unsigned long long>(options.seed), Scene::Active().RootCount(), dataDir.c_str());
    app.Quit();
    return 0;
}
