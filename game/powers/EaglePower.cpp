#include "game/powers/EaglePower.h"

#include "engine/assets/TypeDescription.h"

namespace Quorvel {

QV_REGISTER_COMPONENT(EaglePower)

// The glide's fields are all it has.
void EaglePower::Describe(Engine::TypeDescription<EaglePower>&) {}

} // namespace Quorvel
