#include "game/powers/DragonPower.h"

#include "game/pickups/Diamond.h"
#include "game/player/Cam.h"
#include "game/player/Character.h"

#include "engine/anim/Animator.h"
#include "engine/assets/TypeDescription.h"
#include "engine/base/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Transform.h"

#include <vector>

namespace Quorvel {

using namespace Engine;

QV_REGISTER_COMPONENT(DragonPower)

void DragonPower::Describe(TypeDescription<DragonPower>& d)
{
    d.Field("fireStart", &DragonPower::fireStart)
        .Field("fireHit", &DragonPower::fireHit)
        .Field("fxAction", &DragonPower::fxAction)
        .Field("fxFire", &DragonPower::fxFire)
        .Field("moveDownSpeed", &DragonPower::moveDownSpeed);
}

void DragonPower::Use()
{
    Power::Use();
    startTime = Time::GameTime();
    stopMoveDown = false;
    _leap.Kill();
    _leap = JumpCharacter(Vector3(0.0f, LEAP_UP, LEAP_AHEAD), LEAP_HEIGHT, LEAP_TIME, [this] { StartHover(); });
}

void DragonPower::StartHover()
{
    // Ended during the leap: no fire and no flight camera after the end.
    if (!InUse())
        return;
    SpawnEffect(fxAction);
    CAM->Far();
    CAM->SpeedEffect();
    // A use shorter than the leap is already landing.
    if (!stopMoveDown && Time::GameTime() - startTime <= _duration - LANDING_TIME)
        ShowFire(true);
}

void DragonPower::OnUpdate(float dt)
{
    if (!InUse())
        return;
    if (Time::GameTime() - startTime > _duration - LANDING_TIME && !stopMoveDown)
        Land(dt);
    Aim();
    BurnDiamonds();
}

void DragonPower::Land(float dt)
{
    // During the leap (a use of a second or less) the leap's own motion wins until it is over.
    _character->_Animator()->SetTrigger("DragonLand");
    ShowFire(false);
    const float height = _character->GetTransform().Position().y - moveDownSpeed * dt;
    if (height <= 0.0f) {
        SetHeight(0.0f);
        stopMoveDown = true;
    } else {
        SetHeight(height);
    }
}

void DragonPower::Aim()
{
    if (!fireStart)
        return;
    const Vector3 at = _character->GetTransform().Position();
    // The flame sweeps across the track: from one side it burns toward the other.
    fireStart->LookAt(Vector3(-at.x, 0.0f, at.z + AIM_AHEAD));
}

void DragonPower::BurnDiamonds()
{
    if (!fireHit)
        return;
    for (Collider* collider : Physics::OverlapSphere(fireHit->Position(), FIRE_RADIUS))
        if (Diamond* diamond = collider->GetGameObject().GetComponent<Diamond>())
            diamond->Consume();
}

void DragonPower::ShowFire(bool show)
{
    if (fxFire)
        fxFire->SetActive(show);
}

void DragonPower::SetHeight(float height)
{
    Transform& body = _character->GetTransform();
    Vector3 position = body.Position();
    position.y = height;
    body.SetPosition(position);
}

void DragonPower::Clear()
{
    // A late scheduled end after a win or another pickup must not pull a newer animal down to the track.
    if (!InUse())
        return;
    _leap.Kill();
    Power::Clear();
    SetHeight(0.0f);
    _character->_Animator()->ResetTrigger("DragonLand");
    ShowFire(false);
    stopMoveDown = false;
}

} // namespace Quorvel
