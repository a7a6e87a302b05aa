#include "game/core/WorldBending.h"

#include "game/core/Game.h"

#include "engine/assets/TypeDescription.h"
#include "engine/base/Random.h"
#include "engine/render/WorldBendingController.h"

namespace Quorvel {

QV_REGISTER_COMPONENT(WorldBending)

void WorldBending::OnCreate()
{
    // Replaces the base creation step: this component only needs its controller, and the service search is
    // left to the game's other components.
    controller = GetComponent<Engine::WorldBendingController>();
}

void WorldBending::Reset()
{
    if (!GAME->AB_WorldBending())
        return;
    controller->curvatureSize = (SIZE_MINI + Engine::Random::Range(0.0f, SIZE_RANGE)) * _inverter;
    controller->curvatureOffset = OFFSET;
    _inverter = -_inverter;
}

} // namespace Quorvel
