#pragma once

#include "game/powers/Power.h"

#include "engine/assets/Template.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"

#include <vector>

namespace Engine {
class Collider;
class Renderer;
} // namespace Engine

namespace Quorvel {

/// The bats: the character dissolves into a swarm that flies over gaps and touches nothing (its trigger body is
/// switched off, so obstacles, pickups and diamonds all pass through it). At the end the swarm goes up in smoke
/// and the character is back, seen and touchable again. Serves Bats and BatsGold.
class BatsPower : public Power {
    QV_COMPONENT(BatsPower, Power)
public:
    static constexpr float SWARM_UP = 1.5f;
    static constexpr float SWARM_AHEAD = 5.0f;

    // Set per object.
    Engine::TemplateRef fxBats;      // the swarm shown instead of the character
    Engine::TemplateRef fxActionEnd; // the smoke when the swarm ends
    // The swarm of the use under way.
    Engine::Ref<Engine::GameObject> bats;

    void Use() override;
    void Clear() override;
    /// The swarm keeps the runner over gaps by `swimming`: a shark still surfacing when the bats are taken leaves
    /// the flag to them.
    bool KeepsSwimming() const override { return InUse(); }

    static void Describe(Engine::TypeDescription<BatsPower>& d);

private:
    // What the use switched off, switched on again at the end: renderers that were already off (or on
    // objects that were inactive) stay as they were.
    std::vector<Engine::Ref<Engine::Renderer>> _hidden;
    Engine::Ref<Engine::Collider> _body;
};

} // namespace Quorvel
