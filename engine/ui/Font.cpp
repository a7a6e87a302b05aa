/*
 * Loads TrueType fonts through stb_truetype and answers size, kerning and bitmap queries about
 * their glyphs. Files, whether opened directly or through the resource loader registered here, end
 * up in FromMemory, which alone builds a usable font. The queries then read the parsed face and
 * multiply font units by emScale and the pixel size, so one Font serves every size.
 */
#include "engine/ui/Font.h"

#include "engine/assets/Resources.h"
#include "engine/platform/os/FileSystem.h"

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include <atomic>

namespace Engine {

struct Font::Face {
    stbtt_fontinfo info{};
    float emScale = 1.0f; // pixels per font unit for a 1-pixel em
};

namespace {

// Atomic, so fonts loaded on different threads still get different ids; the first is 1.
std::atomic<uint32_t> g_nextFontId{1};

std::shared_ptr<Font> LoadFontResource(const std::string& fullPath, const std::string& resourcePath,
                                       std::string& error)
{
    std::shared_ptr<Font> font = Font::LoadFromFile(fullPath, error);
    if (!font)
        error = resourcePath + ": " + error;
    return font;
}

// The constant exists for its initializer, which registers the loader during static
// initialization.
const bool g_registered = [] {
    Resources::RegisterLoader<Font>("font", {".ttf"}, LoadFontResource);
    return true;
}();

} // namespace

// Defined here, where Face is complete: destroying a unique_ptr to it needs the full type.
Font::~Font() = default;

std::shared_ptr<Font> Font::FromMemory(std::vector<uint8_t> data, std::string name, std::string& error)
{
    std::shared_ptr<Font> font(new Font());
    font->_data = std::move(data);
    font->_name = std::move(name);
    font->_face = std::make_unique<Face>();
    // Taken after the move into _data, because stb_truetype keeps this pointer instead of copying
    // the bytes. _data must stay unchanged for as long as the face is used.
    const unsigned char* bytes = font->_data.data();
    // stb_truetype is not told the buffer's length, so anything under 12 bytes is rejected before
    // it reads the header.
    const int offset = font->_data.size() >= 12 ? stbtt_GetFontOffsetForIndex(bytes, 0) : -1;
    if (offset < 0 || !stbtt_InitFont(&font->_face->info, bytes, offset)) {
        error = font->_name + " is not a TrueType font";
        return nullptr;
    }
    font->_face->emScale = stbtt_ScaleForMappingEmToPixels(&font->_face->info, 1.0f);
    font->_id = g_nextFontId++;
    return font;
}

std::shared_ptr<Font> Font::LoadFromFile(const std::string& path, std::string& error)
{
    std::string bytes;
    if (!FileSystem::ReadFile(path, bytes)) {
        error = "cannot read " + path;
        return nullptr;
    }
    return FromMemory(std::vector<uint8_t>(bytes.begin(), bytes.end()), path, error);
}

std::shared_ptr<Font> Font::Default(bool bold)
{
    struct Slot {
        std::shared_ptr<Font> font;
        std::string root; // resource folder of the last attempt
        bool tried = false;
    };
    static Slot slots[2];
    Slot& slot = slots[bold ? 1 : 0];
    // A failed load is remembered too, as a null font, and is tried again only once the resource
    // root changes.
    if (!slot.tried || slot.root != Resources::Root()) {
        slot.tried = true;
        slot.root = Resources::Root();
        slot.font = Resources::Load<Font>(bold ? DEFAULT_BOLD_PATH : DEFAULT_PATH);
    }
    return slot.font;
}

Font::LineMetrics Font::Metrics(float pixelSize) const
{
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&_face->info, &ascent, &descent, &lineGap);
    const float s = _face->emScale * pixelSize;
    // stb_truetype reports descent as negative below the baseline; the sign is flipped here. With
    // emScale 0.001 at 20 pixels, ascent 800 and descent -200 become 16 and 4.
    return {ascent * s, -descent * s, lineGap * s};
}

int Font::GlyphIndex(uint32_t codepoint) const
{
    // Gives 0, the missing-glyph index, when the font does not map the codepoint.
    return stbtt_FindGlyphIndex(&_face->info, static_cast<int>(codepoint));
}

float Font::Advance(int glyph, float pixelSize) const
{
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&_face->info, glyph, &advance, &bearing);
    return advance * _face->emScale * pixelSize;
}

float Font::Kerning(int left, int right, float pixelSize) const
{
    // Left fills the upper 32 bits and right the lower, so (3, 5) and (5, 3) stay separate
    // entries.
    const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(left)) << 32) | static_cast<uint32_t>(right);
    auto it = _kerning.find(key);
    // Cached in font units, before scaling, so one entry per pair serves every pixel size.
    if (it == _kerning.end())
        it = _kerning.emplace(key, stbtt_GetGlyphKernAdvance(&_face->info, left, right)).first;
    return static_cast<float>(it->second) * _face->emScale * pixelSize;
}

void Font::GlyphBox(int glyph, float pixelSize, int& x0, int& y0, int& x1, int& y1) const
{
    const float s = _face->emScale * pixelSize;
    stbtt_GetGlyphBitmapBox(&_face->info, glyph, s, s, &x0, &y0, &x1, &y1);
}

void Font::RenderGlyph(int glyph, float pixelSize, uint8_t* out, int width, int height, int stride) const
{
    // Same scale as GlyphBox, so a bitmap of x1 - x0 by y1 - y0 from there fits the glyph at this
    // size.
    const float s = _face->emScale * pixelSize;
    stbtt_MakeGlyphBitmap(&_face->info, out, width, height, stride, s, s, glyph);
}

} // namespace Engine
