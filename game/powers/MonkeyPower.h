#pragma once

#include "game/powers/Power.h"

#include "engine/scene/Routine.h"
#include "engine/tween/Tween.h"

#include <cstdint>

namespace Quorvel {

class Rope;

/// The monkey: it flips into the air and from then on moves the character itself, forward at a fixed pace
/// and down under growing gravity. A rope straight ahead is grabbed: the character is pulled to it, dips and
/// rises with the swing and is flung on with a burst of speed. It ends on landing, or two seconds after the
/// last take-off without a rope.
class MonkeyPower : public Power {
    QV_COMPONENT(MonkeyPower, Power)
public:
    static constexpr uint32_t GROUND_LAYERS = 9; // layers 0 and 3
    static constexpr float FORWARD_SPEED = 8.0f;
    static constexpr float GRAVITY = 5.0f;       // downward speed gained per second
    static constexpr float ROPE_LOOK = 2.0f;
    static constexpr float ROPE_SEARCH_RADIUS = 15.0f;
    static constexpr float ROPE_SEARCH_INTERVAL = 0.5f;
    static constexpr float LAND_DELAY = 0.5f;    // no landing this soon after a take-off
    static constexpr float SWING_TIME = 1.0f;
    static constexpr float BOOST = 5.0f;         // forward burst after a swing, falling to 0 in 1 s

    // The flight under way.
    float boostSpeed = 0.0f;
    float checkRopeTime = 0.0f;

    void Use() override;
    void Clear() override;

    bool IsAirborne() const { return _hasJump; }
    bool OnRope() const { return _useRope; }
    float Gravity() const { return _gravity; }

    static void Describe(Engine::TypeDescription<MonkeyPower>& d);

protected:
    void OnUpdate(float dt) override;

private:
    void UseRope(Rope& rope);
    void CheckRope();
    Engine::Routine UseRopeProcess(float duration);
    bool GroundBelow(const Engine::Vector3& from, float distance) const;
    void StopMotion();

    bool _hasJump = false;
    bool _useRope = false;
    bool _hasUsedRope = false;
    float _clearPowerDelay = 2.0f; // longest time without a rope
    float _gravity = 0.0f;
    float _powerTime = 0.0f; // game time of the use, the last grab or the last release
    Engine::Tween _jump;
    Engine::Tween _pullX;
    Engine::Tween _pullZ;
    Engine::Tween _swing;
    Engine::Tween _descent; // back to the track after the flight
};

} // namespace Quorvel
