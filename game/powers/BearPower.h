#pragma once

#include "game/powers/Power.h"

namespace Quorvel {

/// The bear: triples in size, breaks walls and advances in lunges that its walk animation drives: it stops
/// dead at each heavy footstep (with a shake and dust) and bursts forward again. Serves Bear and, as a second
/// component, BearGold.
class BearPower : public Power {
    QV_COMPONENT(BearPower, Power)
public:
    static constexpr float SCALE_TIME = 0.25f;

    // Set per object.
    Engine::TemplateRef fxSmoke; // dust at each heavy footstep
    float scaler = 3.0f;         // scale factor on use

    void Use() override;
    void Clear() override;
    /// The walk's push-off event: forward again at the speed factor on top of the power's own speed.
    void Accelerate();
    /// The walk's heavy-footstep event: a dead stop, a light shake and dust.
    void SlowDown();

    static void Describe(Engine::TypeDescription<BearPower>& d);

private:
    float _speed = 0.0f;     // the character's speed right after the base Use
    bool _bearActif = false; // gates the animation events
};

} // namespace Quorvel
