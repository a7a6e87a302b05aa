#pragma once

#include "game/core/QVBehaviour.h"
#include "game/pickups/IBonus.h"

namespace Quorvel {

/// The ram bonus: its work is the bonus map swapped in when it was chosen, so using it does nothing more.
class RamBonus final : public QVBehaviour, public IBonus {
    QV_COMPONENT(RamBonus, QVBehaviour)
public:
    void Use() override {}

    static void Describe(Engine::TypeDescription<RamBonus>& d);
};

} // namespace Quorvel
