#pragma once

#include <functional>
#include <string>

namespace Engine {

struct BrowserOptions {
    /// The page's canvas.
    std::string canvas = "#canvas";
    /// Multisampling of the scene; 0 or 1 for none (a phone's fill rate is better spent on pixels).
    int msaaSamples = 0;
    /// Called after each frame with the seconds the frame took on the main thread (the page's probes read it).
    std::function<void(double frameSeconds)> onFrame;
};

/// Runs the game in the page: opens the canvas's WebGL 2 context and the page's sound output, then returns and lets the browser's frame
/// callback run a frame at every display refresh with the measured real delta. A hidden page gets no frames:
/// its pause (and the save that comes with it) is delivered at once, and the resume restarts the clock so the
/// time away is not played. Returns 0, or 1 with an error line when WebGL 2 is missing; the page is told when
/// the first frame is on screen (Module.onFirstFrame).
int RunInBrowser(BrowserOptions options);

} // namespace Engine
