/*
 * Runs the shared life of a power: Use fires the optional animation, shows the power's objects,
 * sets the character's speed and may schedule its own end, and Clear undoes this through
 * Character::NormalMode. The _usingPower flag links the two, so that Clear acts once per use
 * whether it comes from the schedule, a power change or a win.
 */
#include "game/powers/Power.h"

#include "game/player/Character.h"
#include "game/services/QVManager.h"
#include "game/services/VibrationManager.h"

#include "engine/anim/Animator.h"

namespace Quorvel {

using namespace Engine;

QV_REGISTER_COMPONENT(Power)

void Power::Describe(TypeDescription<Power>& d)
{
    d.Field("_powerType", &Power::_powerType)
        .Field("_speedFactor", &Power::_speedFactor)
        .Field("_useDuration", &Power::_useDuration)
        .Field("_duration", &Power::_duration)
        .Field("_useAnim", &Power::_useAnim)
        .Field("_animTrigger", &Power::_animTrigger)
        .Field("_powerObjects", &Power::_powerObjects)
        // Reaches the most derived Clear: the scheduled end of a use.
        .Method("Clear", &Power::Clear);
}

void Power::OnStart()
{
    // Use and Clear work on this reference, so the power must sit below its character and have
    // started before it is used.
    _character = GetComponentInParent<Character>();
}

void Power::Use()
{
    if (_useAnim)
        _character->_Animator()->SetTrigger(_animTrigger);
    QVMANAGER->vibrationManager->MediumImpact(0.03f, "");
    EnablePowerObjects(true);
    _character->SetSpeed(_speedFactor);
    // Never withdrawn: a later use of the same power is ended at this use's time.
    if (_useDuration)
        CallLater("Clear", _duration);
    _usingPower = true;
}

void Power::Clear()
{
    // A scheduled Clear can arrive after the power has already been replaced; without this test it
    // would reset the speed and look of the power now in use.
    if (!_usingPower)
        return;
    QVMANAGER->vibrationManager->MediumImpact(0.03f, "");
    EnablePowerObjects(false);
    _character->NormalMode();
    _usingPower = false;
}

void Power::EnablePowerObjects(bool enable)
{
    for (const Ref<GameObject>& object : _powerObjects)
        object->SetActive(enable);
}

} // namespace Quorvel
