#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/base/Math.h"
#include "engine/ui/UIRect.h"

namespace Engine {

class Canvas;
template <class T>
class TypeDescription;

/// The rectangle of an interface object, placed relative to its parent's rectangle (or the canvas).
/// Anchors are fractions of the parent rectangle; with both anchors equal the object has a fixed size
/// (sizeDelta) at a point, with different anchors it stretches and sizeDelta is what it adds to the span.
/// anchoredPosition is the pivot's offset from the anchors' reference point. The transform's local scale
/// (x, y) scales the rectangle and its children about the pivot, so scale tweens work on interface objects.
class RectTransform final : public Behaviour {
    QV_COMPONENT(RectTransform, Behaviour)
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0.0f, 0.0f}; // canvas units
    Vector2 sizeDelta{100.0f, 100.0f};    // canvas units

    /// Lower-left corner relative to the lower-left anchor; setting it keeps the upper-right corner in place.
    Vector2 OffsetMin() const { return anchoredPosition - sizeDelta * pivot; }
    void SetOffsetMin(Vector2 offset);
    /// Upper-right corner relative to the upper-right anchor; setting it keeps the lower-left corner in place.
    Vector2 OffsetMax() const { return anchoredPosition + sizeDelta * (Vector2(1.0f) - pivot); }
    void SetOffsetMax(Vector2 offset);
    /// Stretches over the whole parent with the given margins (0 fills it exactly).
    void Stretch(Vector2 offsetMinValue = Vector2(0.0f), Vector2 offsetMaxValue = Vector2(0.0f));

    /// A laid-out rectangle in canvas units, with the transform scale accumulated from the canvas down.
    struct Layout {
        UIRect rect;
        Vector2 scale{1.0f, 1.0f};
    };
    /// This rectangle placed inside a parent layout.
    Layout LayoutIn(const Layout& parent) const;

    /// The rectangle in canvas units (y up) for the current screen.
    UIRect Rect() const;
    /// The rectangle in window pixels (origin top left) for the current screen.
    UIRect ScreenRect() const;
    UIRect ScreenRect(Vector2 screenPixels) const;
    /// The nearest canvas on this object or above it; nullptr when the object is not under a canvas.
    Canvas* GetCanvas() const;

    /// The layout of any object under a canvas: the canvas area for the canvas object, the parent's layout for
    /// objects without a rectangle of their own. An object under no canvas gets an empty rectangle.
    static Layout ComputeLayout(const GameObject& object, Vector2 screenPixels);

    static void Describe(TypeDescription<RectTransform>& d);
};

} // namespace Engine
