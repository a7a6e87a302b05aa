#pragma once

#include "game/core/QVBehaviour.h"
#include "game/pickups/IBonus.h"

namespace Quorvel {

/// Every diamond of the level at the moment of use turns gold: worth two.
class GoldBonus final : public QVBehaviour, public IBonus {
    QV_COMPONENT(GoldBonus, QVBehaviour)
public:
    void Use() override;

    static void Describe(Engine::TypeDescription<GoldBonus>& d);
};

} // namespace Quorvel
