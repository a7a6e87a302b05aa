#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/ui/UIRect.h"

#include <utility>

namespace Engine {

template <class T>
class TypeDescription;
template <class E>
struct EnumNames;

enum class CanvasScaleMode : uint8_t {
    ConstantPixelSize,   // one canvas unit is `scaleFactor` pixels
    ScaleWithScreenSize, // canvas units follow the reference resolution
};

enum class CanvasMatchMode : uint8_t {
    MatchWidthOrHeight, // blend between the width and height factors by matchWidthOrHeight (0 width, 1 height)
    Expand,             // the smaller factor: the whole reference area stays on screen
    Shrink,             // the larger factor: the reference area covers the screen
};

/// Root of a piece of interface: lays its objects out in canvas units and draws them over the world.
/// Canvas units have their origin at the bottom left of the screen with +y up.
///
/// The default, Expand against 1248 x 2688, suits a portrait phone game: on tall phones (9:19.5 and beyond)
/// the width decides, so rows of buttons never leave the screen sideways; on squat or landscape windows the
/// height decides, so the portrait layout sits whole in the middle. Anchored panels take up the slack.
class Canvas final : public Behaviour {
    QV_COMPONENT(Canvas, Behaviour)
public:
    static constexpr float REFERENCE_WIDTH = 1248.0f;
    static constexpr float REFERENCE_HEIGHT = 2688.0f;

    CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution{REFERENCE_WIDTH, REFERENCE_HEIGHT};
    CanvasMatchMode screenMatchMode = CanvasMatchMode::Expand;
    float matchWidthOrHeight = 1.0f; // only for MatchWidthOrHeight
    float scaleFactor = 1.0f;        // only for ConstantPixelSize
    int sortingOrder = 0;            // higher draws on top

    /// Screen pixels per canvas unit for a screen of this size.
    float ScaleFactor(Vector2 screenPixels) const;
    /// For the current screen (Screen::Width x Screen::Height).
    float ScaleFactor() const;
    /// The canvas area in canvas units: from (0, 0) to the screen size divided by the scale factor.
    UIRect CanvasRect(Vector2 screenPixels) const;
    /// Canvas units (y up) to window pixels (origin top left, y down), and back.
    Vector2 CanvasToScreen(Vector2 canvasPoint, Vector2 screenPixels) const;
    Vector2 ScreenToCanvas(Vector2 screenPoint, Vector2 screenPixels) const;

    static void Describe(TypeDescription<Canvas>& d);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

template <>
struct EnumNames<CanvasScaleMode> {
    static constexpr std::pair<const char*, CanvasScaleMode> values[] = {
        {"ConstantPixelSize", CanvasScaleMode::ConstantPixelSize},
        {"ScaleWithScreenSize", CanvasScaleMode::ScaleWithScreenSize},
    };
};

template <>
struct EnumNames<CanvasMatchMode> {
    static constexpr std::pair<const char*, CanvasMatchMode> values[] = {
        {"MatchWidthOrHeight", CanvasMatchMode::MatchWidthOrHeight},
        {"Expand", CanvasMatchMode::Expand},
        {"Shrink", CanvasMatchMode::Shrink},
    };
};

} // namespace Engine
