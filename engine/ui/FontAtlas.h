#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Engine {

class Font;

/// One single-channel texture holding every glyph the interface has drawn, baked on first use at the pixel
/// size it is drawn at. It starts small and doubles when full, keeping the glyphs where they are; at its
/// largest size a full atlas starts over empty (ResetCount tells the drawing code to lay out again).
class FontAtlas {
public:
    static constexpr int INITIAL_SIZE = 512;
    static constexpr int MAX_SIZE = 4096;
    static constexpr int PADDING = 1; // empty pixels around each glyph, so filtering never reads a neighbour

    struct Glyph {
        int x = 0; // top-left corner in the atlas, pixels
        int y = 0;
        int width = 0; // 0 for glyphs without ink (space)
        int height = 0;
        int offsetX = 0; // ink box relative to the pen on the baseline, y down
        int offsetY = 0;
    };

    explicit FontAtlas(int initialSize = INITIAL_SIZE, int maxSize = MAX_SIZE);

    /// The glyph of a font at a pixel size, baked into the atlas the first time it is asked for.
    const Glyph& GetGlyph(const Font& font, int glyphIndex, int pixelSize);

    const std::vector<uint8_t>& Pixels() const { return _pixels; }
    int Width() const { return _width; }
    int Height() const { return _height; }
    /// Moves on whenever pixels change (a glyph added, the atlas grown or emptied).
    uint32_t Version() const { return _version; }
    /// How many times the atlas was emptied because it was full at its largest size.
    uint32_t ResetCount() const { return _resetCount; }
    size_t GlyphCount() const { return _glyphs.size(); }
    /// Empties the atlas and shrinks it back to its initial size.
    void Clear();
    /// New size limits (a small device may want a smaller atlas); empties the atlas.
    void Configure(int initialSize, int maxSize);
    int MaxSize() const { return _maxSize; }

private:
    bool Place(int width, int height, int& x, int& y);
    bool Grow();

    std::unordered_map<uint64_t, Glyph> _glyphs;
    std::vector<uint8_t> _pixels;
    int _initialSize = INITIAL_SIZE;
    int _maxSize = MAX_SIZE;
    int _width = 0;
    int _height = 0;
    struct Shelf {
        int y = 0;      // top row
        int height = 0;
        int used = 0;   // columns taken from the left
    };
    std::vector<Shelf> _shelves; // rows of glyphs of similar height, top to bottom
    uint32_t _version = 1;
    uint32_t _resetCount = 0;
};

} // namespace Engine
