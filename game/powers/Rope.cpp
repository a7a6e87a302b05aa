/*
 * Plays a rope's sparkle at most once and triggers its "Move" animation when a character's
 * collider enters. The two are independent: touching the rope does not change the sparkle's state.
 */
#include "game/powers/Rope.h"

#include "game/player/Character.h"

#include "engine/anim/Animator.h"
#include "engine/assets/TypeDescription.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"

namespace Quorvel {

using namespace Engine;

QV_REGISTER_COMPONENT(Rope)

void Rope::Describe(TypeDescription<Rope>& d)
{
    d.Field("vfxAction", &Rope::vfxAction).Field("enableOnce", &Rope::enableOnce);
}

void Rope::OnStart()
{
    _anim = GetComponent<Animator>();
}

void Rope::OnTriggerEnter(Collider& other)
{
    if (_anim && other.GetGameObject().GetComponentInParent<Character>())
        _anim->SetTrigger("Move");
}

void Rope::EnableAction(bool enable)
{
    if (!enable) {
        // Leaves enableOnce alone, so a stopped sparkle does not play again.
        if (vfxAction)
            vfxAction->Stop();
        return;
    }
    if (enableOnce)
        return;
    enableOnce = true;
    // Set even when the rope has no effect to play.
    _isUsed = true;
    if (vfxAction)
        vfxAction->Play();
}

} // namespace Quorvel
