#pragma once

#include "game/powers/Power.h"

namespace Quorvel {

/// The leopard, plain or gold: a sprint at its speed factor with the speed lines and the camera pulled close.
/// It changes nothing else about how the runner meets the track.
class LeopardPower : public Power {
    QV_COMPONENT(LeopardPower, Power)
public:
    void Use() override;
    void Clear() override;

    static void Describe(Engine::TypeDescription<LeopardPower>& d);
};

} // namespace Quorvel
