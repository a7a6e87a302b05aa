#include "game/powers/BeetlePower.h"

#include "game/player/Character.h"

#include "engine/assets/TypeDescription.h"

namespace Quorvel {

QV_REGISTER_COMPONENT(BeetlePower)

// The glide's fields are all it has.
void BeetlePower::Describe(Engine::TypeDescription<BeetlePower>&) {}

void BeetlePower::Use()
{
    // Breaking before the leap starts: a wall right at the pickup breaks too.
    _character->breaker = true;
    GlidePower::Use();
}

void BeetlePower::Clear()
{
    if (!InUse())
        return;
    GlidePower::Clear();
    _character->breaker = false;
}

} // namespace Quorvel
