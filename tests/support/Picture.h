#pragma once

#include "engine/base/Color.h"
#include "engine/base/Math.h"
#include "engine/platform/os/ImageFile.h"
#include "engine/render/Screenshot.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

/// One pixel of a picture.
struct Rgb {
    int r, g, b;
    int Luma() const { return (r * 3 + g * 6 + b) / 10; }
    /// Within `tolerance` of a colour on every channel.
    bool Near(const Engine::Color& c, int tolerance = 24) const
    {
        return std::abs(r - static_cast<int>(c.r * 255.0f)) <= tolerance &&
               std::abs(g - static_cast<int>(c.g * 255.0f)) <= tolerance &&
               std::abs(b - static_cast<int>(c.b * 255.0f)) <= tolerance;
    }
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// A clearly coloured pixel: the channel well lit and twice either other one.
inline bool IsRed(Rgb c) { return c.r > 120 && c.r > 2 * c.g && c.r > 2 * c.b; }
inline bool IsGreen(Rgb c) { return c.g > 120 && c.g > 2 * c.r && c.g > 2 * c.b; }
inline bool IsBlue(Rgb c) { return c.b > 120 && c.b > 2 * c.r && c.b > 2 * c.g; }

/// The last frame the renderer drew, read back for pixel checks: RGBA8, top row first.
struct Picture {
    std::vector<uint8_t> pixels;
    int width = 0;
    int height = 0;

    /// Reads the frame; false without a device.
    bool Capture() { return Engine::Screenshot::Capture(pixels, width, height); }
    /// The pixel at (x, y) in window pixels, clamped to the picture.
    Rgb At(int x, int y) const
    {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
        return {p[0], p[1], p[2]};
    }
    Rgb At(Engine::Vector2 point) const { return At(static_cast<int>(point.x), static_cast<int>(point.y)); }
    /// A point a camera projected (WorldToScreenPoint): x and y in window pixels.
    Rgb At(const Engine::Vector3& screen) const { return At(static_cast<int>(screen.x), static_cast<int>(screen.y)); }
    bool WritePng(const std::string& path, std::string& error) const
    {
        return Engine::ImageFile::WritePng(path, width, height, pixels.data(), false, error);
    }
};
