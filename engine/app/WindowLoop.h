#pragma once

#include <string>

namespace Engine {

struct WindowOptions {
    int width = 540;   // a 9:19.5 phone held upright
    int height = 1170;
    /// Frames to run before quitting; 0 runs until the window is closed or the game quits.
    int frames = 0;
    /// When set, the last frame is written there as a PNG (the window stays hidden, at exactly the size
    /// asked for, and `frames` 0 counts as 1).
    std::string screenshotPath;
    /// Seconds per frame handed to the game; 0 measures real time (fixed steps make screenshots repeatable).
    double frameTime = 0.0;
    bool vsync = true;
    bool fullscreen = false;
    int msaaSamples = 4;
    std::string title = "Runner";
};

/// Runs the game in a window: polls events, runs a frame with the measured real delta (the renderer draws in
/// its stage), shows it, and at the end runs the quit steps. Returns 0, or 1 when no window or GL context
/// could be had, or when the screenshot could not be written (each with an error line).
int RunWindowed(const WindowOptions& options);

} // namespace Engine
