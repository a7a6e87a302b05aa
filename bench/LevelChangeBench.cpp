// The frames around level changes, with a render device that draws nothing: the game is driven through its
// states as its buttons drive it (start, win, next, start, lose, retry, start, back to the home screen), a
// second and a half of running between them, round after round over the maps. A change happens inside a frame
// (as a button press does, in the input stage), so its frame's time is the change plus the frame. Prints, for
// each kind of change, the median and the worst of its own frame and of the worst of the 30 frames after it
// (with the renderers culling looked at in the change's frame), the worst frame between the changes (the next
// map is loaded in one of them) and the worst frame of all after the first.
//
// usage: LevelChangeBench [rounds]   (default 12)
#include "bench/BenchGame.h"
#include "bench/NullDevice.h"

#include "game/core/Game.h"

#include "engine/app/Application.h"
#include "engine/assets/SceneLoader.h"
#include "engine/base/Log.h"
#include "engine/base/Screen.h"
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

using namespace Engine;
using States = Quorvel::Game::States;

namespace {

constexpr int DEFAULT_ROUNDS = 12;
constexpr double FRAME = 1.0 / 60.0;
constexpr int FRAMES_AFTER = 30;
constexpr int RUN_FRAMES = 90;

double ThreadMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Figures {
    std::vector<double> change; // the frame of the change
    std::vector<double> after;  // the worst of the frames after it
    std::vector<double> examined; // renderers culling looked at in the frame of the change
};

class Driver {
public:
    explicit Driver(Application& app) : _app(app) {}

    /// The change to `state` inside one frame, then the frames after it.
    void Change(const char* kind, States state)
    {
        const double start = ThreadMs();
        Quorvel::QVBehaviour::GAME->SetState(state);
        _app.Frame(FRAME);
        const double changeMs = ThreadMs() - start;
        _figures[kind].examined.push_back(RenderSystem::Instance().LastFrameStats().examinedRenderers);
        double worstAfter = 0.0;
        for (int i = 0; i < FRAMES_AFTER; ++i)
            worstAfter = std::max(worstAfter, TimedFrame());
        _figures[kind].change.push_back(changeMs);
        _figures[kind].after.push_back(worstAfter);
        _worst = std::max({_worst, changeMs, worstAfter});
    }

    /// The character runs (or the screen waits) for a while.
    void Run(int frames)
    {
        for (int i = 0; i < frames; ++i)
            _worstRunning = std::max(_worstRunning, TimedFrame());
    }

    double TimedFrame()
    {
        const double start = ThreadMs();
        _app.Frame(FRAME);
        return ThreadMs() - start;
    }

    void Print() const
    {
        std::printf("  %-8s %21s %21s   %s\n", "change", "its frame (med/max)", "30 after (med/max)",
                    "renderers examined (med)");
        for (const char* kind : {"start", "win", "next", "lose", "retry", "back"}) {
            auto it = _figures.find(kind);
            if (it == _figures.end())
                continue;
            const Figures& f = it->second;
            std::printf("  %-8s %9.3f %9.3f ms  %9.3f %9.3f ms   %6.0f   (%zu)\n", kind, Median(f.change),
                        *std::max_element(f.change.begin(), f.change.end()), Median(f.after),
                        *std::max_element(f.after.begin(), f.after.end()), Median(f.examined), f.change.size());
        }
        std::printf("  worst frame between the changes: %.3f ms\n", _worstRunning);
        std::printf("  worst frame after the first: %.3f ms\n", std::max(_worst, _worstRunning));
    }

private:
    Application& _app;
    std::map<std::string, Figures> _figures;
    double _worst = 0.0;
    double _worstRunning = 0.0;
};

} // namespace

int main(int argc, char** argv)
{
    int rounds = DEFAULT_ROUNDS;
    if (argc > 1) {
        const char* end = argv[1] + std::strlen(argv[1]);
        auto [ptr, ec] = std::from_chars(argv[1], end, rounds);
        if (ec != std::errc() || ptr != end || rounds < 1) {
            std::fprintf(stderr, "usage: LevelChangeBench [rounds]  (a whole number, 1 or more; default %d)\n",
                         DEFAULT_ROUNDS);
            return 2;
        }
    }
    Log::SetMinimumLevel(LogLevel::Warning);
    std::string folder;
    if (!PrepareBenchGame("LevelChangeBench", folder))
        return 1;
    std::string error;
    Screen::SetSize(540, 1170);
    NullDevice device;
    RenderSystem::Instance().SetDevice(&device);
    if (!SceneLoader::LoadSceneChecked("Scenes/Main", error) || !Quorvel::QVBehaviour::GAME) {
        std::fprintf(stderr, "LevelChangeBench: %s\n", error.empty() ? "the main scene has no game" : error.c_str());
        return 1;
    }

    Application& app = Application::Instance();
    Driver driver(app);
    const double firstStart = ThreadMs();
    app.Frame(FRAME);
    const double firstMs = ThreadMs() - firstStart;
    driver.Run(RUN_FRAMES);
    for (int round = 0; round < rounds; ++round) {
        driver.Change("start", States::Playing);
        driver.Run(RUN_FRAMES);
        driver.Change("win", States::Win);
        driver.Run(RUN_FRAMES);
        driver.Change("next", States::Home);
        driver.Run(RUN_FRAMES);
        driver.Change("start", States::Playing);
        driver.Run(RUN_FRAMES);
        driver.Change("lose", States::Lose);
        driver.Run(RUN_FRAMES);
        driver.Change("retry", States::Home);
        driver.Run(RUN_FRAMES);
        driver.Change("start", States::Playing);
        driver.Run(RUN_FRAMES);
        driver.Change("back", States::Home);
        driver.Run(RUN_FRAMES);
    }
    std::printf("LevelChangeBench: %d rounds (each: win and next, lose and retry, back home)\n", rounds);
    std::printf("  first frame %.3f ms\n", firstMs);
    driver.Print();

    app.Quit();
    RenderSystem::Instance().SetDevice(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}
