#pragma once

#include "game/powers/Power.h"

#include "engine/scene/Routine.h"

namespace Engine {
class CapsuleCollider;
} // namespace Engine

namespace Quorvel {

/// The squid: grows, dives just under the surface with a leap, swims over gaps, widens its reach (the capsule
/// on the character's second child) and speeds its animation up over its use; a second before its end it leaps
/// out. Its end undoes all of it: flags, reach, playback, height and size.
class SquidPower : public Power {
    QV_COMPONENT(SquidPower, Power)
public:
    static constexpr float SCALE = 1.3f;  // a uniform size, whatever it was
    static constexpr float SCALE_TIME = 0.25f;
    static constexpr float DEPTH = 0.25f;
    static constexpr float LEAP_LENGTH = 15.0f;
    static constexpr float LEAP_TIME = 1.0f;
    static constexpr float DIVE_HEIGHT = 2.0f;
    static constexpr float JUMP_OUT_RISE = 1.0f;
    static constexpr float JUMP_OUT_HEIGHT = 0.75f;
    static constexpr float JUMP_OUT_LEAD = 1.0f; // seconds before the end
    static constexpr float REACH_FACTOR = 4.0f;
    static constexpr float PLAYBACK_FACTOR = 2.0f; // the playback speed it reaches at its end
    static constexpr float SETTLE_TIME = 0.5f;     // back down to the track after its end

    // Set per object.
    Engine::TemplateRef fxAction; // the splash when the dive lands
    // Read when it starts: the reach the character has without the squid.
    float initRadius = 0.0f;

    void Use() override;
    void Clear() override;
    bool KeepsSwimming() const override { return InUse(); }
    /// The capsule it widens; null when the character's second child has none (then the reach stays).
    Engine::CapsuleCollider* Reach() const { return _reach; }

    static void Describe(Engine::TypeDescription<SquidPower>& d);

protected:
    void OnStart() override;

private:
    void DiveLanded();
    void JumpOut(unsigned use);

    Engine::CapsuleCollider* _reach = nullptr; // on the character, which outlives this component
    Engine::Tween _leap;                       // the dive, the jump out or the settling
    Engine::RoutineHandle _playback;
    Engine::Vector3 _scaleBefore{1.0f};
    unsigned _use = 0; // counts uses, so a late jump out of an ended use does nothing
    bool _dived = false;
};

} // namespace Quorvel
