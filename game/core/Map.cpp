/*
 * Swaps the map's obstacle sets at start for players in the better-obstacle sample.
 */
#include "game/core/Map.h"

#include "game/core/Game.h"

#include "engine/assets/TypeDescription.h"

namespace Quorvel {

QV_REGISTER_COMPONENT(Map)

void Map::Describe(Engine::TypeDescription<Map>& d)
{
    d.Field("_hasPower", &Map::_hasPower)
        .Field("_power", &Map::_power)
        .Field("Obstacles", &Map::Obstacles)
        .Field("ObstaclesAB", &Map::ObstaclesAB)
        .Field("excludedBonus", &Map::excludedBonus);
}

void Map::OnStart()
{
    // Without an alternative set the swap is skipped, so Obstacles is not hidden with nothing to
    // replace it.
    if (!GAME->AB_BetterObstacle() || !ObstaclesAB)
        return;
    if (Obstacles)
        Obstacles->SetActive(false);
    ObstaclesAB->SetActive(true);
}

} // namespace Quorvel
