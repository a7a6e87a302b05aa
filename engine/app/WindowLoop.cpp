#include "engine/app/WindowLoop.h"

#include "engine/app/Application.h"
#include "engine/audio/AudioSystem.h"
#include "engine/base/Log.h"
#include "engine/platform/gl/GlDevice.h"
#include "engine/platform/glfw/GlfwWindow.h"
#include "engine/platform/openal/OpenALAudioBackend.h"
#include "engine/render/Screenshot.h"
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <memory>

namespace Engine {

int RunWindowed(const WindowOptions& options)
{
    const bool capture = !options.screenshotPath.empty();
    WindowSettings settings;
    settings.width = options.width;
    settings.height = options.height;
    settings.title = options.title;
    settings.vsync = options.vsync && !capture;
    settings.fullscreen = options.fullscreen && !capture;
    settings.visible = !capture;
    settings.fitToMonitor = !capture;

    GlfwWindow window;
    std::string error;
    if (!window.Open(settings, error)) {
        Log::Error("Window: " + error);
        return 1;
    }
    GlDevice device(ShaderDialect::Desktop330, options.msaaSamples);
    if (!device.Initialize(error)) {
        Log::Error("Window: " + error);
        return 1;
    }
    Log::Info("Window: " + device.Description());
    RenderSystem& renderer = RenderSystem::Instance();
    renderer.SetDevice(&device);
    // A player's window sounds on the system's device (without one the game goes on silently, said once); a
    // screenshot run stays as quiet as a headless one.
    AudioSystem& audio = AudioSystem::Instance();
    if (!capture)
        audio.UseBackend(std::make_unique<OpenALAudioBackend>());

    Application& app = Application::Instance();
    window.onPause = [&app](bool paused) { app.SetPaused(paused); };
    window.onCloseRequested = [&app] { app.RequestQuit(); };
    const int frames = capture ? std::max(options.frames, 1) : options.frames;
    int result = 0;
    double last = window.Time();
    for (int frame = 0; frames == 0 || frame < frames; ++frame) {
        window.PollEvents();
        if (window.ShouldClose() || app.IsQuitRequested() || app.HasQuit())
            break;
        const double now = window.Time();
        double delta = options.frameTime > 0.0 ? options.frameTime : now - last;
        if (frame == 0 && options.frameTime <= 0.0)
            delta = 1.0 / 60.0; // the first frame has no previous one to measure from
        last = now;
        app.Frame(delta);
        if (capture && frame + 1 == frames && !Screenshot::Write(options.screenshotPath, error)) {
            Log::Error("Screenshot: " + error);
            result = 1;
        }
        window.SwapBuffers();
    }

    // Quit steps while the context still exists; nothing on the GPU is touched by them.
    app.Quit();
    renderer.SetDevice(nullptr);
    if (!capture)
        audio.UseBackend(nullptr); // the device closes here, not in the statics' teardown
    return result;
}

} // namespace Engine
