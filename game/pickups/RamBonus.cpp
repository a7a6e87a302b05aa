/*
 * Registers the ram bonus as a component without described fields.
 */
#include "game/pickups/RamBonus.h"

#include "engine/assets/TypeDescription.h"

namespace Quorvel {

QV_REGISTER_COMPONENT(RamBonus)

void RamBonus::Describe(Engine::TypeDescription<RamBonus>&) {}

} // namespace Quorvel
