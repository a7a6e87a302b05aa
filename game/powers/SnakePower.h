#pragma once

#include "game/powers/Power.h"

#include "engine/base/Math.h"
#include "engine/scene/Ref.h"

namespace Engine {
class CapsuleCollider;
}

namespace Quorvel {

/// The snake: slithers low with the character's capsule body halved (height, radius and centre), so it
/// passes under bars that stop a standing runner. During the first seconds of its first use in an attempt the
/// camera comes down close behind it, then goes back to its place.
class SnakePower : public Power {
    QV_COMPONENT(SnakePower, Power)
public:
    static constexpr float SHRINK = 0.5f;
    static constexpr float CLOSE_CAMERA_TIME = 2.0f; // seconds of close-up, once per attempt
    static constexpr float CLOSE_CAMERA_UP = 0.5f;   // where the close-up camera goes, from the character
    static constexpr float CLOSE_CAMERA_BACK = 3.5f;
    static constexpr float CLOSE_CAMERA_SPEED = 10.0f; // units per second toward that point

    void Use() override;
    void Clear() override;

    float CloseCameraTimer() const { return _closeCameraTimer; }
    Engine::CapsuleCollider* Body() const { return _capsuleCollider.Get(); }

    static void Describe(Engine::TypeDescription<SnakePower>& d);

protected:
    /// Also finds the character's capsule and keeps its size to restore.
    void OnStart() override;
    void OnUpdate(float dt) override;
    /// The close-up, after everything else (the rig's follow included) has moved this frame.
    void OnPostUpdate(float dt) override;

private:
    float _startHeight = 0.0f;
    float _startWidth = 0.0f;
    Engine::Vector3 _startCenter{0.0f};
    Engine::Ref<Engine::CapsuleCollider> _capsuleCollider;
    // Never raised again: only the first use of an attempt gets the close-up.
    float _closeCameraTimer = CLOSE_CAMERA_TIME;
    bool _closeUpHeld = false; // the camera is where the close-up put it
};

} // namespace Quorvel
