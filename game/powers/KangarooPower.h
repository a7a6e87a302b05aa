#pragma once

#include "game/powers/Power.h"

#include "engine/scene/Routine.h"

namespace Quorvel {

/// The kangaroo: twice the size, it bounds along in bursts. Its hop clip fires two events through the
/// AnimationPlayer: at each landing it brakes almost to a stop with a light shake, at each push-off it is
/// thrown forward again at its speed factor over the speed it started with.
class KangarooPower : public Power {
    QV_COMPONENT(KangarooPower, Power)
public:
    static constexpr float SCALE = 2.0f; // factor on the size it starts from
    static constexpr float SCALE_TIME = 0.25f;
    static constexpr float SLOW_SPEED = 1.0f;      // what a landing brakes to
    static constexpr float SLOW_DOWN_TIME = 0.25f; // seconds to brake
    static constexpr float ACCELERATE_TIME = 0.1f; // seconds to reach the bound's speed

    void Use() override;
    void Clear() override;
    /// The landing event: brakes toward SLOW_SPEED and shakes the camera. Ignored while not in use.
    void SlowDown();
    /// The push-off event: back to the bound's speed. Ignored while not in use.
    void Accelerate();

    static void Describe(Engine::TypeDescription<KangarooPower>& d);

private:
    /// Moves the character's speed toward `target` over `duration` at a steady rate, while in use. Several may
    /// run at once, each toward its own target until its time is up.
    Engine::Routine MoveSpeedProcess(float duration, float target);

    float _speed = 0.0f; // the character's speed just before the use
    bool _kangarooActif = false;
};

} // namespace Quorvel
