#pragma once

#include "engine/input/TouchFilter.h"

#include <functional>
#include <string>

namespace Engine {

/// The page's canvas as the game's screen, with its WebGL 2 context. It fills the page at the device's pixel
/// ratio (capped: Screen::PixelRatioFor) and follows resizes and rotations; the safe-area insets the page
/// reports go to Screen::SetInsets. One finger steers and presses as the mouse does (TouchFilter); the mouse and
/// the arrow keys, A, D, Space, Enter and Escape work as on the desktop. The page's visibility goes to onPause:
/// a hidden page runs no frames, so the owner must deliver it at once.
class WebWindow {
public:
    WebWindow() = default;
    ~WebWindow();
    WebWindow(const WebWindow&) = delete;
    WebWindow& operator=(const WebWindow&) = delete;

    /// Takes the canvas `selector` ("#canvas") and makes its WebGL 2 context current; false with a reason.
    [[nodiscard]] bool Open(const std::string& selector, std::string& error);
    void Close();
    /// Follows the canvas's layout size, the pixel ratio and the insets: called once a frame before it runs. It
    /// measures the page only after a resize or rotation event, and once every REMEASURE_FRAMES frames for what no
    /// event announces: asking the page for its layout every frame costs the main thread for nothing.
    void Refit();
    static constexpr int REMEASURE_FRAMES = 60;
    int FramebufferWidth() const { return _width; }
    int FramebufferHeight() const { return _height; }
    double PixelRatio() const { return _ratio; }

    /// Calls `frame` at every display refresh of the page, with the browser's clock in seconds, until it answers
    /// false. Returns at once: the page's event loop makes the calls.
    static void RunEveryFrame(std::function<bool(double seconds)> frame);
    /// Tells the page that the first frame is on screen (Module.onFirstFrame).
    static void TellFirstFrame();

    /// The page was hidden (true) or shown again (false).
    std::function<void(bool paused)> onPause;

private:
    void PushTouches(const void* touchEvent, TouchFilter::Phase phase);
    void EndPress();
    /// Page coordinates (layout pixels) to the canvas's drawing pixels.
    Vector2 ToPixels(double clientX, double clientY) const;
    void Measure();

    std::string _selector;
    long _context = 0; // EMSCRIPTEN_WEBGL_CONTEXT_HANDLE
    int _width = 0;
    int _height = 0;
    double _ratio = 1.0;
    double _cssWidth = 0.0;
    double _cssHeight = 0.0;
    double _originX = 0.0;
    double _originY = 0.0;
    bool _mouseDown = false;
    bool _layoutChanged = true; // a resize or rotation since the last measure
    int _framesSinceMeasure = 0;
    TouchFilter _touches;
};

} // namespace Engine
