#pragma once

#include <functional>
#include <memory>
#include <string>

namespace Engine {

struct WindowSettings {
    int width = 540;   // window size in screen coordinates: a 9:19.5 phone held upright
    int height = 1170;
    std::string title = "Runner";
    bool visible = true;
    bool resizable = true;
    bool vsync = true;
    bool fullscreen = false;
    /// Shrinks a window taller or wider than the monitor's work area, keeping its shape.
    bool fitToMonitor = true;
    /// OpenGL ES 3.0 instead of desktop OpenGL 3.3 core (checks the shaders as the web build will run them).
    bool openGlEs = false;
};

/// The desktop window and its GL context. Framebuffer size and pixel density go to Screen, mouse and keys
/// to Input (positions in framebuffer pixels, origin top left, so they match the interface's coordinates),
/// focus changes and the close button to whoever owns the main loop (onPause, onCloseRequested). F11 toggles
/// fullscreen.
class GlfwWindow {
public:
    GlfwWindow();
    ~GlfwWindow();
    GlfwWindow(const GlfwWindow&) = delete;
    GlfwWindow& operator=(const GlfwWindow&) = delete;

    /// Opens the window and makes its context current; false with a reason (no display, no GL 3.3...).
    [[nodiscard]] bool Open(const WindowSettings& settings, std::string& error);
    void Close();
    bool IsOpen() const;
    bool ShouldClose() const;
    void PollEvents();
    void SwapBuffers();
    /// Makes this window's GL context the current one (after another window took it).
    void MakeCurrent();
    void SetFullscreen(bool fullscreen);
    bool IsFullscreen() const;
    void ToggleFullscreen() { SetFullscreen(!IsFullscreen()); }

    int FramebufferWidth() const;
    int FramebufferHeight() const;
    /// Framebuffer pixels per window unit, or the monitor's content scale where that is larger.
    float PixelDensity() const;
    bool IsOpenGlEs() const;
    /// Seconds on a steady clock.
    double Time() const;

    /// Focus lost or the window minimised (true), focus back (false).
    std::function<void(bool paused)> onPause;
    /// The user closed the window (ShouldClose turns true as well).
    std::function<void()> onCloseRequested;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace Engine
