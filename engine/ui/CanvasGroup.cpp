/*
 * Registers the canvas group component and lists its settings by name; the flags themselves are
 * acted on elsewhere, as in Button::IsInteractable.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/assets/TypeDescription.h"

namespace Engine {

QV_REGISTER_COMPONENT(CanvasGroup)

void CanvasGroup::Describe(TypeDescription<CanvasGroup>& d)
{
    d.Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

} // namespace Engine
