/*
 * Registers the dragon bonus as a component with no described fields.
 */
#include "game/pickups/DragonBonus.h"

#include "engine/assets/TypeDescription.h"

namespace Quorvel {

QV_REGISTER_COMPONENT(DragonBonus)

void DragonBonus::Describe(Engine::TypeDescription<DragonBonus>&) {}

} // namespace Quorvel
