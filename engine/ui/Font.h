#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Engine {

/// A TrueType font face, read with stb_truetype. Sizes are em sizes in pixels (a 40-pixel font has 40-pixel em).
class Font {
public:
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    /// Resource paths of the game's fonts (the build copies DejaVu Sans there).
    static constexpr const char* DEFAULT_PATH = "Fonts/DejaVuSans";
    static constexpr const char* DEFAULT_BOLD_PATH = "Fonts/DejaVuSans-Bold";

    /// Reads a TrueType file; nullptr, with `error` naming the file, when it cannot be read or parsed.
    /// Fonts are also resources: Resources::Load<Font>("Fonts/DejaVuSans") finds "Fonts/DejaVuSans.ttf".
    [[nodiscard]] static std::shared_ptr<Font> LoadFromFile(const std::string& path, std::string& error);
    /// Parses a font held in memory; `name` is used in messages. nullptr when it is not a TrueType font.
    static std::shared_ptr<Font> FromMemory(std::vector<uint8_t> data, std::string name, std::string& error);
    /// The game's fonts, loaded from the resource folder on first use. nullptr when the file is missing or
    /// damaged; that is logged once per resource folder, not at every frame that draws text.
    static std::shared_ptr<Font> Default(bool bold = false);

    const std::string& Name() const { return _name; }
    /// Distinguishes fonts in the glyph atlas.
    uint32_t Id() const { return _id; }

    struct LineMetrics {
        float ascent = 0.0f;  // above the baseline, positive
        float descent = 0.0f; // below the baseline, positive
        float lineGap = 0.0f;
        float LineHeight() const { return ascent + descent + lineGap; }
    };
    LineMetrics Metrics(float pixelSize) const;

    /// 0 (the font's missing-glyph box) for code points the font does not have.
    int GlyphIndex(uint32_t codepoint) const;
    float Advance(int glyph, float pixelSize) const;
    /// Pairs are read from the font's tables once and kept (in font units, so one entry serves every size).
    float Kerning(int left, int right, float pixelSize) const;
    /// The ink box of a glyph in whole pixels relative to its pen position on the baseline, y down.
    void GlyphBox(int glyph, float pixelSize, int& x0, int& y0, int& x1, int& y1) const;
    /// Renders a glyph's coverage (0..255) into `out`, `width` x `height` pixels with the given row stride.
    void RenderGlyph(int glyph, float pixelSize, uint8_t* out, int width, int height, int stride) const;

private:
    Font() = default;
    struct Face;
    std::unique_ptr<Face> _face;
    std::vector<uint8_t> _data;
    std::string _name;
    uint32_t _id = 0;
    mutable std::unordered_map<uint64_t, int> _kerning; // (left << 32 | right) -> advance in font units
};

} // namespace Engine
