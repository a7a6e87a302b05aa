#include "game/powers/WolfPower.h"

#include "game/player/Cam.h"
#include "game/player/Character.h"
#include "game/player/SuperTool.h"
#include "game/powers/Sheep.h"

#include "engine/anim/Animator.h"
#include "engine/assets/TypeDescription.h"
#include "engine/base/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/scene/Transform.h"
#include "engine/tween/Tweens.h"

namespace Quorvel {

using namespace Engine;

QV_REGISTER_COMPONENT(WolfPower)

void WolfPower::Describe(TypeDescription<WolfPower>& d)
{
    d.Field("mask", &WolfPower::mask).Field("isGold", &WolfPower::isGold).Method("EndJump", &WolfPower::EndJump);
}

void WolfPower::Use()
{
    Power::Use();
    CAM->SpeedEffect();
    if (!isGold)
        return;
    if (_contactListener == 0)
        _contactListener = _character->OnTriggerEnterEvent.Subscribe(this, [this](Collider& other) {
            CheckSheep(other);
        });
    _startFOV = CAM->qvCamera->fieldOfView;
    _fovTarget = _startFOV;
}

void WolfPower::OnFixedUpdate(float)
{
    if (!InUse())
        return;
    LookForObstacle();
    if (isGold)
        LookForSheep();
}

void WolfPower::LookForObstacle()
{
    Transform& own = GetTransform();
    RaycastHit hit;
    if (!Physics::Raycast(own.Position() + Vector3(0.0f, 0.6f, 2.0f), own.Forward(), hit, LOOK_DISTANCE, mask))
        return;
    if (!hit.collider->GetGameObject().CompareTag("Obstacle") || _isJumping)
        return;
    _isJumping = true;
    _character->_Animator()->SetTrigger("WolfJump");
    // Never withdrawn: a late end only clears the flag.
    CallLater("EndJump", JUMP_TIME);
}

void WolfPower::LookForSheep()
{
    Transform& body = _character->GetTransform();
    RaycastHit hit;
    if (!Physics::Raycast(body.Position() + Vector3(0.0f, 0.5f, 0.0f), body.Forward(), hit, CATCH_DISTANCE))
        return;
    if (!hit.collider->GetGameObject().GetComponent<Sheep>())
        return;
    const float now = Time::GameTime();
    if (now - _catchTime > CATCH_DELAY) {
        _catchTime = now;
        _character->_Animator()->SetTrigger("WolfCatch");
    }
}

void WolfPower::EndJump()
{
    _isJumping = false;
}

void WolfPower::CheckSheep(Collider& other)
{
    Sheep* sheep = other.GetGameObject().GetComponentInParent<Sheep>();
    if (!sheep || sheep->IsKilled())
        return;
    sheep->Kill();
    _character->speed += BOOST_SPEED;
    // From where the growth is going, so catches close together add up instead of restarting from a scale
    // the previous tween has not reached yet.
    _character->TweenScale(_character->ScaleTarget() + Vector3(BOOST_SCALE), 0.5f).SetEase(Ease::OutBounce);
    Camera& camera = *CAM->qvCamera;
    // Toward where the widening is going, likewise.
    _fovTarget += BOOST_FOV;
    StopRoutine(_widening);
    _widening = StartRoutine(SuperTool::MoveValue([&camera](float value) { camera.fieldOfView = value; },
                                                  camera.fieldOfView, _fovTarget, 0.2f));
    CAM->CamShakeLight();
}

void WolfPower::Clear()
{
    if (!InUse())
        return;
    // Ended mid-leap: the clip that held the runner up fades out and would leave it hanging where the fade
    // stops, so it is put down on the track.
    Transform& body = _character->GetTransform();
    if (body.Position().y > 0.0f && (_isJumping || _character->_Animator()->IsInState("WolfJump")))
        Tweens::MoveY(body, 0.0f, LAND_TIME);
    Power::Clear();
    if (!isGold)
        return;
    if (_contactListener != 0) {
        _character->OnTriggerEnterEvent.Unsubscribe(_contactListener);
        _contactListener = 0;
    }
    // A widening still under way must not outlive the wolf.
    StopRoutine(_widening);
    CAM->qvCamera->fieldOfView = _startFOV;
    _character->TweenScale(Vector3(1.0f), 0.2f);
}

} // namespace Quorvel
