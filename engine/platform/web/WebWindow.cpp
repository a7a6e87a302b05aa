/*
 * Ties a page canvas to the engine: it creates the WebGL 2 context, turns browser mouse, touch and
 * key events into Input events, and keeps Screen in step with the canvas size. Open registers the
 * handlers with this window as their user data, and Close removes them before destroying the
 * context. Layout events merely set a flag; Refit acts on it by calling Measure, whose origin and
 * ratio ToPixels then uses for pointer positions. The frame loop is separate from any window and
 * lives in g_frame.
 */
#include "engine/platform/web/WebWindow.h"

#include "engine/base/Log.h"
#include "engine/base/Screen.h"
#include "engine/input/Input.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstring>

namespace Engine {

namespace {

// The page's safe-area insets in layout pixels, read from CSS (the page puts env(safe-area-inset-*) on its root
// as padding of an invisible probe element).
EM_JS(void, runner_read_insets, (double* out), {
    var probe = document.getElementById('safe-area-probe');
    var style = probe ? getComputedStyle(probe) : null;
    var sides = ['paddingLeft', 'paddingTop', 'paddingRight', 'paddingBottom'];
    for (var i = 0; i < 4; ++i) {
        // parseFloat drops the unit, so "12px" gives 12, while text without a number gives NaN,
        // which the next line turns into 0.
        var value = style ? parseFloat(style[sides[i]]) : 0;
        // out is a byte address and HEAPF64 is indexed in 8-byte doubles, hence the shift by 3:
        // address 64 is index 8.
        HEAPF64[(out >> 3) + i] = isFinite(value) ? value : 0;
    }
});

// Where the canvas sits on the page, in layout pixels (it is centred when the page is wider than a portrait
// screen).
EM_JS(void, runner_canvas_origin, (const char* selector, double* out), {
    var canvas = document.querySelector(UTF8ToString(selector));
    var rect = canvas ? canvas.getBoundingClientRect() : { left: 0, top: 0 };
    HEAPF64[out >> 3] = rect.left;
    HEAPF64[(out >> 3) + 1] = rect.top;
});

// A page that defines no Module.onFirstFrame is simply not told.
EM_JS(void, runner_first_frame, (), {
    if (Module.onFirstFrame)
        Module.onFirstFrame();
});

// Doubles as the sign that a loop is running: RunEveryFrame requests a new one only when this is
// empty.
std::function<bool(double)> g_frame;

EM_BOOL OnAnimationFrame(double nowMs, void*)
{
    if (g_frame && g_frame(nowMs / 1000.0))
        return EM_TRUE;
    // Returning false ends the browser's loop, so the function is cleared too; otherwise a later
    // RunEveryFrame would take the loop for running and never start it.
    g_frame = nullptr;
    return EM_FALSE;
}

// Compares the physical key code, not the typed character, so KeyA stays at the same place on
// every keyboard layout. When nothing matches, out is left untouched and must not be read.
bool MapKey(const char* code, Key& out)
{
    struct Entry {
        const char* code;
        Key key;
    };
    static const Entry KEYS[] = {
        {"ArrowLeft", Key::Left}, {"ArrowRight", Key::Right}, {"KeyA", Key::A},         {"KeyD", Key::D},
        {"Space", Key::Space},    {"Enter", Key::Enter},      {"NumpadEnter", Key::Enter}, {"Escape", Key::Escape},
    };
    for (const Entry& entry : KEYS)
        if (std::strcmp(code, entry.code) == 0) {
            out = entry.key;
            return true;
        }
    return false;
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* event, void*)
{
    Key key;
    // Auto-repeat is dropped, so a held key gives one press and later one release.
    if (event->repeat || !MapKey(event->code, key))
        return EM_FALSE; // the page keeps every other key (reload, devtools...)
    KeyEvent k;
    k.key = key;
    k.pressed = type == EMSCRIPTEN_EVENT_KEYDOWN;
    Input::Instance().PushKey(k);
    // True suppresses the browser's default action, such as scrolling the page on Space or the
    // arrows.
    return EM_TRUE;
}

} // namespace

// The registered handlers hold a raw pointer to this window, so they must be gone before it is.
WebWindow::~WebWindow() { Close(); }

void WebWindow::RunEveryFrame(std::function<bool(double seconds)> frame)
{
    const bool running = static_cast<bool>(g_frame);
    g_frame = std::move(frame);
    // A second loop would run the function twice per refresh. While one is active, the swapped
    // function is picked up at its next tick.
    if (!running && g_frame)
        emscripten_request_animation_frame_loop(OnAnimationFrame, nullptr);
}

void WebWindow::TellFirstFrame() { runner_first_frame(); }

bool WebWindow::Open(const std::string& selector, std::string& error)
{
    // Must come before _selector changes, because Close removes the old canvas's handlers by that
    // name.
    Close();
    _selector = selector;
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    // An opaque canvas: the alpha the scene writes cannot let the page show through.
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_FALSE; // the scene has a depth buffer of its own
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;
    attributes.premultipliedAlpha = EM_FALSE;
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(selector.c_str(), &attributes);
    if (context <= 0) {
        error = "this browser cannot draw with WebGL 2 (error " + std::to_string(static_cast<long>(context)) + ")";
        return false;
    }
    if (emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
        // _context is not set yet, so Close would not release this one.
        emscripten_webgl_destroy_context(context);
        error = "cannot use the WebGL 2 context";
        return false;
    }
    // Set before any handler is registered, since Close does nothing while this is zero.
    _context = context;

    const char* canvas = _selector.c_str();
    emscripten_set_mousedown_callback(canvas, this, EM_TRUE, [](int, const EmscriptenMouseEvent* e, void* user) -> EM_BOOL {
        auto& self = *static_cast<WebWindow*>(user);
        // Button 0 is the primary one. A mouse press is ignored while a touch is down, so the two
        // do not press at once.
        if (e->button != 0 || self._touches.IsDown())
            return EM_FALSE;
        self._mouseDown = true;
        PointerEvent event;
        event.phase = PointerPhase::Down;
        event.position = self.ToPixels(e->clientX, e->clientY);
        Input::Instance().PushPointer(event);
        return EM_TRUE;
    });
    // Moves and the release anywhere on the page: a drag that leaves the canvas still ends.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, [](int, const EmscriptenMouseEvent* e, void* user) -> EM_BOOL {
        auto& self = *static_cast<WebWindow*>(user);
        // Hovering is not reported: moves count only after a press that began on the canvas.
        if (!self._mouseDown)
            return EM_FALSE;
        PointerEvent event;
        event.phase = PointerPhase::Move;
        event.position = self.ToPixels(e->clientX, e->clientY);
        Input::Instance().PushPointer(event);
        return EM_FALSE;
    });
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, [](int, const EmscriptenMouseEvent* e, void* user) -> EM_BOOL {
        auto& self = *static_cast<WebWindow*>(user);
        // Releasing another button during a drag does not end it.
        if (e->button != 0 || !self._mouseDown)
            return EM_FALSE;
        self._mouseDown = false;
        PointerEvent event;
        event.phase = PointerPhase::Up;
        event.position = self.ToPixels(e->clientX, e->clientY);
        Input::Instance().PushPointer(event);
        return EM_FALSE;
    });
    // Touches are the page's: answering true keeps the browser from scrolling, zooming, selecting or sending
    // the emulated mouse events that would press twice.
    emscripten_set_touchstart_callback(canvas, this, EM_TRUE, [](int, const EmscriptenTouchEvent* e, void* user) -> EM_BOOL {
        // The canvas is enough for touches, unlike the mouse: the browser keeps sending a touch's
        // events to the element where it began, even after the finger leaves it.
        static_cast<WebWindow*>(user)->PushTouches(e, TouchFilter::Phase::Start);
        return EM_TRUE;
    });
    emscripten_set_touchmove_callback(canvas, this, EM_TRUE, [](int, const EmscriptenTouchEvent* e, void* user) -> EM_BOOL {
        static_cast<WebWindow*>(user)->PushTouches(e, TouchFilter::Phase::Move);
        return EM_TRUE;
    });
    emscripten_set_touchend_callback(canvas, this, EM_TRUE, [](int, const EmscriptenTouchEvent* e, void* user) -> EM_BOOL {
        static_cast<WebWindow*>(user)->PushTouches(e, TouchFilter::Phase::End);
        return EM_TRUE;
    });
    emscripten_set_touchcancel_callback(canvas, this, EM_TRUE, [](int, const EmscriptenTouchEvent* e, void* user) -> EM_BOOL {
        static_cast<WebWindow*>(user)->PushTouches(e, TouchFilter::Phase::Cancel);
        return EM_TRUE;
    });
    // Listening on the window makes keys arrive without the canvas having focus.
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnKey);
    emscripten_set_visibilitychange_callback(this, EM_TRUE, [](int, const EmscriptenVisibilityChangeEvent* e, void* user) -> EM_BOOL {
        auto& self = *static_cast<WebWindow*>(user);
        if (e->hidden)
            self.EndPress(); // the finger or button is gone by the time the page shows again
        if (self.onPause)
            self.onPause(e->hidden != 0);
        return EM_FALSE;
    });
    // A resize, a rotation, the address bar coming or going: measure the page again before the next frame.
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, [](int, const EmscriptenUiEvent*, void* user) -> EM_BOOL {
        static_cast<WebWindow*>(user)->_layoutChanged = true;
        return EM_FALSE;
    });
    emscripten_set_orientationchange_callback(this, EM_TRUE, [](int, const EmscriptenOrientationChangeEvent*, void* user) -> EM_BOOL {
        static_cast<WebWindow*>(user)->_layoutChanged = true;
        return EM_FALSE;
    });
    // Gives Screen its size before the first frame, without waiting for a layout event.
    Measure();
    return true;
}

void WebWindow::Close()
{
    if (!_context)
        return;
    // Pushes a cancel for a press still held; with the handlers gone, its release would never
    // arrive.
    EndPress();
    const char* canvas = _selector.c_str();
    // A null callback unregisters, and the target must be the one used in Open.
    emscripten_set_mousedown_callback(canvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchstart_callback(canvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchmove_callback(canvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchend_callback(canvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchcancel_callback(canvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, nullptr);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_orientationchange_callback(nullptr, EM_TRUE, nullptr);
    emscripten_webgl_destroy_context(static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(_context));
    // Makes a repeated Close, such as the destructor's after an explicit one, return at once.
    _context = 0;
}

void WebWindow::Refit()
{
    // The periodic measurement catches layout changes that no event announced. A set flag skips
    // the count, and Measure resets both.
    if (_layoutChanged || ++_framesSinceMeasure >= REMEASURE_FRAMES)
        Measure();
}

void WebWindow::Measure()
{
    _layoutChanged = false;
    _framesSinceMeasure = 0;
    double cssWidth = 0.0, cssHeight = 0.0;
    // On failure the previous size, ratio and origin stay in use.
    if (emscripten_get_element_css_size(_selector.c_str(), &cssWidth, &cssHeight) != EMSCRIPTEN_RESULT_SUCCESS)
        return;
    const double ratio = Screen::PixelRatioFor(cssWidth, cssHeight, emscripten_get_device_pixel_ratio());
    double insets[4] = {0.0, 0.0, 0.0, 0.0};
    runner_read_insets(insets);
    double origin[2] = {0.0, 0.0};
    runner_canvas_origin(_selector.c_str(), origin);
    _originX = origin[0];
    _originY = origin[1];
    // Insets and origin are refreshed before the early return below, since they can change while
    // the canvas size does not. The order is left, top, right, bottom, as runner_read_insets fills
    // it.
    Screen::SetInsets({static_cast<float>(insets[0] * ratio), static_cast<float>(insets[1] * ratio),
                       static_cast<float>(insets[2] * ratio), static_cast<float>(insets[3] * ratio)});
    // Setting a canvas's size clears it and reallocates its drawing buffer even when the numbers
    // are the same, so an unchanged layout stops here.
    if (cssWidth == _cssWidth && cssHeight == _cssHeight && ratio == _ratio && _width > 0)
        return;
    _cssWidth = cssWidth;
    _cssHeight = cssHeight;
    _ratio = ratio;
    // With a ratio of 2, a 390 by 844 canvas gets 780 by 1688 pixels. The lower bound of 1 keeps a
    // collapsed canvas from reaching size zero.
    _width = std::max(1, static_cast<int>(std::lround(cssWidth * ratio)));
    _height = std::max(1, static_cast<int>(std::lround(cssHeight * ratio)));
    emscripten_set_canvas_element_size(_selector.c_str(), _width, _height);
    Screen::SetSize(_width, _height);
    Screen::SetDpi(static_cast<float>(ratio));
}

// Page position to canvas pixels: with the origin at 10 and a ratio of 2, clientX 110 becomes 200.
// Results can be negative or beyond the canvas when a drag leaves it.
Vector2 WebWindow::ToPixels(double clientX, double clientY) const
{
    return {static_cast<float>((clientX - _originX) * _ratio), static_cast<float>((clientY - _originY) * _ratio)};
}

void WebWindow::PushTouches(const void* touchEvent, TouchFilter::Phase phase)
{
    const auto* e = static_cast<const EmscriptenTouchEvent*>(touchEvent);
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& touch = e->touches[i];
        // The list also holds fingers that did not change. When a second finger lands, this check
        // keeps the resting first one from being passed on as a new Start.
        if (!touch.isChanged)
            continue;
        const Vector2 position = ToPixels(touch.clientX, touch.clientY);
        // The filter may return nothing for a touch, and then no pointer event is sent.
        if (const auto event = _touches.Touch(touch.identifier, phase, position))
            Input::Instance().PushPointer(*event);
    }
}

// Ends whatever touch or mouse press is held with a cancel instead of a release, and sends nothing
// for the mouse when its button is not down.
void WebWindow::EndPress()
{
    if (const auto event = _touches.CancelAll())
        Input::Instance().PushPointer(*event);
    if (_mouseDown) {
        // Cleared so that a late mouseup is ignored instead of following the cancel with an Up.
        _mouseDown = false;
        PointerEvent event;
        event.phase = PointerPhase::Cancel;
        Input::Instance().PushPointer(event);
    }
}

} // namespace Engine
