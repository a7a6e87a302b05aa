#pragma once

#include "game/powers/GlidePower.h"

namespace Quorvel {

/// The eagle: leaps, cries "Eagle" as it spreads its wings and glides down over gaps. Serves Eagle and, as a
/// second component with its own settings, EagleGold.
class EaglePower : public GlidePower {
    QV_COMPONENT(EaglePower, GlidePower)
public:
    static void Describe(Engine::TypeDescription<EaglePower>& d);

protected:
    const char* GlideCry() const override { return "Eagle"; }
};

} // namespace Quorvel
