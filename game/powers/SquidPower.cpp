#include "game/powers/SquidPower.h"

#include "game/player/Cam.h"
#include "game/player/Character.h"
#include "game/player/SuperTool.h"

#include "engine/anim/Animator.h"
#include "engine/assets/TypeDescription.h"
#include "engine/base/Log.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/Tweens.h"

#include <algorithm>

namespace Quorvel {

using namespace Engine;

QV_REGISTER_COMPONENT(SquidPower)

void SquidPower::Describe(TypeDescription<SquidPower>& d)
{
    d.Field("fxAction", &SquidPower::fxAction);
}

void SquidPower::OnStart()
{
    Power::OnStart();
    if (!_character)
        return;
    const Transform& body = _character->GetTransform();
    if (body.Children().size() > 1)
        _reach = body.GetChild(1)->GetGameObject().GetComponent<CapsuleCollider>();
    if (_reach)
        initRadius = _reach->Radius();
    else
        Log::Error("SquidPower on \"" + _character->GetGameObject().Name() +
                   "\": the character's second child has no capsule collider; the squid's reach stays as it is");
}

void SquidPower::Use()
{
    Power::Use();
    const unsigned use = ++_use;
    _scaleBefore = _character->ScaleTarget();
    _character->TweenScale(Vector3(SCALE), SCALE_TIME);
    _leap.Kill(); // an earlier use still settling lets go of the water first
    _character->swimming = true;
    _character->freezeRotation = true;
    _dived = false;
    _leap = JumpCharacter(Vector3(0.0f, -DEPTH, LEAP_LENGTH), DIVE_HEIGHT, LEAP_TIME, [this] { DiveLanded(); });
    InvokeCallback(std::max(0.0f, _duration - JUMP_OUT_LEAD), [this, use] { JumpOut(use); }, false);
    if (_reach)
        _reach->SetRadius(initRadius * REACH_FACTOR);
    Animator* animator = _character->_Animator();
    StopRoutine(_playback);
    _playback = StartRoutine(SuperTool::MoveValue([animator](float value) { animator->speed = value; },
                                                  animator->speed, animator->speed * PLAYBACK_FACTOR, _duration));
}

void SquidPower::DiveLanded()
{
    _dived = true;
    SpawnEffect(fxAction);
    CAM->Near();
    CAM->SpeedEffect();
}

void SquidPower::JumpOut(unsigned use)
{
    if (!InUse() || use != _use)
        return;
    // A use of a second or less jumps out before the dive lands: the dive's landing steps still happen.
    if (!_dived) {
        _leap.Kill();
        DiveLanded();
    }
    _leap = JumpCharacter(Vector3(0.0f, JUMP_OUT_RISE, LEAP_LENGTH), JUMP_OUT_HEIGHT, LEAP_TIME);
}

void SquidPower::Clear()
{
    if (!InUse())
        return;
    Power::Clear();
    _character->freezeRotation = false;
    // The ramp ends with the use, so it never overrides the playback of the animal that follows.
    StopRoutine(_playback);
    _character->_Animator()->speed = 1.0f;
    _leap.Kill();
    // Ended under the surface (another pickup, a win while swimming), it would fall through the track at once
    // without the water: the flag goes when it is back up, unless the animal that followed swims too.
    Character* character = _character.Get();
    if (character->GetTransform().Position().y < 0.0f) {
        _leap = Tweens::MoveY(character->GetTransform(), 0.0f, SETTLE_TIME).OnKill([character] {
            const Power* current = character->CurrentPower();
            if (!current || !current->KeepsSwimming())
                character->swimming = false;
        });
    } else {
        character->swimming = false;
        _leap = Tweens::MoveY(character->GetTransform(), 0.0f, SETTLE_TIME);
    }
    if (_reach)
        _reach->SetRadius(initRadius);
    _character->TweenScale(_scaleBefore, SCALE_TIME);
}

} // namespace Quorvel
