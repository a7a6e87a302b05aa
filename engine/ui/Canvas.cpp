/*
 * Converts between canvas units, window pixels and the world, and computes the area a canvas
 * covers. Both screen conversions, the screen-space area and the plane matrix divide or multiply
 * by the one factor from ScaleFactor, so they agree only when given the same screen size.
 * World-space canvases take a separate branch that ignores the screen. Enabling a canvas enters it
 * with UISystem and disabling takes it out.
 */
#include "engine/ui/Canvas.h"

#include "engine/assets/TypeDescription.h"
#include "engine/base/Screen.h"
#include "engine/scene/Transform.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace Engine {

QV_REGISTER_COMPONENT(Canvas)

void Canvas::Describe(TypeDescription<Canvas>& d)
{
    d.Field("renderMode", &Canvas::renderMode)
        .Field("scaleMode", &Canvas::scaleMode)
        .Field("referenceResolution", &Canvas::referenceResolution)
        .Field("screenMatchMode", &Canvas::screenMatchMode)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Field("scaleFactor", &Canvas::scaleFactor)
        .Field("sortingOrder", &Canvas::sortingOrder);
}

float Canvas::ScaleFactor(Vector2 screenPixels) const
{
    // The result is used as a divisor, so a zero or negative setting falls back to 1.
    if (IsWorldSpace() || scaleMode == CanvasScaleMode::ConstantPixelSize)
        return scaleFactor > 0.0f ? scaleFactor : 1.0f;
    const float refW = referenceResolution.x > 0.0f ? referenceResolution.x : REFERENCE_WIDTH;
    const float refH = referenceResolution.y > 0.0f ? referenceResolution.y : REFERENCE_HEIGHT;
    // At least one pixel per axis keeps both factors above zero, which log2 and the later
    // divisions need, even for a window of size zero.
    const float byWidth = std::max(screenPixels.x, 1.0f) / refW;
    const float byHeight = std::max(screenPixels.y, 1.0f) / refH;
    switch (screenMatchMode) {
    case CanvasMatchMode::Expand:
        // A 1080 x 2400 screen against 1248 x 2688 gives about 0.865 by width and 0.893 by height;
        // Expand takes 0.865.
        return std::min(byWidth, byHeight);
    case CanvasMatchMode::Shrink:
        return std::max(byWidth, byHeight);
    case CanvasMatchMode::MatchWidthOrHeight:
        break;
    }
    // Blend in log space, so that halfway between a 2x and a 0.5x factor is 1x rather than 1.25x.
    const float match = Math::Clamp01(matchWidthOrHeight);
    return std::exp2(Math::LerpUnclamped(std::log2(byWidth), std::log2(byHeight), match));
}

float Canvas::ScaleFactor() const
{
    return ScaleFactor(Vector2(static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())));
}

UIRect Canvas::CanvasRect(Vector2 screenPixels) const
{
    if (IsWorldSpace()) {
        // The transform's origin is the rectangle's pivot; without a rectangle, the size a fresh one has.
        const RectTransform* rect = GetComponent<RectTransform>();
        const Vector2 size = rect ? glm::abs(rect->sizeDelta) : Vector2(100.0f);
        const Vector2 pivot = rect ? rect->pivot : Vector2(0.5f);
        // Size (200, 100) with pivot (0.5, 0) spans (-100, 0) to (100, 100).
        return {-size * pivot, size * (Vector2(1.0f) - pivot)};
    }
    // The interface stays out of the notch and the home bar: the rectangle is the screen minus its insets
    // (canvas y grows upwards, so the bottom inset lifts its lower edge).
    const float s = ScaleFactor(screenPixels);
    const SafeInsets& insets = Screen::Insets();
    const Vector2 low(std::min(insets.left, screenPixels.x), std::min(insets.bottom, screenPixels.y));
    // The high corner never drops below the low one, so oversized insets collapse the rectangle to
    // nothing instead of turning it inside out.
    const Vector2 high(std::max(screenPixels.x - insets.right, low.x), std::max(screenPixels.y - insets.top, low.y));
    return {low / s, high / s};
}

Vector2 Canvas::CanvasToScreen(Vector2 canvasPoint, Vector2 screenPixels) const
{
    const float s = ScaleFactor(screenPixels);
    if (IsWorldSpace())
        return {canvasPoint.x * s, -canvasPoint.y * s};
    // Measured from the screen's corner, not the inset area's: at height 2400 and factor 2, canvas
    // y 100 lands on pixel row 2200.
    return {canvasPoint.x * s, screenPixels.y - canvasPoint.y * s};
}

Vector2 Canvas::ScreenToCanvas(Vector2 screenPoint, Vector2 screenPixels) const
{
    const float s = ScaleFactor(screenPixels);
    if (IsWorldSpace())
        return {screenPoint.x / s, -screenPoint.y / s};
    return {screenPoint.x / s, (screenPixels.y - screenPoint.y) / s};
}

Vector3 Canvas::CanvasToWorld(Vector2 canvasPoint) const
{
    // Canvas units are the object's local units here, so scaleFactor plays no part.
    return GetTransform().TransformPoint(Vector3(canvasPoint, 0.0f));
}

Matrix4 Canvas::PlaneToWorldMatrix() const
{
    // World space ignores the screen size, so the argument is only a placeholder.
    const float s = ScaleFactor(Vector2(1.0f));
    // Undoes CanvasToScreen before the transform applies: with factor 2, canvas (10, 5) lies at
    // (20, -10) on the plane and returns to (10, 5).
    return GetTransform().LocalToWorldMatrix() * glm::scale(Matrix4(1.0f), Vector3(1.0f / s, -1.0f / s, 1.0f));
}

void Canvas::OnEnable()
{
    UISystem::Instance().AddCanvas(this);
}

void Canvas::OnDisable()
{
    UISystem::Instance().RemoveCanvas(this);
}

} // namespace Engine
