#pragma once

#include "engine/base/Color.h"
#include "engine/base/Math.h"

#include <cstdint>
#include <vector>

namespace Engine {

class Texture;

enum class UIShape : uint8_t { Rectangle, RoundedRectangle, Circle };
enum class UIFill : uint8_t { None, Horizontal, Vertical, Radial360 };

/// One quad of the interface, in pixels with the origin at the top left: window pixels for a screen canvas, the
/// canvas's own drawing surface for a world canvas.
/// uvMin is sampled at the `min` corner (top left) and uvMax at the `max` corner (bottom right), in image
/// coordinates: v = 0 is a picture's top row, and for the font atlas its first row. Shape (a circle fits the
/// short side), corner radius and fill are relative to the whole quad; the renderer cuts them out per pixel.
struct UIQuad {
    Vector2 min{0.0f};
    Vector2 max{0.0f};
    Vector2 uvMin{0.0f};
    Vector2 uvMax{1.0f};
    Color color = Color::White();
    const Texture* texture = nullptr; // nullptr: plain colour
    bool fontAtlas = false;           // sample the alpha of the font atlas instead of a texture
    UIShape shape = UIShape::Rectangle;
    float cornerRadius = 0.0f;        // pixels, for rounded rectangles
    UIFill fill = UIFill::None;
    float fillAmount = 1.0f;          // 0..1
    int fillOrigin = 0;               // horizontal: 0 left, 1 right; vertical: 0 bottom, 1 top;
                                      // radial: 0 bottom, 1 right, 2 top, 3 left
    bool fillClockwise = true;        // radial only, as seen on screen
    Vector2 clipMin{-1e9f};           // scissor rectangle, same pixels as the quad
    Vector2 clipMax{1e9f};
};

/// Everything the interface draws this frame, in drawing order, plus the glyph atlas the text quads sample.
struct UIDrawList {
    std::vector<UIQuad> quads;
    const std::vector<uint8_t>* fontAtlas = nullptr; // single channel, row-major
    int fontAtlasWidth = 0;
    int fontAtlasHeight = 0;
    uint32_t fontAtlasVersion = 0;                   // changes when glyphs were added
};

} // namespace Engine
