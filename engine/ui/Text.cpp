/*
 * Turns a string into textured quads. Emit takes glyph positions from CachedLayout, which calls
 * LayoutFor when an input has changed, then looks up each glyph in the shared atlas and appends a
 * quad for those with ink. Layout works in glyph pixels at the canvas's scale, and the transform's
 * extra scale is applied to the finished quads. Layout and drawing must therefore use the same
 * TransformScale and pixel size.
 */
#include "engine/ui/Text.h"

#include "engine/assets/AssetRef.h"
#include "engine/assets/TypeDescription.h"
#include "engine/ui/Font.h"
#include "engine/ui/FontAtlas.h"
#include "engine/ui/UISystem.h"

#include <algorithm>
#include <cmath>

namespace Engine {

QV_REGISTER_COMPONENT(Text)

void Text::Describe(TypeDescription<Text>& d)
{
    d.Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Field("bold", &Text::bold)
        .Field("wrap", &Text::wrap)
        .Field("lineSpacing", &Text::lineSpacing)
        .Field("bestFit", &Text::bestFit)
        .Field("bestFitMinSize", &Text::bestFitMinSize)
        .Field("bestFitMaxSize", &Text::bestFitMaxSize)
        .Field("outlineColor", &Text::outlineColor)
        .Field("outlineWidth", &Text::outlineWidth)
        .Property("font", &Text::SetFont);
}

void Text::SetFont(const AssetRef<Font>& asset)
{
    font = asset.Shared();
}

// An assigned font wins; bold only chooses between the default fonts. The result is null when
// neither is available.
const Font* Text::ResolvedFont() const
{
    if (font)
        return font.get();
    return Font::Default(bold).get();
}

namespace {

/// Transform scale below the canvas: glyphs are baked at the canvas's size and stretched by this, so a
/// scale tween does not bake a new set of glyphs every frame.
Vector2 TransformScale(const GraphicPlacement& placement)
{
    // A canvas scale of zero or less counts as 1, to avoid a bad division. With pixelScale 3 and
    // canvasScale 2 the ratio is 1.5: a 300-pixel rectangle is laid out as 200 and stretched back.
    const float canvasScale = placement.canvasScale > 0.0f ? placement.canvasScale : 1.0f;
    Vector2 ratio = glm::abs(placement.pixelScale) / canvasScale;
    // The layout box is divided by this ratio, so an object scaled to zero needs a small positive
    // floor.
    ratio.x = ratio.x > 1e-6f ? ratio.x : 1e-6f;
    ratio.y = ratio.y > 1e-6f ? ratio.y : 1e-6f;
    return ratio;
}

int PixelSizeFor(int canvasSize, float canvasScale)
{
    return std::clamp(static_cast<int>(std::lround(static_cast<float>(canvasSize) * canvasScale)), 1,
                      Text::MAX_PIXEL_SIZE);
}

} // namespace

TextLayout::Result Text::LayoutFor(const GraphicPlacement& placement, int& pixelSize) const
{
    pixelSize = 0;
    const Font* face = ResolvedFont();
    if (!face || text.empty())
        return {};
    TextLayout::Settings settings;
    settings.font = face;
    settings.box = placement.rect.Size() / TransformScale(placement);
    settings.alignment = alignment;
    settings.wrap = wrap;
    settings.lineSpacing = lineSpacing;

    if (!bestFit) {
        settings.pixelSize = pixelSize = PixelSizeFor(fontSize, placement.canvasScale);
        return TextLayout::Build(text, settings);
    }
    // Larger sizes never fit where a smaller one does not, so search for the largest fitting size.
    int low = std::max(1, std::min(bestFitMinSize, bestFitMaxSize));
    // Swapped limits collapse to the smaller one: min 40 and max 20 search only size 20.
    int high = std::max(low, bestFitMaxSize);
    // Stands when no size fits, so the text then takes the smallest size.
    int best = low;
    // For 10 to 40 with 22 the largest that fits, mid goes 25, 17, 21, 23, 22 and best ends at 22.
    while (low <= high) {
        const int mid = low + (high - low) / 2;
        settings.pixelSize = PixelSizeFor(mid, placement.canvasScale);
        if (TextLayout::Build(text, settings).fits) {
            best = mid;
            low = mid + 1;
        } else {
            high = mid - 1;
        }
    }
    // The last size tried may not have fitted, so the layout is built again at the best one.
    settings.pixelSize = pixelSize = PixelSizeFor(best, placement.canvasScale);
    return TextLayout::Build(text, settings);
}

// Holds each input LayoutFor reads; one added there must be added here too, or a stale layout is
// reused. bold counts through the resolved font, while position and colour are left out, so moving
// or fading text keeps its layout.
Text::LayoutKey Text::KeyFor(const GraphicPlacement& placement) const
{
    LayoutKey key;
    key.text = text;
    key.font = ResolvedFont();
    key.box = placement.rect.Size() / TransformScale(placement);
    key.canvasScale = placement.canvasScale;
    key.fontSize = fontSize;
    key.alignment = alignment;
    key.wrap = wrap;
    key.lineSpacing = lineSpacing;
    key.bestFit = bestFit;
    key.bestFitMinSize = bestFitMinSize;
    key.bestFitMaxSize = bestFitMaxSize;
    return key;
}

const TextLayout::Result& Text::CachedLayout(const GraphicPlacement& placement, int& pixelSize) const
{
    // Comparing the inputs costs far less than laying out again (a best fit lays out many times).
    LayoutKey key = KeyFor(placement);
    if (!_layoutValid || !(key == _layoutKey)) {
        // The pixel size is stored beside the layout, so a cache hit returns the matching pair.
        _layout = LayoutFor(placement, _layoutPixelSize);
        _layoutKey = std::move(key);
        _layoutValid = true;
    }
    pixelSize = _layoutPixelSize;
    return _layout;
}

void Text::Emit(const GraphicPlacement& placement, std::vector<UIQuad>& out) const
{
    int pixelSize = 0;
    const TextLayout::Result& layout = CachedLayout(placement, pixelSize);
    if (layout.glyphs.empty())
        return;
    // LayoutFor gives glyphs only when a font was found, so this dereference has to stay below the
    // empty check.
    const Font& face = *ResolvedFont();
    FontAtlas& atlas = UISystem::Instance().Atlas();
    const Vector2 ratio = TransformScale(placement);
    const Color drawColor = DrawColor(placement.alpha);
    auto emitGlyphs = [&](Vector2 shift, const Color& quadColor) {
        for (const TextLayout::PlacedGlyph& placed : layout.glyphs) {
            // Copied, because a later lookup may empty the atlas and destroy the entry behind the
            // reference.
            const FontAtlas::Glyph glyph = atlas.GetGlyph(face, placed.glyph, pixelSize);
            if (glyph.width == 0 || glyph.height == 0)
                continue;
            const Vector2 low = placed.pen + Vector2(static_cast<float>(glyph.offsetX), static_cast<float>(glyph.offsetY));
            const Vector2 high = low + Vector2(static_cast<float>(glyph.width), static_cast<float>(glyph.height));
            UIQuad quad;
            // low is in baked pixels and shift in window pixels, so only low is scaled: a
            // rectangle at 100, low 20 and ratio 1.5 give 130 before the shift.
            quad.min = placement.rect.min + low * ratio + shift;
            quad.max = placement.rect.min + high * ratio + shift;
            quad.uvMin = Vector2(static_cast<float>(glyph.x), static_cast<float>(glyph.y));
            quad.uvMax = Vector2(static_cast<float>(glyph.x + glyph.width), static_cast<float>(glyph.y + glyph.height));
            quad.fontAtlas = true;
            quad.color = quadColor;
            quad.clipMin = placement.clip.min;
            quad.clipMax = placement.clip.max;
            out.push_back(quad);
        }
    };
    if (outlineWidth > 0.0f && outlineColor.a > 0.0f) {
        // Eight copies around the glyphs, a rim of the same width all round; under the glyphs, so drawn first.
        // It fades with the label (its colour's alpha, a tint, the canvas groups above).
        Color rim = outlineColor;
        rim.a *= drawColor.a;
        // The outline width is in canvas units: 2 at pixel scale 1.5 reaches 3 window pixels, and
        // a diagonal copy moves about 2.12 on each axis to keep that distance.
        const Vector2 reach = placement.pixelScale * outlineWidth;
        constexpr float DIAGONAL = 0.7071f;
        const Vector2 directions[] = {{1, 0},  {-1, 0}, {0, 1}, {0, -1}, {DIAGONAL, DIAGONAL}, {-DIAGONAL, DIAGONAL},
                                      {DIAGONAL, -DIAGONAL}, {-DIAGONAL, -DIAGONAL}};
        for (const Vector2& direction : directions)
            emitGlyphs(direction * reach, rim);
    }
    // With an outline, each inked glyph costs nine quads: eight rim copies and this one.
    emitGlyphs(Vector2(0.0f), drawColor);
}

} // namespace Engine
