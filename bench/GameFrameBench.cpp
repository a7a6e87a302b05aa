// The game's own frame on the CPU: the autoplay bot plays level after level until it has played on every map
// (or a cap of levels), with a render device that draws nothing, so the render stage (culling, batching, the
// interface's layout) runs as in a window. Prints the median, 99th percentile and maximum frame CPU time
// (thread time, after the first frame), the first frame, and the frames around level changes: those in which
// the game changed state (a level started, was won or lost, the home screen rebuilt the map) and the frame
// after each.
//
// usage: GameFrameBench [max-levels]   (default 40)
#include "bench/BenchGame.h"
#include "bench/NullDevice.h"

#include "game/autoplay/AutoPlayer.h"
#include "game/core/Game.h"

#include "engine/app/Application.h"
#include "engine/assets/SceneLoader.h"
#include "engine/base/Log.h"
#include "engine/base/Screen.h"
#include "engine/base/Time.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/GameObject.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

using namespace Engine;

namespace {

constexpr int DEFAULT_LEVELS = 40;
constexpr int MAP_COUNT = 10;
constexpr double FRAME = 1.0 / 60.0;
constexpr double STALL_SECONDS = 180.0;
constexpr double HITCH_MS = 2.0;

// CPU time of the calling thread in milliseconds. Time spent asleep or waiting does not count, and
// neither does work done on other threads.
double ThreadMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// Takes the value at the nearest rank, without interpolating: for 101 values and p = 0.99 the
// index is 99.5 cut to 99, and for 4 values and p = 0.5 it is 2, the upper of the middle two. The
// vector comes by value because it is sorted here, while the caller's copy must keep its frame
// order. p is expected between 0 and 1; an empty list gives 0.
double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const auto i = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(i, values.size() - 1)];
}

const char* StateName(Quorvel::Game::States s)
{
    switch (s) {
    case Quorvel::Game::States::Home: return "home";
    case Quorvel::Game::States::Playing: return "playing";
    case Quorvel::Game::States::Lose: return "lose";
    case Quorvel::Game::States::Win: return "win";
    default: return "none";
    }
}

} // namespace

int main(int argc, char** argv)
{
    int levels = DEFAULT_LEVELS;
    if (argc > 1) {
        const char* end = argv[1] + std::strlen(argv[1]);
        auto [ptr, ec] = std::from_chars(argv[1], end, levels);
        // Comparing ptr with end refuses a number with something after it, such as "40x".
        if (ec != std::errc() || ptr != end || levels < 1) {
            std::fprintf(stderr, "usage: GameFrameBench [max-levels]  (a whole number, 1 or more; default %d)\n",
                         DEFAULT_LEVELS);
            return 2;
        }
    }
    Log::SetMinimumLevel(LogLevel::Warning);
    std::string folder;
    if (!PrepareBenchGame("GameFrameBench", folder))
        return 1;
    std::string error;
    Screen::SetSize(540, 1170);
    NullDevice device;
    // Set before the scene loads, so that the load and the first frame already find a device.
    RenderSystem::Instance().SetDevice(&device);

    const double loadStart = ThreadMs();
    if (!SceneLoader::LoadSceneChecked("Scenes/Main", error) || !Quorvel::QVBehaviour::GAME) {
        // LoadSceneChecked puts its reason in error; when that is empty, the missing game is
        // reported instead.
        std::fprintf(stderr, "GameFrameBench: %s\n", error.empty() ? "the main scene has no game" : error.c_str());
        return 1;
    }
    const double loadMs = ThreadMs() - loadStart;
    auto* bot = GameObject::Create("AutoPlayer")->AddComponent<Quorvel::AutoPlayer>();
    bot->shop = true;

    Application& app = Application::Instance();
    std::vector<double> frames;
    std::vector<std::string> changed; // per frame: the states entered during it ("" for none)
    std::string entered;
    // Subscribed after the load, so states entered during loading are not recorded. Several states
    // in one frame are joined, as in "win+home".
    Connection states = Quorvel::QVBehaviour::GAME->onStateChange.Subscribe(
        [&](Quorvel::Game::States s) { entered += std::string(entered.empty() ? "" : "+") + StateName(s); });
    std::set<std::string> maps;
    size_t played = 0;
    double lastProgress = Time::RealtimeSinceStartup();
    int result = 0;
    // Ends at whichever comes first: the cap on attempts, MAP_COUNT different maps, or a quit
    // request. Lost attempts count towards the cap too, and a map played again adds nothing to the
    // set.
    while (static_cast<int>(played) < levels && static_cast<int>(maps.size()) < MAP_COUNT && !app.IsQuitRequested()) {
        const double start = ThreadMs();
        app.Frame(FRAME);
        frames.push_back(ThreadMs() - start);
        // Pushed once per frame, just like the time above, so frames[i] and changed[i] describe
        // the same frame. Clearing entered afterwards keeps a state from being counted for the
        // next frame as well.
        changed.push_back(entered);
        entered.clear();
        if (bot->Attempts().size() != played) {
            played = bot->Attempts().size();
            maps.insert(bot->Attempts().back().map);
            lastProgress = Time::RealtimeSinceStartup();
        } else if (Time::RealtimeSinceStartup() - lastProgress > STALL_SECONDS) {
            // The limit is in real time, unlike the measurements, which are thread time. A stall
            // only ends the loop: the frames so far are still reported, and the exit code becomes
            // 1.
            std::fprintf(stderr, "GameFrameBench: no level ended within %.0f s, stopping\n", STALL_SECONDS);
            result = 1;
            break;
        }
    }
    // The statistics leave out the first frame, so at least two are needed; with one, `after`
    // would be empty and max_element below would have nothing to point at.
    if (frames.size() < 2) {
        std::fprintf(stderr, "GameFrameBench: no frames played\n");
        return 1;
    }

    const std::vector<double> after(frames.begin() + 1, frames.end());
    std::vector<double> changes;
    std::vector<std::pair<double, std::string>> worstChanges;
    // Starts at 1, which leaves out the first frame and keeps i - 1 valid. If a win falls in frame
    // 7 and nothing changes in frame 8, both are collected, labelled "win" and "after win". If
    // frame 8 changes state too, it is collected once, under its own state.
    for (size_t i = 1; i < frames.size(); ++i) {
        const bool change = !changed[i].empty();
        const bool afterChange = !changed[i - 1].empty();
        if (change || afterChange) {
            changes.push_back(frames[i]);
            worstChanges.emplace_back(frames[i], change ? changed[i] : "after " + changed[i - 1]);
        }
    }
    // Sorting through reverse iterators puts the slowest frame first; equal times are ordered by
    // label.
    std::sort(worstChanges.rbegin(), worstChanges.rend());
    const auto hitches = std::count_if(after.begin(), after.end(), [](double ms) { return ms > HITCH_MS; });

    std::printf("GameFrameBench: %zu levels on %zu maps, %zu frames\n", played, maps.size(), frames.size());
    std::printf("  scene load        %8.3f ms\n", loadMs);
    std::printf("  first frame       %8.3f ms\n", frames[0]);
    std::printf("  frame median      %8.3f ms\n", Percentile(after, 0.5));
    std::printf("  frame p99         %8.3f ms\n", Percentile(after, 0.99));
    std::printf("  frame max         %8.3f ms\n", *std::max_element(after.begin(), after.end()));
    std::printf("  frames > %.0f ms    %8ld\n", HITCH_MS, static_cast<long>(hitches));
    // The maximum needs its own test for an empty list, since max_element would return end();
    // Percentile handles that case itself.
    std::printf("  level-change frames %zu: median %.3f ms, max %.3f ms\n", changes.size(), Percentile(changes, 0.5),
                changes.empty() ? 0.0 : *std::max_element(changes.begin(), changes.end()));
    // Lists at most five frames, fewer when there were fewer level-change frames.
    for (size_t i = 0; i < std::min<size_t>(5, worstChanges.size()); ++i)
        std::printf("    %8.3f ms  %s\n", worstChanges[i].first, worstChanges[i].second.c_str());

    app.Quit();
    // The device is a local of main, so the render system lets go of it here, after Quit and
    // before it goes out of scope.
    RenderSystem::Instance().SetDevice(nullptr);
    std::error_code ec;
    // With an error code the call does not throw when the folder cannot be removed, and the
    // benchmark's result stands.
    std::filesystem::remove_all(folder, ec);
    return result;
}
