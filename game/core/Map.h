#pragma once

#include "game/core/QVBehaviour.h"
#include "game/pickups/BonusManager.h"

#include "engine/assets/Template.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"

#include <vector>


namespace Quorvel {

/// The component on the root of every map template: whether the map introduces a power (and the object that
/// shows it, for the chest), its obstacle set and the alternative set of the obstacle A/B test.
class Map final : public QVBehaviour {
    QV_COMPONENT(Map, QVBehaviour)
public:
    Engine::Ref<Engine::GameObject> Obstacles;
    /// Optional: replaces Obstacles for players in the "better_obstacle" test.
    Engine::Ref<Engine::GameObject> ObstaclesAB;
    /// Bonuses the bonus panel must not offer on this map.
    std::vector<BonusManager::Bonus> excludedBonus;

    bool HasPower() const { return _hasPower; }
    /// The template of the object that represents the map's power.
    const Engine::TemplateRef& GetPower() const { return _power; }

    static void Describe(Engine::TypeDescription<Map>& d);

protected:
    void OnStart() override;

private:
    bool _hasPower = false;
    Engine::TemplateRef _power;
};

} // namespace Quorvel
