#pragma once

#include <algorithm>
#include <cmath>

namespace Engine {

/// Pixels along each edge that the device's notch, rounded corners or home bar cover.
struct SafeInsets {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    bool operator==(const SafeInsets&) const = default;
};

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
    /// The part of the screen the interface keeps its controls in (a phone's browser reports it; elsewhere none).
    /// Negative values count as 0.
    static const SafeInsets& Insets() { return _insets; }
    static void SetInsets(SafeInsets insets)
    {
        _insets = {std::max(insets.left, 0.0f), std::max(insets.top, 0.0f), std::max(insets.right, 0.0f),
                   std::max(insets.bottom, 0.0f)};
    }
    static void Reset() { SetSize(1080, 2340); _dpi = 1.0f; _insets = {}; }

    /// Highest pixel ratio drawn at: beyond it a phone's pixels are too small to see, and cost frame time.
    static constexpr double MAX_PIXEL_RATIO = 2.0;
    /// Most pixels drawn per frame (a large tablet stays near a phone's cost).
    static constexpr double MAX_PIXELS = 2.4e6;
    /// Drawing pixels per layout pixel for a view of `width` x `height` layout pixels on a device with
    /// `deviceRatio`: the device's own, capped by both limits above, never below 1 (nor below the device's
    /// when that is less than 1). Invalid input answers 1.
    static double PixelRatioFor(double width, double height, double deviceRatio)
    {
        if (!(deviceRatio > 0.0) || !std::isfinite(deviceRatio))
            deviceRatio = 1.0;
        double ratio = std::min(deviceRatio, MAX_PIXEL_RATIO);
        if (width > 0.0 && height > 0.0 && std::isfinite(width * height) && width * height * ratio * ratio > MAX_PIXELS)
            ratio = std::sqrt(MAX_PIXELS / (width * height));
        return std::max(ratio, std::min(deviceRatio, 1.0));
    }

private:
    static inline int _width = 1080;
    static inline int _height = 2340;
    static inline float _dpi = 1.0f;
    static inline SafeInsets _insets{};
};

} // namespace Engine
