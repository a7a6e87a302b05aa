#include "game/powers/SharkPower.h"

#include "game/core/Game.h"
#include "game/player/Cam.h"
#include "game/player/Character.h"
#include "game/services/QVManager.h"
#include "game/services/VibrationManager.h"

#include "engine/anim/Animator.h"
#include "engine/assets/TypeDescription.h"
#include "engine/scene/Transform.h"

namespace Quorvel {

using namespace Engine;

QV_REGISTER_COMPONENT(SharkPower)

void SharkPower::Describe(TypeDescription<SharkPower>& d)
{
    d.Field("fxAction", &SharkPower::fxAction);
}

void SharkPower::Use()
{
    // A shark taken again while it surfaces dives from the surface it was leaping to, not from mid-air.
    const float surface = _surfacing ? _surfaceHeight : _character->GetTransform().Position().y;
    _leap.Kill();
    _surfacing = false;
    _swimWithPower = false;
    _surfaceHeight = surface;

    // An end the animator never took (a win or another animal came first) must not cut this dive short.
    _character->_Animator()->ResetTrigger("SharkEnd");
    Power::Use();
    _character->swimming = true;
    _character->TweenScale(_character->ScaleTarget() * SCALE, SCALE_TIME);
    const float down = _surfaceHeight - DEPTH - _character->GetTransform().Position().y;
    _leap = JumpCharacter(Vector3(0.0f, down, LEAP_LENGTH), DIVE_HEIGHT, LEAP_TIME, [this] {
        SpawnEffect(fxAction);
        CAM->Near();
        CAM->SpeedEffect();
        _swimWithPower = true;
    });
    if (GAME->AB_BetterStart())
        _character->_Animator()->SetBool("SharkV2", true);
}

void SharkPower::OnUpdate(float)
{
    // Replaced by another animal while it surfaces: that one is what shows.
    if (_surfacing && _character->CurrentPower() != this)
        EnablePowerObjects(false);
    // Something took the water away: out at once, kept afloat by the leap itself until it lands.
    if (InUse() && _swimWithPower && !_character->swimming) {
        _character->swimming = true;
        Surface();
    }
}

void SharkPower::Clear()
{
    // Once surfacing, a second end (a win, a late scheduled end, a pickup) changes nothing: one leap, one
    // shrink.
    if (!InUse() || _surfacing)
        return;
    Surface();
}

void SharkPower::Surface()
{
    _surfacing = true;
    _swimWithPower = false;
    _character->_Animator()->SetTrigger("SharkEnd");
    _character->TweenScale(_character->ScaleTarget() / SCALE, SCALE_TIME);
    _leap.Kill(); // a dive cut short ends here and surfaces from where it got to
    const float up = _surfaceHeight - _character->GetTransform().Position().y;
    _leap = JumpCharacter(Vector3(0.0f, up, LEAP_LENGTH), SURFACE_HEIGHT, LEAP_TIME, [this] { Landed(); });
    if (GAME->AB_BetterStart())
        _character->_Animator()->SetBool("SharkV2", false);
}

void SharkPower::Landed()
{
    _surfacing = false;
    // Another animal taken meanwhile owns the form, the speed and the camera now; only a swimming one keeps
    // the flag it set.
    const Power* current = _character->CurrentPower();
    if (current == this) {
        _character->NormalMode();
        _character->swimming = false;
    } else if (!current || !current->KeepsSwimming()) {
        _character->swimming = false;
    }
    QVMANAGER->vibrationManager->MediumImpact(0.03f, "");
    EnablePowerObjects(false);
    _usingPower = false;
}

} // namespace Quorvel
