#pragma once

#include "engine/ui/Graphic.h"
#include "engine/ui/TextLayout.h"

#include <memory>
#include <string>

namespace Engine {

class Font;
template <class T>
class AssetRef;

/// A text label drawn from a TrueType font, placed in its rectangle by alignment, wrapped to its width.
class Text final : public Graphic {
    QV_COMPONENT(Text, Graphic)
public:
    static constexpr int MAX_PIXEL_SIZE = 512; // larger sizes would not leave room in the atlas

    std::string text; // UTF-8
    int fontSize = 40; // canvas units (the em size)
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool bold = false;
    bool wrap = true;
    float lineSpacing = 1.0f;
    bool bestFit = false;    // the largest size from bestFitMaxSize down to bestFitMinSize that fits the rectangle
    int bestFitMinSize = 10; // canvas units
    int bestFitMaxSize = 40;
    std::shared_ptr<Font> font; // nullptr: DejaVu Sans, or DejaVu Sans Bold when bold; "font" in content
    /// A rim around every glyph so the label reads over a busy scene: drawn behind the glyphs in this colour,
    /// `outlineWidth` canvas units wide (0: none). It fades with the label.
    Color outlineColor{0.05f, 0.08f, 0.16f, 0.85f};
    float outlineWidth = 0.0f;

    const std::string& GetText() const { return text; }
    void SetText(std::string value) { text = std::move(value); }
    void SetFont(const AssetRef<Font>& asset);
    /// The font this label draws with; nullptr when it could not be loaded (the label draws nothing).
    const Font* ResolvedFont() const;

    /// The layout for a placement: glyph pens in unscaled pixels from the rectangle's top-left corner.
    /// `pixelSize` receives the size the glyphs are baked at.
    TextLayout::Result LayoutFor(const GraphicPlacement& placement, int& pixelSize) const;

    void Emit(const GraphicPlacement& placement, std::vector<UIQuad>& out) const override;

    static void Describe(TypeDescription<Text>& d);

private:
    /// What a layout depends on: while it stays the same, the last layout is drawn again.
    struct LayoutKey {
        std::string text;
        const Font* font = nullptr;
        Vector2 box{0.0f};
        float canvasScale = 0.0f;
        int fontSize = 0;
        TextAnchor alignment = TextAnchor::UpperLeft;
        bool wrap = true;
        float lineSpacing = 1.0f;
        bool bestFit = false;
        int bestFitMinSize = 0;
        int bestFitMaxSize = 0;
        bool operator==(const LayoutKey&) const = default;
    };
    LayoutKey KeyFor(const GraphicPlacement& placement) const;
    const TextLayout::Result& CachedLayout(const GraphicPlacement& placement, int& pixelSize) const;

    mutable LayoutKey _layoutKey;
    mutable TextLayout::Result _layout;
    mutable int _layoutPixelSize = 0;
    mutable bool _layoutValid = false;
};

} // namespace Engine
