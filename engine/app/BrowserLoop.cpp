#include "engine/app/BrowserLoop.h"

#include "engine/app/Application.h"
#include "engine/audio/AudioSystem.h"
#include "engine/base/Log.h"
#include "engine/platform/gl/GlDevice.h"
#include "engine/platform/openal/OpenALAudioBackend.h"
#include "engine/platform/web/WebWindow.h"
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <chrono>
#include <memory>

namespace Engine {

namespace {

// Longest frame the game is handed: a tab that stalls (a debugger, a slow phone) slows the game down rather than
// letting the runner skip through walls.
constexpr double MAX_FRAME_SECONDS = 0.1;

struct BrowserState {
    BrowserOptions options;
    WebWindow window;
    std::unique_ptr<GlDevice> device;
    double last = -1.0;
    bool firstFrameShown = false;
};

bool RunFrame(BrowserState& state, double now)
{
    Application& app = Application::Instance();
    if (app.HasQuit() || app.IsQuitRequested()) {
        app.Quit();
        RenderSystem::Instance().SetDevice(nullptr);
        return false;
    }
    state.window.Refit();
    const double delta = state.last < 0.0 ? 1.0 / 60.0 : std::clamp(now - state.last, 0.0, MAX_FRAME_SECONDS);
    state.last = now;
    const auto begun = std::chrono::steady_clock::now();
    app.Frame(delta);
    if (state.options.onFrame)
        state.options.onFrame(std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count());
    if (!state.firstFrameShown) {
        state.firstFrameShown = true;
        WebWindow::TellFirstFrame();
    }
    return true;
}

} // namespace

int RunInBrowser(BrowserOptions options)
{
    static BrowserState state; // lives as long as the page
    state.options = std::move(options);
    std::string error;
    if (!state.window.Open(state.options.canvas, error)) {
        Log::Error("Page: " + error);
        return 1;
    }
    state.device = std::make_unique<GlDevice>(ShaderDialect::Es300, state.options.msaaSamples);
    if (!state.device->Initialize(error)) {
        Log::Error("Page: " + error);
        return 1;
    }
    // Each question for GL errors makes the page wait for the GPU process: ask about every five seconds.
    state.device->SetErrorCheckInterval(300);
    Log::Info("Page: " + state.device->Description());
    RenderSystem::Instance().SetDevice(state.device.get());
    // The toolchain's OpenAL plays through the page's Web Audio; the browser lets it sound from the first touch
    // or key on. Without it the game goes on silently (the backend says why once).
    AudioSystem::Instance().UseBackend(std::make_unique<OpenALAudioBackend>());

    state.window.onPause = [](bool paused) {
        Application& app = Application::Instance();
        app.SetPaused(paused);
        app.DeliverPause();
        if (!paused)
            state.last = -1.0; // the time spent hidden is not played
    };
    WebWindow::RunEveryFrame([](double now) { return RunFrame(state, now); });
    return 0;
}

} // namespace Engine
