/*
 * A plain colour value of four floats, with helpers to build, blend and convert it; only Lerp
 * clamps, and it clamps t, not the channels.
 */
#pragma once

#include <glm/vec4.hpp>

namespace Engine {

/// Linear RGBA colour with components in [0, 1].
struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float red, float green, float blue, float alpha = 1.0f) : r(red), g(green), b(blue), a(alpha) {}

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    /// From 0-255 channel values, as artists write them.
    static constexpr Color FromBytes(int red, int green, int blue, int alpha = 255)
    {
        // The float divisor avoids integer division, which would turn 1 to 254 into 0. A channel
        // of 51 becomes 0.2, and values outside 0-255 are not clamped.
        return {red / 255.0f, green / 255.0f, blue / 255.0f, alpha / 255.0f};
    }

    /// Interpolates each channel; t is clamped to [0, 1].
    static Color Lerp(const Color& from, const Color& to, float t);

    glm::vec4 ToVec4() const { return {r, g, b, a}; }
    Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }

    bool operator==(const Color&) const = default;
};

inline Color Color::Lerp(const Color& from, const Color& to, float t)
{
    // Clamped first so the blend cannot overshoot: t = 1.5 counts as 1 and gives the end colour.
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
            from.a + (to.a - from.a) * t};
}

} // namespace Engine
