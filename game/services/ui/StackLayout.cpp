/*
 * Places child rectangles one under another and can size their parent to fit. Rebuild does all the
 * work, on enable and again after each frame's updates, so children that change height or
 * visibility need not report it.
 */
#include "game/services/ui/StackLayout.h"

#include "engine/assets/TypeDescription.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/RectTransform.h"

namespace Quorvel::GameUtils {

QV_REGISTER_COMPONENT(StackLayout)

void StackLayout::Describe(Engine::TypeDescription<StackLayout>& d)
{
    d.Field("spacing", &StackLayout::spacing)
        .Field("paddingTop", &StackLayout::paddingTop)
        .Field("paddingBottom", &StackLayout::paddingBottom)
        .Field("fitHeight", &StackLayout::fitHeight);
}

void StackLayout::OnEnable()
{
    Rebuild();
}

void StackLayout::OnPostUpdate(float)
{
    Rebuild();
}

// With paddingTop 10, spacing 5 and heights 40 and 60, the children land at -10 and -55 and the
// cursor ends at 115.
void StackLayout::Rebuild()
{
    float cursor = paddingTop;
    int stacked = 0;
    for (Engine::Transform* child : GetTransform().Children()) {
        Engine::GameObject& object = child->GetGameObject();
        if (!object.ActiveSelf())
            continue;
        auto* rect = object.GetComponent<Engine::RectTransform>();
        if (!rect || rect->anchorMin.y != rect->anchorMax.y)
            continue;
        // Inner stacks first, so this one sees their final heights.
        if (auto* inner = object.GetComponent<StackLayout>(); inner && inner->Enabled())
            inner->Rebuild();
        rect->anchorMin.y = rect->anchorMax.y = 1.0f;
        rect->pivot.y = 1.0f;
        rect->anchoredPosition.y = -cursor;
        cursor += rect->sizeDelta.y + spacing;
        ++stacked;
    }
    // Removes the gap added after the last child; an empty stack has none to remove.
    if (stacked > 0)
        cursor -= spacing;
    auto* own = GetComponent<Engine::RectTransform>();
    // Skipped when the object stretches vertically, since sizeDelta is then not its height.
    if (fitHeight && own && own->anchorMin.y == own->anchorMax.y)
        own->sizeDelta.y = cursor + paddingBottom;
}

} // namespace Quorvel::GameUtils
