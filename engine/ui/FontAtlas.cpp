/*
 * Packs rendered glyph coverage into one image, side by side on horizontal shelves. A lookup that
 * misses the glyph map measures the glyph, asks Place for a spot, and alternates Grow and Place
 * until it fits or the size limit stops it; then the image is emptied and the search runs once
 * more. Glyph entries hold pixel positions, so they stay right while the image grows but are lost
 * on Clear.
 */
#include "engine/ui/FontAtlas.h"

#include "engine/base/Log.h"
#include "engine/ui/Font.h"

#include <algorithm>
#include <cstring>

namespace Engine {

FontAtlas::FontAtlas(int initialSize, int maxSize)
{
    Configure(initialSize, maxSize);
    // Configure clears the atlas, which raises the version, so it is set back to 1 here.
    _version = 1;
}

void FontAtlas::Configure(int initialSize, int maxSize)
{
    // The floor of 16 gives Grow a non-zero size to double.
    _initialSize = std::max(initialSize, 16);
    _maxSize = std::max(maxSize, _initialSize);
    Clear();
}

void FontAtlas::Clear()
{
    _glyphs.clear();
    _width = _height = _initialSize;
    _pixels.assign(static_cast<size_t>(_width) * _height, 0);
    _shelves.clear();
    ++_version;
}

bool FontAtlas::Place(int width, int height, int& x, int& y)
{
    const int w = width + 2 * PADDING;
    const int h = height + 2 * PADDING;
    if (w > _width)
        return false;
    // The shortest shelf tall enough for the glyph, unless it would waste much of its height. Shelves gain
    // room when the atlas widens, so earlier ones fill up again.
    Shelf* best = nullptr;
    // A shelf may be at most 10/7 of the padded height: 14 rows accept shelves of 14 to 20 (20 * 7
    // = 140) but not 21 (147).
    for (Shelf& shelf : _shelves)
        if (shelf.height >= h && shelf.height * 7 <= h * 10 && shelf.used + w <= _width &&
            (!best || shelf.height < best->height))
            best = &shelf;
    if (!best) {
        const int top = _shelves.empty() ? 0 : _shelves.back().y + _shelves.back().height;
        if (top + h > _height)
            return false;
        _shelves.push_back({top, h, 0});
        best = &_shelves.back();
    }
    x = best->used + PADDING;
    y = best->y + PADDING;
    best->used += w;
    return true;
}

bool FontAtlas::Grow()
{
    if (_width >= _maxSize && _height >= _maxSize)
        return false;
    // From a square start, height and width double in turn: 512x512, 512x1024, 1024x1024.
    if (_height <= _width && _height < _maxSize) {
        // Rows are appended below: every glyph keeps its place.
        _height *= 2;
        _pixels.resize(static_cast<size_t>(_width) * _height, 0);
    } else {
        const int newWidth = _width * 2;
        std::vector<uint8_t> wider(static_cast<size_t>(newWidth) * _height, 0);
        // The row stride changes, so rows move one by one: going from 512 to 1024 wide, pixel (3,
        // 2) moves from index 1027 to 2051.
        for (int row = 0; row < _height; ++row)
            std::memcpy(&wider[static_cast<size_t>(row) * newWidth], &_pixels[static_cast<size_t>(row) * _width],
                        static_cast<size_t>(_width));
        _pixels = std::move(wider);
        _width = newWidth;
    }
    ++_version;
    return true;
}

// The reference points into the map and stays valid until the atlas is cleared, which a later call
// may do.
const FontAtlas::Glyph& FontAtlas::GetGlyph(const Font& font, int glyphIndex, int pixelSize)
{
    const uint64_t key = (static_cast<uint64_t>(font.Id() & 0xFFFFu) << 48) |
                         (static_cast<uint64_t>(pixelSize & 0xFFFF) << 32) | static_cast<uint32_t>(glyphIndex);
    if (auto it = _glyphs.find(key); it != _glyphs.end())
        return it->second;

    Glyph glyph;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    font.GlyphBox(glyphIndex, static_cast<float>(pixelSize), x0, y0, x1, y1);
    glyph.offsetX = x0;
    glyph.offsetY = y0;
    const int width = std::max(x1 - x0, 0);
    const int height = std::max(y1 - y0, 0);
    if (width > 0 && height > 0) {
        int x = 0, y = 0;
        bool placed = Place(width, height, x, y);
        while (!placed && Grow())
            placed = Place(width, height, x, y);
        if (!placed) {
            if (width + 2 * PADDING > _maxSize || height + 2 * PADDING > _maxSize) {
                Log::Error("FontAtlas: a glyph of " + std::to_string(pixelSize) + " pixels does not fit the atlas");
                // Cached with zero width, so later lookups hit the map and the error is not logged
                // again until a Clear.
                return _glyphs[key] = glyph;
            }
            // Full at the largest size: start over; whatever is drawn this frame is baked again.
            Clear();
            ++_resetCount;
            placed = Place(width, height, x, y);
            while (!placed && Grow())
                placed = Place(width, height, x, y);
        }
        if (placed) {
            glyph.x = x;
            glyph.y = y;
            glyph.width = width;
            glyph.height = height;
            // The address is taken after placing, since Grow can replace the buffer and change the
            // stride.
            font.RenderGlyph(glyphIndex, static_cast<float>(pixelSize), &_pixels[static_cast<size_t>(y) * _width + x],
                             width, height, _width);
            ++_version;
        }
    }
    return _glyphs[key] = glyph;
}

} // namespace Engine
