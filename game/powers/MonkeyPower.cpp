/*
 * Carries the character through the air by writing its position each frame, while the jump, pulls
 * and swings run beside that as tweens and a routine. Use launches the jump; OnUpdate then checks
 * the time limit, ropes and ground in that order before it moves the body. UseRope hands over to
 * UseRopeProcess, which clears _useRope on release. Both restart _powerTime, the clock that the
 * time limit and the landing delay are measured from.
 */
#include "game/powers/MonkeyPower.h"

#include "game/core/Game.h"
#include "game/player/Cam.h"
#include "game/player/Character.h"
#include "game/powers/Rope.h"

#include "engine/anim/Animator.h"
#include "engine/assets/TypeDescription.h"
#include "engine/base/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/Tweens.h"

#include <algorithm>

namespace Quorvel {

using namespace Engine;

QV_REGISTER_COMPONENT(MonkeyPower)

void MonkeyPower::Describe(TypeDescription<MonkeyPower>& d)
{
    d.Field("_clearPowerDelay", &MonkeyPower::_clearPowerDelay);
}

void MonkeyPower::Use()
{
    Power::Use();
    CAM->SpeedEffect();
    CAM->Far();
    _powerTime = Time::GameTime();
    // Every use starts from rest: a fall must not begin at the speed the last one ended with.
    _gravity = 0.0f;
    boostSpeed = 0.0f;
    checkRopeTime = 0.0f;
    // Also kills a descent left from the previous use, which would otherwise pull the height to 0
    // against the new jump.
    StopMotion();
    _jump = JumpCharacter(Vector3(0.0f, 2.0f, 10.0f), 1.0f, 0.5f);
    _character->run = false;
    Animator& animator = *_character->_Animator();
    animator.SetBool("Run", false);
    animator.SetTrigger("Flip");
    _hasJump = true;
}

bool MonkeyPower::GroundBelow(const Vector3& from, float distance) const
{
    return Physics::Raycast(from, Vector3(0.0f, -1.0f, 0.0f), distance, GROUND_LAYERS, QueryTriggerInteraction::Ignore);
}

void MonkeyPower::OnUpdate(float dt)
{
    // Only the running game moves it: after a loss the fall is the character's own.
    if (!InUse() || GAME->GetState() != Game::States::Playing)
        return;
    const float now = Time::GameTime();
    // A grab restarts this clock, so the one-second swing fits within the default delay of two;
    // after the release the full delay counts again.
    if (now - _powerTime >= _clearPowerDelay) {
        Clear();
        return;
    }
    Transform& body = _character->GetTransform();
    RaycastHit hit;
    if (Physics::Raycast(body.Position() + Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f), hit, ROPE_LOOK))
        if (Rope* rope = hit.collider->GetGameObject().GetComponentInParent<Rope>())
            UseRope(*rope);

    // Falling speed builds up only off the rope: half a second of fall gives 0.5 x 5 = 2.5 units
    // per second, and a grab sets it back to 0.
    if (!_useRope && _hasJump)
        _gravity += dt * GRAVITY;
    else
        _gravity = 0.0f;

    if (_hasJump) {
        const Vector3 position = body.Position();
        // Ground ahead after a swing: the somersault down.
        if (_hasUsedRope && !_useRope && GroundBelow(position + Vector3(0.0f, 0.5f, 1.0f), 3.0f))
            _character->_Animator()->SetTrigger("Flip");
        // The ray starts 0.5 above the character and is 1 long, so ground counts up to 0.5 below
        // it. The delay keeps the ground it has just left from ending the flight.
        if (now > _powerTime + LAND_DELAY && GroundBelow(position + Vector3(0.0f, 0.5f, 0.0f), 1.0f)) {
            Clear();
            return;
        }
        if (now > checkRopeTime) {
            checkRopeTime = now + ROPE_SEARCH_INTERVAL;
            CheckRope();
        }
    }
    // Right after a release boostSpeed is 5, so a step of 0.02 s moves the character (5 + 8) x
    // 0.02 = 0.26 forward.
    body.SetPosition(body.Position() + Vector3(0.0f, -_gravity, boostSpeed + FORWARD_SPEED) * dt);
}

void MonkeyPower::UseRope(Rope& rope)
{
    // The ray in OnUpdate can hit a rope on every frame of the swing; only the first hit may start
    // one.
    if (_useRope)
        return;
    _useRope = true;
    _hasUsedRope = true;
    rope.EnableAction(false);
    const Vector3 at = rope.GetTransform().Position();
    _pullX.Kill();
    _pullZ.Kill();
    if (Transform* pivot = _character->GetTransform().Parent())
        _pullX = Tweens::MoveX(*pivot, at.x, 0.25f);
    _pullZ = Tweens::MoveZ(_character->GetTransform(), at.z - 1.0f, 0.25f);
    Animator& animator = *_character->_Animator();
    animator.SetBool("Fall", false);
    // A somersault asked for on the way down must not play on the rope.
    animator.ResetTrigger("Flip");
    animator.SetTrigger(_animTrigger);
    _character->freeze = true;
    _powerTime = Time::GameTime();
    // The last swing's burst goes on dying down beside this one: a grab only comes after a release.
    StartRoutine(UseRopeProcess(SWING_TIME));
}

Routine MonkeyPower::UseRopeProcess(float duration)
{
    Transform& body = _character->GetTransform();
    _swing = Tweens::MoveY(body, body.Position().y - 1.0f, duration * 0.5f);
    co_await WaitSeconds(duration * 0.5f);
    _swing = Tweens::MoveY(body, body.Position().y + 1.0f, duration * 0.5f);
    co_await WaitSeconds(duration * 0.5f);
    _powerTime = Time::GameTime();
    _character->freeze = false;
    _useRope = false;
    _character->_Animator()->SetBool("Fall", true);
    boostSpeed = BOOST;
    // The burst loses 5 per second, so 2 is left after 0.6 s. The last frame can overshoot the
    // end, hence the clamp to 0 below.
    for (float left = 1.0f; left > 0.0f; left -= Time::DeltaTime()) {
        boostSpeed -= Time::DeltaTime() * BOOST;
        co_await WaitNextFrame();
    }
    boostSpeed = std::max(boostSpeed, 0.0f);
}

void MonkeyPower::CheckRope()
{
    for (Collider* collider : Physics::OverlapSphere(_character->GetTransform().Position(), ROPE_SEARCH_RADIUS))
        if (Rope* rope = collider->GetGameObject().GetComponentInParent<Rope>())
            rope->EnableAction(true);
}

void MonkeyPower::StopMotion()
{
    StopAllRoutines();
    _jump.Kill();
    _pullX.Kill();
    _pullZ.Kill();
    _swing.Kill();
    _descent.Kill();
}

void MonkeyPower::Clear()
{
    if (!InUse())
        return;
    // Whatever of the flight is still under way ends here, so nothing holds the runner up afterwards.
    StopMotion();
    Power::Clear();
    _hasJump = false;
    _useRope = false;
    _hasUsedRope = false;
    _character->run = true;
    _character->freeze = false;
    // Started after StopMotion, which would kill it.
    _descent = Tweens::MoveY(_character->GetTransform(), 0.0f, 0.5f);
    _character->_Animator()->SetBool("Fall", false);
}

} // namespace Quorvel
