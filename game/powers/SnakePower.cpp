#include "game/powers/SnakePower.h"

#include "game/core/Game.h"
#include "game/player/Cam.h"
#include "game/player/Character.h"

#include "engine/anim/Animator.h"
#include "engine/assets/TypeDescription.h"
#include "engine/base/Log.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/scene/Transform.h"

namespace Quorvel {

using namespace Engine;

QV_REGISTER_COMPONENT(SnakePower)

// No fields of its own that a template sets.
void SnakePower::Describe(TypeDescription<SnakePower>&) {}

void SnakePower::OnStart()
{
    Power::OnStart();
    if (!GAME->AB_BetterStart() || !_character)
        return;
    _capsuleCollider = _character->GetComponentInChildren<CapsuleCollider>(true);
    if (!_capsuleCollider) {
        // The snake still runs, only at full height: say so, since the maps count on it fitting under bars.
        Log::Error("SnakePower on \"" + _character->GetGameObject().Name() +
                   "\": the character has no capsule collider to shrink");
        return;
    }
    _startHeight = _capsuleCollider->Height();
    _startWidth = _capsuleCollider->Radius();
    _startCenter = _capsuleCollider->Center();
}

void SnakePower::Use()
{
    Power::Use();
    CAM->SpeedEffect();
    CAM->Far();
    if (!GAME->AB_BetterStart())
        return;
    _character->_Animator()->SetTrigger("SnakeV2");
    // From the kept size, not the current one: the body is halved once, however the uses follow each other.
    if (_capsuleCollider) {
        _capsuleCollider->SetHeight(_startHeight * SHRINK);
        _capsuleCollider->SetCenter(_startCenter * SHRINK);
        _capsuleCollider->SetRadius(_startWidth * SHRINK);
    }
}

void SnakePower::OnUpdate(float dt)
{
    if (_closeCameraTimer > 0.0f && InUse())
        _closeCameraTimer -= dt;
}

void SnakePower::OnPostUpdate(float)
{
    if (!GAME->AB_BetterStart() || !InUse())
        return;
    if (_closeCameraTimer > 0.0f) {
        const Vector3 behind = _character->GetTransform().Position() + Vector3(0.0f, CLOSE_CAMERA_UP, 0.0f) -
                               Vector3(0.0f, 0.0f, CLOSE_CAMERA_BACK);
        CAM->MoveToPoint(behind, CLOSE_CAMERA_SPEED);
        _closeUpHeld = true;
    } else if (_closeCameraTimer < 0.0f) {
        CAM->ResetPosition();
        _closeUpHeld = false;
        _closeCameraTimer = 0.0f;
    }
}

void SnakePower::Clear()
{
    if (!InUse())
        return;
    Power::Clear();
    if (!GAME->AB_BetterStart())
        return;
    // Only when the close-up still holds the camera: a reset of a camera already back in place would outlast
    // and undo the move to the next animal's place.
    if (_closeUpHeld) {
        CAM->ResetPosition();
        _closeUpHeld = false;
    }
    if (_capsuleCollider) {
        _capsuleCollider->SetHeight(_startHeight);
        _capsuleCollider->SetRadius(_startWidth);
        _capsuleCollider->SetCenter(_startCenter);
    }
}

} // namespace Quorvel
