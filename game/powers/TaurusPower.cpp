/*
 * For the length of a use the character is bigger and carries the breaker flag; Clear takes both
 * back, together with the trigger subscription that serves the head-butt. That subscription is
 * made only when AB_BetterStart is on, and its nonzero id is what tells Clear there is one to
 * remove.
 */
#include "game/powers/TaurusPower.h"

#include "game/core/Game.h"
#include "game/obstacles/BreakableObject.h"
#include "game/player/Cam.h"
#include "game/player/Character.h"

#include "engine/anim/Animator.h"
#include "engine/assets/TypeDescription.h"
#include "engine/scene/Transform.h"
#include "engine/physics/Collider.h"

namespace Quorvel {

using namespace Engine;

QV_REGISTER_COMPONENT(TaurusPower)

// No fields of its own.
void TaurusPower::Describe(Engine::TypeDescription<TaurusPower>&) {}

void TaurusPower::Use()
{
    Power::Use();
    CAM->Far();
    CAM->SpeedEffect();
    _character->breaker = true;
    _character->TweenScale(Vector3(SCALE), SCALE_TIME);
    // A second Use without a Clear between must not subscribe twice, or one contact would set the
    // trigger twice.
    if (GAME->AB_BetterStart() && _contactListener == 0)
        _contactListener = _character->OnTriggerEnterEvent.Subscribe(this, [this](Collider& other) {
            CheckBreakableObject(other);
        });
}

void TaurusPower::CheckBreakableObject(Collider& other)
{
    if (other.GetGameObject().GetComponent<BreakableObject>())
        _character->_Animator()->SetTrigger("TaurusHit");
}

void TaurusPower::Clear()
{
    // With no use running, the flag and size may belong to another power, so they are left alone.
    if (!InUse())
        return;
    Power::Clear();
    _character->breaker = false;
    _character->TweenScale(Vector3(1.0f), SCALE_TIME);
    if (_contactListener != 0) {
        _character->OnTriggerEnterEvent.Unsubscribe(_contactListener);
        _contactListener = 0;
    }
}

} // namespace Quorvel
