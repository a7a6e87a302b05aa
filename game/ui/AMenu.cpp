/*
 * Switches a screen on or off through its object's active flag, keeping no state here.
 */
#include "game/ui/AMenu.h"

#include "engine/assets/TypeDescription.h"
#include "engine/scene/GameObject.h"

namespace Quorvel {

QV_REGISTER_COMPONENT(AMenu)

void AMenu::Display()
{
    GetGameObject().SetActive(true);
}

void AMenu::Hide()
{
    GetGameObject().SetActive(false);
}

} // namespace Quorvel
