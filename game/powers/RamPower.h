#pragma once

#include "game/powers/Power.h"

#include "engine/base/AnimationCurve.h"
#include "engine/scene/Routine.h"

namespace Quorvel {

/// The ram: invincible and a breaker, it keeps accelerating and bounds along in ever higher and longer hops,
/// 1.5 units higher and half a second longer each time, and clears itself after its last one.
class RamPower : public Power {
    QV_COMPONENT(RamPower, Power)
public:
    static constexpr float HOP_HEIGHT_STEP = 1.5f;
    static constexpr float HOP_TIME_STEP = 0.5f;
    static constexpr float HOP_PAUSE = 0.05f; // on the ground between two hops

    // Set per object.
    Engine::AnimationCurve jumpCurve; // rising half: height fraction over time fraction
    Engine::AnimationCurve landCurve; // falling half, likewise
    int jumpCount = 4;                // hops before the ram clears itself
    float acceleration = 1.0f;        // speed units added per second while in use
    // The hop under way.
    float targetHeight = 0.0f;
    float jumpDuration = 0.0f;
    float time = 0.0f; // game time the current hop started
    int currentJump = 0;

    void Use() override;
    void Clear() override;

    static void Describe(Engine::TypeDescription<RamPower>& d);

protected:
    void OnUpdate(float dt) override;

private:
    Engine::Routine JumpProcess();
    void SetHeight(float height);

    Engine::RoutineHandle _hop;
    bool _hopping = false;
};

} // namespace Quorvel
