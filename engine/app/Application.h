#pragma once

#include <functional>

namespace Engine {

/// The main loop: one call to Frame runs every stage of a frame in the engine's fixed order, and the frame's
/// systems in the one order written in its constructor. Headless runs drive it with a fixed real delta; the
/// window drives it with measured time.
class Application {
public:
    static Application& Instance();

    /// Runs one frame with `realDelta` seconds of real time since the previous one.
    void Frame(double realDelta);
    /// Runs `frames` frames of `frameTime` seconds each (stops early when quit is requested).
    void RunFrames(int frames, double frameTime);

    /// Pause (focus lost) or resume, delivered between frames (a phone's browser reports it between them too).
    void SetPaused(bool paused);
    /// Delivers a pause or resume asked for since the last frame now, between frames: a hidden browser page runs
    /// no frames that would deliver it (the end of every frame calls it too).
    void DeliverPause();
    bool IsPaused() const { return _paused; }
    /// Runs the quit steps, then the disable and destruction steps of every object, and saves preferences.
    void Quit();
    void RequestQuit() { _quitRequested = true; }
    bool IsQuitRequested() const { return _quitRequested; }
    bool HasQuit() const { return _quit; }

    /// Destroys every object and resets clocks, lifecycle, routines and modules: a fresh engine for the next test or run.
    void ResetEngine();

    /// Called once after every frame (the window presents, tests record).
    std::function<void()> onFrameEnd;

private:
    Application();
    bool _paused = false;
    bool _pendingPauseChange = false;
    bool _pendingPause = false;
    bool _quitRequested = false;
    bool _quit = false;
};

} // namespace Engine
