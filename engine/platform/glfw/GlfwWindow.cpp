/*
 * Runs one GLFW window and its GL context, and turns GLFW's C callbacks into engine events.
 * Opening starts GLFW once, sets hints for desktop GL or ES, creates the window and registers
 * callbacks that find their state through the window's user pointer. From then on, polling drives
 * those callbacks, which push pointer and key events to Input, publish size and density to Screen,
 * and call the owner's pause and close hooks. Most queries tolerate a window that is not open and
 * return a neutral value.
 */
#include "engine/platform/glfw/GlfwWindow.h"

#include "engine/base/Log.h"
#include "engine/base/Screen.h"
#include "engine/input/Input.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

// GLFW starts with the first window and stays up for the life of the process: terminating it unloads the
// GL driver, whose teardown leaks, and opening the next window would load it all again.
bool g_glfwStarted = false;
// Keeps the latest GLFW error text so that Open can add it to its own message; GLFW reports
// details through the callback, not through return values.
std::string g_lastGlfwError;

void OnGlfwError(int code, const char* description)
{
    g_lastGlfwError = std::string(description ? description : "unknown error") + " (" + std::to_string(code) + ")";
}

// Returns false and leaves `out` unset for keys the engine does not use, so callers must check the
// result before reading it. Both Enter keys give the same Key.
bool MapKey(int glfwKey, Key& out)
{
    switch (glfwKey) {
    case GLFW_KEY_LEFT: out = Key::Left; return true;
    case GLFW_KEY_RIGHT: out = Key::Right; return true;
    case GLFW_KEY_A: out = Key::A; return true;
    case GLFW_KEY_D: out = Key::D; return true;
    case GLFW_KEY_SPACE: out = Key::Space; return true;
    case GLFW_KEY_ENTER:
    case GLFW_KEY_KP_ENTER: out = Key::Enter; return true;
    case GLFW_KEY_ESCAPE: out = Key::Escape; return true;
    case GLFW_KEY_F11: out = Key::F11; return true;
    default: return false;
    }
}

} // namespace

struct GlfwWindow::Impl {
    GlfwWindow* owner = nullptr;
    GLFWwindow* window = nullptr;
    bool es = false;
    bool fullscreen = false;
    bool pointerDown = false;
    // Filled on entering fullscreen and used to put the window back where it was on leaving it.
    int windowedX = 0, windowedY = 0, windowedW = 0, windowedH = 0;

    // Valid only once Open has stored the user pointer; the Impl lives on the heap, so its address
    // holds for the window's life.
    static Impl& From(GLFWwindow* w) { return *static_cast<Impl*>(glfwGetWindowUserPointer(w)); }

    void Pause(bool paused) const
    {
        if (owner->onPause)
            owner->onPause(paused);
    }

    // Cursor positions arrive in window units, which may be coarser than pixels. With a 540x1170
    // window on a 1080x2340 framebuffer, (270, 100) becomes (540, 200). The max() avoids dividing
    // by zero when the window reports no size.
    Vector2 ToPixels(double x, double y) const
    {
        int ww = 1, wh = 1, fw = 1, fh = 1;
        glfwGetWindowSize(window, &ww, &wh);
        glfwGetFramebufferSize(window, &fw, &fh);
        return {static_cast<float>(x * fw / std::max(ww, 1)), static_cast<float>(y * fh / std::max(wh, 1))};
    }

    // Where window units already are pixels the ratio stays 1 even on a dense screen, so the
    // content scale supplies the density: 540/540 with a scale of 1.5 gives 1.5.
    float Density() const
    {
        int ww = 1, wh = 1, fw = 1, fh = 1;
        glfwGetWindowSize(window, &ww, &wh);
        glfwGetFramebufferSize(window, &fw, &fh);
        float sx = 1.0f, sy = 1.0f;
        glfwGetWindowContentScale(window, &sx, &sy);
        return std::max(static_cast<float>(fw) / static_cast<float>(std::max(ww, 1)), sx);
    }

    void PublishSize() const
    {
        int fw = 1, fh = 1;
        glfwGetFramebufferSize(window, &fw, &fh);
        Screen::SetSize(fw, fh);
        Screen::SetDpi(Density());
    }
};

GlfwWindow::GlfwWindow() : _impl(std::make_unique<Impl>()) { _impl->owner = this; }

GlfwWindow::~GlfwWindow() { Close(); }

bool GlfwWindow::Open(const WindowSettings& settings, std::string& error)
{
    // A window opened earlier is gone even if the new one fails to open.
    Close();
    // Set before glfwInit, which GLFW allows, so that a failed start is recorded too.
    glfwSetErrorCallback(OnGlfwError);
    if (!g_glfwStarted) {
        if (!glfwInit()) {
            error = "cannot start GLFW: " + (g_lastGlfwError.empty() ? std::string("no display?") : g_lastGlfwError);
            return false;
        }
        g_glfwStarted = true;
    }

    // Hints persist between windows, so a previous Open's choices are reset first.
    glfwDefaultWindowHints();
    if (settings.openGlEs) {
        glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    } else {
        glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_API);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
        glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
        glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    }
    glfwWindowHint(GLFW_VISIBLE, settings.visible ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_RESIZABLE, settings.resizable ? GLFW_TRUE : GLFW_FALSE);
    // Visible windows grow with the monitor's scale (sharp on dense screens); hidden ones (captures, tests)
    // keep exactly the size asked for.
    glfwWindowHint(GLFW_SCALE_TO_MONITOR, settings.visible ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_DEPTH_BITS, 0); // the scene has a depth buffer of its own
    glfwWindowHint(GLFW_STENCIL_BITS, 0);
    glfwWindowHint(GLFW_SAMPLES, 0);

    int width = std::max(settings.width, 1);
    int height = std::max(settings.height, 1);
    if (settings.fitToMonitor && settings.visible && !settings.fullscreen) {
        if (GLFWmonitor* monitor = glfwGetPrimaryMonitor()) {
            int x = 0, y = 0, w = 0, h = 0;
            glfwGetMonitorWorkarea(monitor, &x, &y, &w, &h);
            // The largest scale, never above 1, that leaves a margin for borders and title bar.
            // For 540x1170 on a 1920x1040 work area the height decides: 0.92 * 1040 / 1170 is
            // about 0.818, giving 442x957. An empty work area leaves the size alone.
            const double fit = std::min({1.0, w > 0 ? 0.95 * w / width : 1.0, h > 0 ? 0.92 * h / height : 1.0});
            width = std::max(1, static_cast<int>(std::lround(width * fit)));
            height = std::max(1, static_cast<int>(std::lround(height * fit)));
        }
    }
    // Drops older messages so that a failure below reports its own cause.
    g_lastGlfwError.clear();
    _impl->window = glfwCreateWindow(width, height, settings.title.c_str(), nullptr, nullptr);
    if (!_impl->window) {
        error = "cannot open a window with " + std::string(settings.openGlEs ? "OpenGL ES 3.0" : "OpenGL 3.3 core") +
                ": " + (g_lastGlfwError.empty() ? std::string("unknown reason") : g_lastGlfwError);
        return false;
    }
    _impl->es = settings.openGlEs;
    GLFWwindow* w = _impl->window;
    // Must come before the callbacks are registered, since each of them reads it.
    glfwSetWindowUserPointer(w, _impl.get());
    glfwMakeContextCurrent(w);
    // Applies to the current context, so it has to follow glfwMakeContextCurrent.
    glfwSwapInterval(settings.vsync ? 1 : 0);

    glfwSetFramebufferSizeCallback(w, [](GLFWwindow* win, int, int) { Impl::From(win).PublishSize(); });
    glfwSetWindowContentScaleCallback(w, [](GLFWwindow* win, float, float) { Impl::From(win).PublishSize(); });
    glfwSetWindowFocusCallback(w, [](GLFWwindow* win, int focused) { Impl::From(win).Pause(!focused); });
    // Shares the hook with focus changes, so onPause can get the same value twice in a row.
    glfwSetWindowIconifyCallback(w, [](GLFWwindow* win, int iconified) { Impl::From(win).Pause(iconified); });
    glfwSetMouseButtonCallback(w, [](GLFWwindow* win, int button, int action, int) {
        if (button != GLFW_MOUSE_BUTTON_LEFT || (action != GLFW_PRESS && action != GLFW_RELEASE))
            return;
        Impl& impl = Impl::From(win);
        double x = 0, y = 0;
        glfwGetCursorPos(win, &x, &y);
        PointerEvent event;
        event.phase = action == GLFW_PRESS ? PointerPhase::Down : PointerPhase::Up;
        event.position = impl.ToPixels(x, y);
        // Opens or ends the span in which cursor moves are reported, and tells Close whether a
        // press is still unfinished.
        impl.pointerDown = action == GLFW_PRESS;
        Input::Instance().PushPointer(event);
    });
    glfwSetCursorPosCallback(w, [](GLFWwindow* win, double x, double y) {
        // A finger only exists while it touches: the mouse reports moves while its button is held.
        Impl& impl = Impl::From(win);
        if (!impl.pointerDown)
            return;
        PointerEvent event;
        event.phase = PointerPhase::Move;
        event.position = impl.ToPixels(x, y);
        Input::Instance().PushPointer(event);
    });
    glfwSetKeyCallback(w, [](GLFWwindow* win, int glfwKey, int, int action, int) {
        // Holding a key down yields one press and one release, without repeats between them.
        if (action == GLFW_REPEAT)
            return;
        Key key;
        if (!MapKey(glfwKey, key))
            return;
        KeyEvent event;
        event.key = key;
        event.pressed = action == GLFW_PRESS;
        Input::Instance().PushKey(event);
        if (key == Key::F11 && event.pressed)
            Impl::From(win).owner->ToggleFullscreen();
    });
    glfwSetWindowCloseCallback(w, [](GLFWwindow* win) {
        if (GlfwWindow* owner = Impl::From(win).owner; owner->onCloseRequested)
            owner->onCloseRequested();
    });

    // The window is created at its windowed size first, so SetFullscreen has a position and size
    // to save for the way back.
    if (settings.fullscreen)
        SetFullscreen(true);
    // The size callbacks report changes only, so the initial size is published by hand.
    _impl->PublishSize();
    return true;
}

// Does nothing without a window, which lets Open and the destructor call it freely. The GL context
// goes with the window, so GL objects must be released before this.
void GlfwWindow::Close()
{
    if (!_impl->window)
        return;
    if (_impl->pointerDown) {
        // A press in progress ends with the window.
        PointerEvent event;
        event.phase = PointerPhase::Cancel;
        Input::Instance().PushPointer(event);
        _impl->pointerDown = false;
    }
    glfwDestroyWindow(_impl->window);
    _impl->window = nullptr;
}

bool GlfwWindow::IsOpen() const { return _impl->window != nullptr; }

// A missing window counts as closing, so a loop testing this ends instead of spinning.
bool GlfwWindow::ShouldClose() const { return !_impl->window || glfwWindowShouldClose(_impl->window); }

// The callbacks registered in Open run inside this call, on the calling thread.
void GlfwWindow::PollEvents() { glfwPollEvents(); }

void GlfwWindow::SwapBuffers()
{
    if (_impl->window)
        glfwSwapBuffers(_impl->window);
}

void GlfwWindow::MakeCurrent()
{
    if (_impl->window)
        glfwMakeContextCurrent(_impl->window);
}

void GlfwWindow::SetFullscreen(bool fullscreen)
{
    Impl& impl = *_impl;
    if (!impl.window || fullscreen == impl.fullscreen)
        return;
    if (fullscreen) {
        GLFWmonitor* monitor = glfwGetPrimaryMonitor();
        if (!monitor)
            return;
        // Saved before the switch, because afterwards GLFW would report the fullscreen geometry.
        glfwGetWindowPos(impl.window, &impl.windowedX, &impl.windowedY);
        glfwGetWindowSize(impl.window, &impl.windowedW, &impl.windowedH);
        const GLFWvidmode* mode = glfwGetVideoMode(monitor);
        glfwSetWindowMonitor(impl.window, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
    } else {
        glfwSetWindowMonitor(impl.window, nullptr, impl.windowedX, impl.windowedY, impl.windowedW, impl.windowedH, 0);
    }
    // Reached only after a switch was requested; without a monitor the flag keeps its old value.
    impl.fullscreen = fullscreen;
    impl.PublishSize();
}

bool GlfwWindow::IsFullscreen() const { return _impl->fullscreen; }

int GlfwWindow::FramebufferWidth() const
{
    int w = 0, h = 0;
    if (_impl->window)
        glfwGetFramebufferSize(_impl->window, &w, &h);
    return w;
}

int GlfwWindow::FramebufferHeight() const
{
    int w = 0, h = 0;
    if (_impl->window)
        glfwGetFramebufferSize(_impl->window, &w, &h);
    return h;
}

float GlfwWindow::PixelDensity() const { return _impl->window ? _impl->Density() : 1.0f; }

bool GlfwWindow::IsOpenGlEs() const { return _impl->es; }

// Counts from GLFW's start, not from Open, so it runs on across windows.
double GlfwWindow::Time() const { return glfwGetTime(); }

} // namespace Engine
