/*
 * Turns anchors, pivot, offsets and local scale into a rectangle by climbing from an object to its
 * nearest canvas and applying LayoutIn on the way back down. Nothing is cached, so each query
 * walks the parent chain and sees the current values. Rect stays in canvas units, while ScreenRect
 * converts two corners through the canvas.
 */
#include "engine/ui/RectTransform.h"

#include "engine/assets/TypeDescription.h"
#include "engine/base/Screen.h"
#include "engine/ui/Canvas.h"

namespace Engine {

QV_REGISTER_COMPONENT(RectTransform)

void RectTransform::Describe(TypeDescription<RectTransform>& d)
{
    d.Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta)
        .Property("offsetMin", &RectTransform::SetOffsetMin)
        .Property("offsetMax", &RectTransform::SetOffsetMax);
}

// The size shrinks by the change and the pivot shifts by the share (1 - pivot), which leaves
// OffsetMax as it was. With pivot 0.5, position 0 and size 100, setting -30 gives change 20, size
// 80 and position 10: corners -30 and 50.
void RectTransform::SetOffsetMin(Vector2 offset)
{
    const Vector2 change = offset - OffsetMin();
    sizeDelta -= change;
    anchoredPosition += change * (Vector2(1.0f) - pivot);
}

void RectTransform::SetOffsetMax(Vector2 offset)
{
    const Vector2 change = offset - OffsetMax();
    sizeDelta += change;
    anchoredPosition += change * pivot;
}

// The setters can run one after the other because each leaves the opposite corner alone. An inset
// on the upper-right side is a negative offsetMaxValue.
void RectTransform::Stretch(Vector2 offsetMinValue, Vector2 offsetMaxValue)
{
    anchorMin = Vector2(0.0f);
    anchorMax = Vector2(1.0f);
    SetOffsetMin(offsetMinValue);
    SetOffsetMax(offsetMaxValue);
}

RectTransform::Layout RectTransform::LayoutIn(const Layout& parent) const
{
    // The parent's scale is already in parent.rect; offsets given in canvas units scale with it.
    const Vector2 parentSize = parent.rect.Size();
    const Vector2 lowAnchor = parent.rect.min + parentSize * anchorMin;
    const Vector2 highAnchor = parent.rect.min + parentSize * anchorMax;
    const Vector3 local = GetTransform().LocalScale();
    const Vector2 ownScale(local.x, local.y);

    // The object's own scale covers the anchored span as well as sizeDelta, but not the pivot
    // point. In an 800-wide parent at scale 1, centred anchors and pivot with sizeDelta 100 and
    // own scale 2 give size 200 around 400, so 300 to 500.
    const Vector2 size = ((highAnchor - lowAnchor) + sizeDelta * parent.scale) * ownScale;
    const Vector2 pivotPoint = lowAnchor + (highAnchor - lowAnchor) * pivot + anchoredPosition * parent.scale;
    const Vector2 lower = pivotPoint - size * pivot;
    return {UIRect::FromCorners(lower, lower + size), parent.scale * ownScale};
}

RectTransform::Layout RectTransform::ComputeLayout(const GameObject& object, Vector2 screenPixels)
{
    // Checked first, so a RectTransform on the canvas object itself does not affect the layout,
    // and the climb stops here.
    if (const Canvas* canvas = object.GetComponent<Canvas>())
        return {canvas->CanvasRect(screenPixels), Vector2(1.0f)};
    const Transform* parent = object.GetTransform().Parent();
    if (!parent)
        return {};
    const Layout parentLayout = ComputeLayout(parent->GetGameObject(), screenPixels);
    if (const RectTransform* rect = object.GetComponent<RectTransform>())
        return rect->LayoutIn(parentLayout);
    return parentLayout;
}

static Vector2 CurrentScreen()
{
    return {static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
}

UIRect RectTransform::Rect() const
{
    return ComputeLayout(GetGameObject(), CurrentScreen()).rect;
}

UIRect RectTransform::ScreenRect() const
{
    return ScreenRect(CurrentScreen());
}

UIRect RectTransform::ScreenRect(Vector2 screenPixels) const
{
    const UIRect rect = ComputeLayout(GetGameObject(), screenPixels).rect;
    const Canvas* canvas = GetCanvas();
    if (!canvas)
        return rect;
    // Canvas y points up and window y down, so the lower corner gets the larger window y and the
    // rectangle is rebuilt from both corners.
    return UIRect::FromCorners(canvas->CanvasToScreen(rect.min, screenPixels),
                               canvas->CanvasToScreen(rect.max, screenPixels));
}

Canvas* RectTransform::GetCanvas() const
{
    return GetComponentInParent<Canvas>();
}

} // namespace Engine
