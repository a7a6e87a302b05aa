// A long headless run: the autoplay bot plays the shipped game level after level, as the runner's
// --headless --autoplay does, and the program prints its resident memory after 100 levels and at the end. The
// two figures should be about the same: anything the game keeps per level shows here as growth.
//
// usage: LongRunBench [levels]   (default 2000; at least 100)
#include "bench/BenchGame.h"
#include "game/autoplay/AutoPlayer.h"
#include "game/core/Game.h"

#include "engine/app/Application.h"
#include "engine/assets/SceneLoader.h"
#include "engine/base/Time.h"
#include "engine/scene/GameObject.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

using namespace Engine;

namespace {

constexpr int DEFAULT_LEVELS = 2000;
constexpr int FIRST_MEASURE = 100;
constexpr double FRAME = 1.0 / 60.0; // the runner's own frame time
constexpr double STALL_SECONDS = 180.0;

/// Resident memory of this process in KiB, from /proc/self/statm (pages); 0 when it cannot be read.
long ResidentKiB()
{
    FILE* file = std::fopen("/proc/self/statm", "r");
    if (!file)
        return 0;
    long size = 0;
    long resident = 0;
    const int read = std::fscanf(file, "%ld %ld", &size, &resident);
    std::fclose(file);
    if (read != 2)
        return 0;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

} // namespace

int main(int argc, char** argv)
{
    int levels = DEFAULT_LEVELS;
    if (argc > 1) {
        const char* end = argv[1] + std::strlen(argv[1]);
        auto [ptr, ec] = std::from_chars(argv[1], end, levels);
        if (ec != std::errc() || ptr != end || levels < FIRST_MEASURE) {
            std::fprintf(stderr, "usage: LongRunBench [levels]  (a whole number, %d or more; default %d)\n",
                         FIRST_MEASURE, DEFAULT_LEVELS);
            return 2;
        }
    }

    std::string folder;
    if (!PrepareBenchGame("LongRunBench", folder))
        return 1;
    std::string error;
    if (!SceneLoader::LoadSceneChecked("Scenes/Main", error) || !Quorvel::QVBehaviour::GAME) {
        std::fprintf(stderr, "LongRunBench: %s\n", error.empty() ? "the main scene has no game" : error.c_str());
        return 1;
    }
    auto* bot = GameObject::Create("AutoPlayer")->AddComponent<Quorvel::AutoPlayer>();
    bot->shop = true; // as the runner's bot: the shop opens too

    Application& app = Application::Instance();
    const long startKiB = ResidentKiB();
    std::printf("LongRunBench: %d levels, resident at the start %ld KiB\n", levels, startKiB);
    std::fflush(stdout);
    size_t played = 0;
    int won = 0;
    long firstKiB = 0;
    double lastProgress = Time::RealtimeSinceStartup();
    const auto started = std::chrono::steady_clock::now();
    int result = 0;
    while (played < static_cast<size_t>(levels) && !app.IsQuitRequested()) {
        app.Frame(FRAME);
        if (bot->Attempts().size() == played) {
            if (Time::RealtimeSinceStartup() - lastProgress > STALL_SECONDS) {
                std::fprintf(stderr, "LongRunBench: no level ended within %.0f s, stopping\n", STALL_SECONDS);
                result = 1;
                break;
            }
            continue;
        }
        won += bot->Attempts().back().won ? 1 : 0;
        played = bot->Attempts().size();
        lastProgress = Time::RealtimeSinceStartup();
        if (played == FIRST_MEASURE) {
            firstKiB = ResidentKiB();
            std::printf("after %4zu levels: resident %ld KiB\n", played, firstKiB);
            std::fflush(stdout);
        }
    }
    const long lastKiB = ResidentKiB();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("after %4zu levels: resident %ld KiB (%d won, %.0f s)\n", played, lastKiB, won, seconds);
    if (firstKiB > 0 && played > FIRST_MEASURE)
        std::printf("growth from level %d on: %+ld KiB (%+.2f KiB per level)\n", FIRST_MEASURE, lastKiB - firstKiB,
                    static_cast<double>(lastKiB - firstKiB) / static_cast<double>(played - FIRST_MEASURE));

    app.Quit();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return result;
}
