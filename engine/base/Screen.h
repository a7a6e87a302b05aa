#pragma once

namespace Engine {

/// Size of the screen (the window's framebuffer) in pixels. Headless runs use a 9:19.5 phone screen.
class Screen {
public:
    static int Width() { return _width; }
    static int Height() { return _height; }
    /// Pixels per logical point (2 on a high-density display).
    static float Dpi() { return _dpi; }
    /// Set by the window when it opens or resizes, and by tests.
    static void SetSize(int width, int height)
    {
        _width = width > 0 ? width : 1;
        _height = height > 0 ? height : 1;
    }
    static void SetDpi(float dpi) { _dpi = dpi; }
    static void Reset() { SetSize(1080, 2340); _dpi = 1.0f; }

private:
    static inline int _width = 1080;
    static inline int _height = 2340;
    static inline float _dpi = 1.0f;
};

} // namespace Engine
