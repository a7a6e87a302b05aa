#include "game/powers/RamPower.h"

#include "game/player/Cam.h"
#include "game/player/Character.h"
#include "game/services/QVManager.h"
#include "game/services/SoundManager.h"

#include "engine/anim/Animator.h"
#include "engine/assets/TypeDescription.h"
#include "engine/base/Time.h"
#include "engine/scene/Transform.h"

#include <algorithm>

namespace Quorvel {

using namespace Engine;

QV_REGISTER_COMPONENT(RamPower)

void RamPower::Describe(TypeDescription<RamPower>& d)
{
    d.Field("jumpCurve", &RamPower::jumpCurve)
        .Field("landCurve", &RamPower::landCurve)
        .Field("jumpCount", &RamPower::jumpCount)
        .Field("acceleration", &RamPower::acceleration);
}

void RamPower::Use()
{
    Power::Use();
    QVMANAGER->soundManager->PlayEffect("Ram", 1.0f, "", 0.03f);
    CAM->SpeedEffect();
    CAM->Far();
    _character->breaker = true;
    _character->invincible = true;
    // The first hop starts a pause after now.
    time = Time::GameTime() - jumpDuration;
}

void RamPower::OnUpdate(float dt)
{
    if (!InUse())
        return;
    _character->speed += dt * acceleration;
    const float now = Time::GameTime();
    if (now - time > jumpDuration + HOP_PAUSE) {
        time = now;
        targetHeight += HOP_HEIGHT_STEP;
        jumpDuration += HOP_TIME_STEP;
        _hop = StartRoutine(JumpProcess());
    }
}

void RamPower::SetHeight(float height)
{
    Transform& body = _character->GetTransform();
    Vector3 position = body.Position();
    position.y = height;
    body.SetPosition(position);
}

Routine RamPower::JumpProcess()
{
    _hopping = true;
    Animator& animator = *_character->_Animator();
    const float riseTime = jumpDuration * 0.5f;
    const float fallTime = jumpDuration * 0.5f;
    animator.ResetTrigger("Flip");
    animator.SetTrigger(_animTrigger);
    animator.speed = std::min(1.0f / jumpDuration, 1.0f);

    for (float t = 0.0f; t < riseTime;) {
        SetHeight(jumpCurve.Evaluate(t / riseTime) * targetHeight);
        t += Time::DeltaTime();
        co_await WaitNextFrame();
    }
    for (float t = 0.0f; t < fallTime;) {
        SetHeight(landCurve.Evaluate(t / fallTime) * targetHeight);
        // The somersault before touching down: on the last hop late in the fall, on the longer hops in their
        // last half second.
        if ((currentJump >= jumpCount - 1 && t >= 0.2f) || (fallTime > 0.25f && fallTime - t <= 0.5f)) {
            animator.speed = 2.0f;
            animator.SetTrigger("Flip");
        }
        t += Time::DeltaTime();
        co_await WaitNextFrame();
    }
    // The last frame of the fall stops a hair above the track: land on it.
    SetHeight(0.0f);
    _hopping = false;
    animator.SetBool("Run", true);
    ++currentJump;
    if (currentJump >= jumpCount)
        Clear();
}

void RamPower::Clear()
{
    if (!InUse())
        return;
    // A hop still under way ends here, on the ground, so it never holds down whatever comes next.
    if (_hopping) {
        StopRoutine(_hop);
        _hopping = false;
        SetHeight(0.0f);
    }
    Power::Clear();
    _character->_Animator()->speed = 1.0f;
    _character->breaker = false;
    _character->invincible = false;
    acceleration = 1.0f;
    targetHeight = 0.0f;
    jumpDuration = 0.0f;
    time = 0.0f;
    currentJump = 0;
}

} // namespace Quorvel
