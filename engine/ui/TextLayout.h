#pragma once

#include "engine/base/Math.h"

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine {

class Font;
template <class E>
struct EnumNames;

/// Where text sits in its rectangle: vertical part first, as artists name it.
enum class TextAnchor : uint8_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

/// Lines and glyph positions of a text in a box, in pixels from the box's top-left corner (y down).
/// Measures with the font's metrics only; nothing is baked here.
class TextLayout {
public:
    struct Settings {
        const Font* font = nullptr;
        int pixelSize = 32;
        Vector2 box{0.0f};           // width and height, pixels
        TextAnchor alignment = TextAnchor::UpperLeft;
        bool wrap = true;            // break lines at spaces (inside over-long words if need be) to fit the width
        float lineSpacing = 1.0f;    // multiple of the font's line height
    };
    struct PlacedGlyph {
        int glyph = 0;     // index in the font
        Vector2 pen{0.0f}; // pen position on the baseline, whole pixels
        int line = 0;
    };
    struct Result {
        std::vector<PlacedGlyph> glyphs;
        int lineCount = 0;
        float width = 0.0f;  // widest line
        float height = 0.0f; // from the top of the first line to the bottom of the last
        bool fits = true;    // within the box on both axes
    };

    static Result Build(std::string_view utf8, const Settings& settings);
    /// Decodes UTF-8; malformed bytes become U+FFFD.
    static std::vector<uint32_t> DecodeUtf8(std::string_view utf8);
};

template <>
struct EnumNames<TextAnchor> {
    static constexpr std::pair<const char*, TextAnchor> values[] = {
        {"UpperLeft", TextAnchor::UpperLeft},       {"UpperCenter", TextAnchor::UpperCenter},
        {"UpperRight", TextAnchor::UpperRight},     {"MiddleLeft", TextAnchor::MiddleLeft},
        {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
        {"LowerLeft", TextAnchor::LowerLeft},       {"LowerCenter", TextAnchor::LowerCenter},
        {"LowerRight", TextAnchor::LowerRight},
    };
};

} // namespace Engine
