/*
 * Carries out the steps animal powers share when a use starts and ends, and offers helpers for
 * effects and jumps. OnStart has to find the character first, because Use, Clear and both helpers
 * work on it. Use raises _usingPower as its last step and Clear lowers it, so an animal's InUse()
 * turns true only once the base Use has returned.
 */
#include "game/powers/Power.h"

#include "game/player/Character.h"
#include "game/services/QVManager.h"
#include "game/services/VibrationManager.h"

#include "engine/anim/Animator.h"
#include "engine/assets/TypeDescription.h"
#include "engine/scene/Transform.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/Tweens.h"

namespace Quorvel {

using namespace Engine;

QV_REGISTER_COMPONENT(Power)

bool ShowsGoldTrail(PowerType kind)
{
    return kind == PowerType::EagleGold || kind == PowerType::SharkGold || kind == PowerType::LeopardGold ||
           kind == PowerType::TaurusGold || kind == PowerType::BeetleGold;
}

const char* PowerTypeName(PowerType kind)
{
    for (const auto& [name, value] : EnumNames<PowerType>::values)
        if (value == kind)
            return name;
    // A number outside the table, such as 24, ends up here, so the result is never null.
    return "?";
}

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
    _character = GetComponentInParent<Character>();
}

// Pure virtual yet defined: an animal has to override it and still runs these steps by calling
// Power::Use().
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
    // Overrides test InUse() before they call this, since the flag is down afterwards and their
    // own undo would be skipped.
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

GameObject* Power::SpawnEffect(const TemplateRef& effect) const
{
    if (!effect)
        return nullptr;
    Transform& own = GetTransform();
    GameObject* copy = effect->Instantiate(own.Position(), effect->LocalRotation(), &own);
    if (!copy)
        return nullptr;
    for (Transform* child : copy->GetTransform().Children())
        if (ParticleSystem* particles = child->GetGameObject().GetComponent<ParticleSystem>())
            particles->startColor = _character->color;
    return copy;
}

Tween Power::JumpCharacter(const Vector3& offset, float height, float duration, std::function<void()> onComplete) const
{
    Transform& body = _character->GetTransform();
    // The landing point is fixed at the call: from (1, 0, 20), an offset of (0, 2, 15) lands at
    // (1, 2, 35).
    Tween jump = Tweens::Jump(body, body.Position() + offset, height, 1, duration, false);
    // Calling an empty std::function throws, so one is never registered.
    if (onComplete)
        jump.OnComplete(std::move(onComplete));
    return jump;
}

} // namespace Quorvel
