/*
 * Swaps the character's visible body for a swarm effect and back again. Use switches off the
 * enabled renderers and a collider and remembers them in _hidden and _body; Clear switches on what
 * those two records hold, then empties them for the next use.
 */
#include "game/powers/BatsPower.h"

#include "game/player/Cam.h"
#include "game/player/Character.h"
#include "game/services/QVManager.h"
#include "game/services/SoundManager.h"

#include "engine/assets/TypeDescription.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Transform.h"

namespace Quorvel {

using namespace Engine;

QV_REGISTER_COMPONENT(BatsPower)

void BatsPower::Describe(TypeDescription<BatsPower>& d)
{
    d.Field("fxBats", &BatsPower::fxBats).Field("fxActionEnd", &BatsPower::fxActionEnd);
}

void BatsPower::Use()
{
    Power::Use();
    _character->swimming = true;
    GameObject& body = _character->GetGameObject();
    _hidden.clear();
    // This sweep comes before the swarm is instantiated under the same character; otherwise the
    // swarm's own renderers would be found and hidden too.
    for (Renderer* renderer : body.GetComponentsInChildren<Renderer>())
        if (renderer->Enabled()) {
            renderer->SetEnabled(false);
            _hidden.emplace_back(renderer);
        }
    Transform& at = _character->GetTransform();
    // For a character at (2, 0, 40) the position passed is (2, 1.5, 45).
    if (fxBats)
        bats = fxBats->Instantiate(at.Position() + Vector3(0.0f, SWARM_UP, SWARM_AHEAD), fxBats->LocalRotation(), &at);
    _body = body.GetComponentInChildren<Collider>();
    if (_body)
        _body->SetEnabled(false);
    CAM->SpeedEffect();
    CAM->Near();
}

void BatsPower::Clear()
{
    // Only the end of a swarm that is there: a late scheduled end makes no second puff of smoke.
    if (!InUse())
        return;
    SpawnEffect(fxActionEnd);
    QVMANAGER->soundManager->PlayEffect("SmokeBat", 1.0f, "", 0.03f);
    if (bats)
        Object::Destroy(bats.Get());
    bats = nullptr;
    if (_body)
        _body->SetEnabled(true);
    _body = nullptr;
    for (const Ref<Renderer>& renderer : _hidden)
        if (renderer)
            renderer->SetEnabled(true);
    _hidden.clear();
    _character->swimming = false;
    Power::Clear();
}

} // namespace Quorvel
