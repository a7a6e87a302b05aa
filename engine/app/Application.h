#pragma once

#include "engine/scene/FrameSystem.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Engine {

/// The main loop: one call to Frame runs every stage of a frame in the engine's fixed order.
/// Headless runs drive it with a fixed real delta; the window drives it with measured time.
class Application {
public:
    static Application& Instance();

    /// Runs one frame with `realDelta` seconds of real time since the previous one.
    void Frame(double realDelta);
    /// Runs `frames` frames of `frameTime` seconds each (stops early when quit is requested).
    void RunFrames(int frames, double frameTime);

    /// Registers a module for its stages; modules with a lower order run first within a stage.
    void RegisterSystem(FrameSystem* system, int order = 0);
    void UnregisterSystem(FrameSystem* system);

    /// Pause (focus lost) or resume, delivered between frames as the platform does.
    void SetPaused(bool paused);
    bool IsPaused() const { return _paused; }
    /// Runs the quit steps, then the disable and destruction steps of every object, and saves preferences.
    void Quit();
    void RequestQuit() { _quitRequested = true; }
    bool IsQuitRequested() const { return _quitRequested; }
    bool HasQuit() const { return _quit; }

    /// Destroys every object and resets clocks, scheduler and modules: a fresh engine for the next test or run.
    void ResetEngine();

    /// Called once after every frame (the window presents, tests record).
    std::function<void()> onFrameEnd;

private:
    Application() = default;
    void RunStage(FrameStage stage);

    struct SystemEntry {
        FrameSystem* system;
        int order;
    };
    std::vector<SystemEntry> _systems;
    bool _paused = false;
    bool _pendingPauseChange = false;
    bool _pendingPause = false;
    bool _quitRequested = false;
    bool _quit = false;
};

} // namespace Engine
