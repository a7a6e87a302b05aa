// Start-up to the first frame, as the runner does it: the framework's settings, the save store, the main scene
// and its first frame, headless and in a window (with the first frame drawn and waited for on the GPU; needs a
// display, e.g. under xvfb-run). Each start is measured in a fresh process (this program runs itself again), as
// the caches of a start would flatter the next; prints the median and fastest of the runs.
//
// usage: StartupBench [runs]   (default 9)
#include "bench/BenchGame.h"
#include "game/core/Game.h"

#include "engine/app/Application.h"
#include "engine/assets/SceneLoader.h"
#include "engine/base/Log.h"
#include "engine/base/Screen.h"
#include "engine/platform/gl/GlDevice.h"
#include "engine/platform/glfw/GlfwWindow.h"
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

using namespace Engine;

namespace {

using Clock = std::chrono::steady_clock;

/// One start in this process: prints "<ms>" on success.
int StartOnce(bool windowed)
{
    const auto begin = Clock::now();
    Log::SetMinimumLevel(LogLevel::Warning);
    std::string folder;
    if (!PrepareBenchGame("StartupBench", folder))
        return 1;
    std::string error;
    std::unique_ptr<GlfwWindow> window;
    std::unique_ptr<GlDevice> device;
    if (windowed) {
        window = std::make_unique<GlfwWindow>();
        WindowSettings settings;
        settings.visible = false;
        settings.vsync = false;
        if (!window->Open(settings, error)) {
            std::fprintf(stderr, "StartupBench: %s\n", error.c_str());
            return 1;
        }
        device = std::make_unique<GlDevice>(ShaderDialect::Desktop330, 4);
        if (!device->Initialize(error)) {
            std::fprintf(stderr, "StartupBench: %s\n", error.c_str());
            return 1;
        }
        RenderSystem::Instance().SetDevice(device.get());
    }
    if (!SceneLoader::LoadSceneChecked("Scenes/Main", error)) {
        std::fprintf(stderr, "StartupBench: %s\n", error.c_str());
        return 1;
    }
    Application::Instance().Frame(1.0 / 60.0);
    if (device)
        device->Finish();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    std::printf("%.3f\n", ms);
    std::fflush(stdout);
    Application::Instance().Quit();
    RenderSystem::Instance().SetDevice(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}

/// Runs this program again `runs` times for one kind of start; the times in milliseconds.
std::vector<double> Starts(const char* self, const char* kind, int runs)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const std::string command = "'" + std::string(self) + "' --once " + kind;
        FILE* child = ::popen(command.c_str(), "r");
        if (!child)
            break;
        char line[64] = {};
        const bool read = std::fgets(line, sizeof line, child) != nullptr;
        if (::pclose(child) != 0 || !read)
            break;
        times.push_back(std::strtod(line, nullptr));
    }
    return times;
}

void Report(const char* kind, std::vector<double> times)
{
    if (times.empty()) {
        std::printf("  %-9s not measured (see the messages above)\n", kind);
        return;
    }
    std::sort(times.begin(), times.end());
    std::printf("  %-9s median %8.2f ms   fastest %8.2f ms   (%zu runs)\n", kind, times[times.size() / 2], times[0],
                times.size());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--once") == 0)
        return StartOnce(std::strcmp(argv[2], "windowed") == 0);
    int runs = 9;
    if (argc > 1) {
        const char* end = argv[1] + std::strlen(argv[1]);
        auto [ptr, ec] = std::from_chars(argv[1], end, runs);
        if (ec != std::errc() || ptr != end || runs < 1) {
            std::fprintf(stderr, "usage: StartupBench [runs]  (a whole number, 1 or more; default 9)\n");
            return 2;
        }
    }
    // Our own path, not outside input; quoted for the shell of popen.
    if (std::strchr(argv[0], '\'')) {
        std::fprintf(stderr, "StartupBench: run it from a path without quotes\n");
        return 2;
    }
    std::printf("StartupBench: start-up to the first frame\n");
    Report("headless", Starts(argv[0], "headless", runs));
    Report("windowed", Starts(argv[0], "windowed", runs));
    return 0;
}
