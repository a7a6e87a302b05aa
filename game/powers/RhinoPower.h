#pragma once

#include "game/powers/Power.h"

#include "engine/base/AnimationCurve.h"

namespace Quorvel {

/// The rhino: doubles in size, becomes invincible and a breaker, and speeds up hard over its use while the
/// camera widens and the run animation quickens; a puff rises over it at every repetition of "UpSpeed" and
/// dust flies at each heavy footstep.
class RhinoPower : public Power {
    QV_COMPONENT(RhinoPower, Power)
public:
    static constexpr float SCALE = 2.0f;
    static constexpr float SCALE_TIME = 0.25f;
    static constexpr float FIELD_OF_VIEW_GAIN = 30.0f;
    static constexpr float SPEED_GAIN = 40.0f;
    static constexpr float PLAYBACK_GAIN = 6.0f;

    // Set per object.
    Engine::TemplateRef fxUp;     // rises above the rhino at every repetition
    Engine::TemplateRef fxSmoke;  // dust at each heavy footstep
    Engine::AnimationCurve _curve; // shape of the field of view, speed and playback ramps
    float _upDelay = 1.0f;        // seconds between two "UpSpeed" calls

    void Use() override;
    void Clear() override;
    /// Repeating call: the puff over the rhino, while in use.
    void UpSpeed();
    /// The heavy-footstep animation event: a light shake and dust, in use or not.
    void RhinoStomp();

    static void Describe(Engine::TypeDescription<RhinoPower>& d);
};

} // namespace Quorvel
