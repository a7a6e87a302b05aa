/*
 * Turns UTF-8 text into positioned glyphs in one pass: decode to code points, look up glyphs and
 * advances, break into lines, measure the block, then align and place each line. The arrays for
 * code points, glyphs and advances share one index, and lines are just ranges over it. The layout
 * itself keeps no state between calls, so a caller can build repeatedly with different sizes to
 * find one that fits.
 */
#include "engine/ui/TextLayout.h"

#include "engine/ui/Font.h"

#include <algorithm>
#include <cmath>

namespace Engine {

std::vector<uint32_t> TextLayout::DecodeUtf8(std::string_view utf8)
{
    constexpr uint32_t REPLACEMENT = 0xFFFD;
    std::vector<uint32_t> out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        int extra = 0;
        uint32_t cp = 0;
        if (lead < 0x80) {
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            // The lead byte gives the top bits and each following byte adds six: C3 A9 becomes (3
            // << 6) | 0x29 = 0xE9.
            cp = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            cp = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            cp = lead & 0x07;
        } else {
            out.push_back(REPLACEMENT);
            ++i;
            continue;
        }
        // The last byte of the sequence sits at i + extra; checking it here keeps the loop below
        // from reading past the end.
        bool valid = i + static_cast<size_t>(extra) < utf8.size();
        for (int k = 1; valid && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80)
                valid = false;
            else
                cp = (cp << 6) | (next & 0x3F);
        }
        if (!valid) {
            out.push_back(REPLACEMENT);
            // Skips the lead byte alone, so decoding picks up at the next one: E2 followed by 'A'
            // gives a replacement character and then 'A'.
            ++i;
            continue;
        }
        // Overlong forms, surrogates and values past Unicode's range are not characters.
        static constexpr uint32_t MIN_FOR_LENGTH[] = {0, 0x80, 0x800, 0x10000};
        // C0 80, for example, decodes to 0, which is below the two-byte minimum of 0x80.
        if (cp < MIN_FOR_LENGTH[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            cp = REPLACEMENT;
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

namespace {

struct Line {
    size_t begin = 0; // code point range [begin, end)
    size_t end = 0;
    float width = 0.0f; // without trailing spaces
};

bool IsSpace(uint32_t cp)
{
    return cp == ' ' || cp == '\t' || cp == 0x00A0;
}

} // namespace

TextLayout::Result TextLayout::Build(std::string_view utf8, const Settings& settings)
{
    Result result;
    if (!settings.font || settings.pixelSize <= 0)
        return result;
    const Font& font = *settings.font;
    const auto size = static_cast<float>(settings.pixelSize);
    const std::vector<uint32_t> cps = DecodeUtf8(utf8);
    if (cps.empty())
        return result;

    std::vector<int> glyphs(cps.size());
    std::vector<float> advances(cps.size());
    for (size_t i = 0; i < cps.size(); ++i) {
        // A newline gets a placeholder to keep the arrays aligned; it is not drawn, because lines
        // end before it. A tab counts as one space.
        glyphs[i] = cps[i] == '\n' ? 0 : font.GlyphIndex(cps[i] == '\t' ? ' ' : cps[i]);
        advances[i] = cps[i] == '\n' ? 0.0f : font.Advance(glyphs[i], size);
    }
    auto kern = [&](size_t i) {
        return (i == 0 || cps[i - 1] == '\n') ? 0.0f : font.Kerning(glyphs[i - 1], glyphs[i], size);
    };
    // Width of [begin, end) without trailing spaces.
    auto measure = [&](size_t begin, size_t end) {
        while (end > begin && IsSpace(cps[end - 1]))
            --end;
        float w = 0.0f;
        for (size_t i = begin; i < end; ++i)
            w += advances[i] + (i > begin ? kern(i) : 0.0f);
        return w;
    };

    const float maxWidth = settings.box.x + 0.5f; // tolerance for rounding in the caller's pixel maths
    std::vector<Line> lines;
    size_t begin = 0;
    // The <= lets a trailing newline produce an empty last line: "a\n" gives two lines.
    while (begin <= cps.size()) {
        float pen = 0.0f;
        size_t lastSpace = SIZE_MAX;
        size_t i = begin;
        size_t end = cps.size();
        // One past the size means no further line; a break in the loop below replaces it.
        size_t next = cps.size() + 1;
        // Set for automatic breaks only, so spaces after an explicit newline stay as indentation.
        bool wrapped = false;
        for (; i < cps.size(); ++i) {
            const uint32_t cp = cps[i];
            if (cp == '\n') {
                end = i;
                next = i + 1;
                break;
            }
            const float advance = advances[i] + (i > begin ? kern(i) : 0.0f);
            // Spaces do not cause a wrap and may hang over the edge. Requiring i > begin puts at
            // least one character on each line, so the loop advances even in a box of zero width.
            if (settings.wrap && !IsSpace(cp) && i > begin && pen + advance > maxWidth) {
                wrapped = true;
                if (lastSpace != SIZE_MAX) {
                    end = lastSpace;
                    next = lastSpace + 1;
                } else {
                    // One word wider than the box: break inside it.
                    end = i;
                    next = i;
                }
                break;
            }
            if (IsSpace(cp))
                lastSpace = i;
            pen += advance;
        }
        lines.push_back({begin, end, measure(begin, end)});
        if (next > cps.size())
            break;
        // Spaces at a wrapped line's start would only push it right.
        if (wrapped)
            while (next < cps.size() && IsSpace(cps[next]))
                ++next;
        begin = next;
    }

    const Font::LineMetrics metrics = font.Metrics(size);
    const float glyphHeight = metrics.ascent + metrics.descent;
    const float lineHeight = metrics.LineHeight() * settings.lineSpacing;
    result.lineCount = static_cast<int>(lines.size());
    // The last line adds its glyph height rather than a full line step: three lines with glyph
    // height 20 and line height 24 take 68.
    result.height = glyphHeight + lineHeight * static_cast<float>(lines.size() - 1);
    for (const Line& line : lines)
        result.width = std::max(result.width, line.width);
    result.fits = result.width <= maxWidth && result.height <= settings.box.y + 0.5f;

    // Relies on TextAnchor listing three columns per row from the upper left: value 5 gives column
    // 2 and row 1, the middle right.
    const int column = static_cast<int>(settings.alignment) % 3; // 0 left, 1 centre, 2 right
    const int row = static_cast<int>(settings.alignment) / 3;    // 0 upper, 1 middle, 2 lower
    // Goes negative for middle and lower alignment when the text is taller than the box, so the
    // overflow starts above it.
    float top = 0.0f;
    if (row == 1)
        top = (settings.box.y - result.height) * 0.5f;
    else if (row == 2)
        top = settings.box.y - result.height;

    for (size_t l = 0; l < lines.size(); ++l) {
        const Line& line = lines[l];
        float x = 0.0f;
        if (column == 1)
            x = (settings.box.x - line.width) * 0.5f;
        else if (column == 2)
            x = settings.box.x - line.width;
        // Whole pixels keep the baked glyphs aligned with the pixel grid while the label is
        // unscaled.
        const float baseline = std::round(top + metrics.ascent + lineHeight * static_cast<float>(l));
        float pen = x;
        for (size_t i = line.begin; i < line.end; ++i) {
            if (i > line.begin)
                pen += kern(i);
            if (!IsSpace(cps[i]))
                result.glyphs.push_back({glyphs[i], Vector2(std::round(pen), baseline), static_cast<int>(l)});
            // The pen keeps its fraction and only the stored position is rounded, so rounding
            // errors do not add up along the line.
            pen += advances[i];
        }
    }
    return result;
}

} // namespace Engine
