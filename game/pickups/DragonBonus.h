#pragma once

#include "game/core/QVBehaviour.h"
#include "game/pickups/IBonus.h"

namespace Quorvel {

/// The dragon bonus: its work is the bonus map swapped in when it was chosen, so using it does nothing more.
class DragonBonus final : public QVBehaviour, public IBonus {
    QV_COMPONENT(DragonBonus, QVBehaviour)
public:
    void Use() override {}

    static void Describe(Engine::TypeDescription<DragonBonus>& d);
};

} // namespace Quorvel
