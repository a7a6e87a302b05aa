#pragma once

#include "game/core/QVBehaviour.h"
#include "game/pickups/IBonus.h"

#include "engine/base/Math.h"

namespace Quorvel {

class Character;

/// Two see-through copies of the character race beside it, a little behind, for the rest of the attempt: they
/// steer with it, take every power it takes, win and lose with it and go with it. Obstacles never stop them.
class GhostBonus final : public QVBehaviour, public IBonus {
    QV_COMPONENT(GhostBonus, QVBehaviour)
public:
    void Use() override;

    static void Describe(Engine::TypeDescription<GhostBonus>& d);

private:
    static void SetupGhost(Character& clone, const Engine::Vector3& offset);
};

} // namespace Quorvel
