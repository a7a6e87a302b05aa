#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/base/Math.h"
#include "engine/ui/UIRect.h"

#include <utility>

namespace Engine {

template <class T>
class TypeDescription;
template <class E>
struct EnumNames;

enum class CanvasRenderMode : uint8_t {
    ScreenSpaceOverlay, // laid out against the window and drawn over everything
    WorldSpace,         // a flat board placed in the world by its transform and drawn with the scene
};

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
///
/// A WorldSpace canvas is a board in the world instead (labels over things on the track). Its area is the
/// rectangle of its own RectTransform (sizeDelta, around the pivot), in canvas units on the object's local
/// x-y plane with +y up, so the object's transform places, turns and sizes it: scale 0.01 makes 100 canvas
/// units one world unit. It is drawn with the scene's transparent things (depth-tested, bent with the
/// world, fogged) and never takes pointer hits. scaleMode and the reference resolution do not apply; there
/// `scaleFactor` is the detail: text is baked at that many pixels per canvas unit.
class Canvas final : public Behaviour {
    QV_COMPONENT(Canvas, Behaviour)
public:
    static constexpr float REFERENCE_WIDTH = 1248.0f;
    static constexpr float REFERENCE_HEIGHT = 2688.0f;

    CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpaceOverlay;
    CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution{REFERENCE_WIDTH, REFERENCE_HEIGHT};
    CanvasMatchMode screenMatchMode = CanvasMatchMode::Expand;
    float matchWidthOrHeight = 1.0f; // only for MatchWidthOrHeight
    float scaleFactor = 1.0f;        // ConstantPixelSize and WorldSpace
    int sortingOrder = 0;            // higher draws on top (world space: over nearer transparent things too)

    bool IsWorldSpace() const { return renderMode == CanvasRenderMode::WorldSpace; }

    /// Screen pixels per canvas unit for a screen of this size (world space: the detail, `scaleFactor`).
    float ScaleFactor(Vector2 screenPixels) const;
    /// For the current screen (Screen::Width x Screen::Height).
    float ScaleFactor() const;
    /// The canvas area in canvas units: the screen less its safe-area insets (Screen::Insets), divided by the
    /// scale factor (from (0, 0) to the screen size when there are none). World
    /// space: the canvas object's rectangle around its transform's origin, whatever the screen.
    UIRect CanvasRect(Vector2 screenPixels) const;
    /// Canvas units (y up) to window pixels (origin top left, y down), and back. World space has no window
    /// position: there they map to and from the canvas's drawing plane, where its quads are laid out (canvas
    /// units times the scale factor, y down, origin at the transform); PlaneToWorldMatrix places that plane.
    Vector2 CanvasToScreen(Vector2 canvasPoint, Vector2 screenPixels) const;
    Vector2 ScreenToCanvas(Vector2 screenPoint, Vector2 screenPixels) const;

    /// World space: the world point of a point in canvas units.
    Vector3 CanvasToWorld(Vector2 canvasPoint) const;
    /// World space: from the drawing plane (see CanvasToScreen) to the world, through the object's transform.
    Matrix4 PlaneToWorldMatrix() const;

    static void Describe(TypeDescription<Canvas>& d);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

template <>
struct EnumNames<CanvasRenderMode> {
    static constexpr std::pair<const char*, CanvasRenderMode> values[] = {
        {"ScreenSpaceOverlay", CanvasRenderMode::ScreenSpaceOverlay},
        {"WorldSpace", CanvasRenderMode::WorldSpace},
    };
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
