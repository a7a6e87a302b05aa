/*
 * Handles the two ways a diamond ends: collected or burst. A player contact leads to Consume,
 * which pays through Score and requests the object's destruction. Multiply starts a shake and a
 * delayed Burst, which places copies under the map and removes the original without paying. The
 * gold flag picks both payout and effect; the multiplied flag stops a second burst and is also set
 * on the copies.
 */
#include "game/pickups/Diamond.h"

#include "game/core/Game.h"
#include "game/core/Map.h"
#include "game/core/LevelProgress.h"
#include "game/core/Score.h"
#include "game/services/QVManager.h"
#include "game/services/SoundManager.h"
#include "game/services/VibrationManager.h"

#include "engine/assets/TypeDescription.h"
#include "engine/scene/GameObject.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/Tweens.h"

namespace Quorvel {

QV_REGISTER_COMPONENT(Diamond)

void Diamond::Describe(Engine::TypeDescription<Diamond>& d)
{
    d.Field("fxTakeDiam", &Diamond::fxTakeDiam)
        .Field("fxGold", &Diamond::fxGold)
        .Field("goldMat", &Diamond::goldMat)
        .Field("copyTemplate", &Diamond::copyTemplate)
        .Method("SetMultiplied", &Diamond::SetMultiplied)
        .Method("SetGold", &Diamond::SetGold)
        .Method("Multiply", &Diamond::Multiply)
        .Method("Consume", &Diamond::Consume);
}

void Diamond::SetGold()
{
    _isGold = true;
    // Only the first renderer found is repainted. The flag is already set, so the diamond pays
    // double even without one.
    if (Engine::MeshRenderer* renderer = GetGameObject().GetComponentInChildren<Engine::MeshRenderer>(true))
        renderer->SetSharedMaterial(goldMat.Shared());
}

void Diamond::OnTriggerEnter(Engine::Collider& other)
{
    if (other.GetGameObject().CompareTag("Player"))
        Consume();
}

void Diamond::Consume()
{
    // Two contacts in one physics step (or the dragon's fire and a contact) must not pay twice.
    if (GetGameObject().IsDestroyRequested())
        return;
    QVMANAGER->soundManager->PlayEffect("Gems", 0.15f, Engine::Random::Range(1.8f, 2.0f), "", 0.03f);
    SpawnEffect(GetTransform().Position());
    QVMANAGER->vibrationManager->LightImpact(0.03f, "");
    // This request is what the check at the top sees on a second call. The lines below still read
    // this object's members, so they rely on the destruction being deferred.
    Engine::Object::Destroy(&GetGameObject());
    Score::Instance()->AddScore(_isGold ? 2 : 1);
    // Progress counts one diamond whether it is plain or gold.
    if (LevelProgress* progress = LevelProgress::Instance().Get())
        progress->CountDiamond();
}

void Diamond::Multiply()
{
    if (_isMultiplied)
        return;
    // Set before the wait, not in Burst: DiamondPopBonus calls again every frame the diamond is in
    // range, and each call would otherwise schedule another burst.
    _isMultiplied = true;

    Engine::Transform& transform = GetTransform();
    Engine::Tweens::ShakeRotation(transform, 1.0f, Engine::Vector3(360.0f), 10, 90.0f, false, true);
    Engine::Tweens::PunchScale(transform, Engine::Vector3(2.0f), 0.5f, 10, 1.0f);
    // The wait is this diamond's own: collected or destroyed first, it never bursts.
    InvokeCallback(BURST_DELAY, [this] { Burst(); }, false);
}

void Diamond::Burst()
{
    Engine::Transform* parent = MapTransform();
    const Engine::Vector3 origin = GetTransform().Position();
    std::string error;
    // If loading fails, the loop below is skipped, but the effect still plays and the diamond
    // still goes.
    std::shared_ptr<Engine::Template> copy = Engine::Template::LoadChecked(copyTemplate, error);
    if (!copy)
        Engine::Log::Error("Diamond \"" + GetGameObject().Name() + "\" cannot burst: " + error);
    for (int i = 0; copy && i < BURST_COUNT; ++i) {
        // The random part reaches at most 0.5 each way and the lift adds 0.5, so from an origin at
        // height 1 the copies appear between heights 1 and 2, never lower than the origin.
        const Engine::Vector3 position =
            origin + Engine::Random::InsideUnitSphere() * 0.5f + Engine::Vector3(0.0f, 0.5f, 0.0f);
        Engine::GameObject* object = copy->Instantiate(position, Engine::Math::Identity(), parent);
        if (!object)
            continue;
        // Without the mark, a copy still in the bonus radius would burst in turn, without end.
        // Gold is not passed on.
        if (Diamond* diamond = object->GetComponent<Diamond>())
            diamond->SetMultiplied();
        SpawnEffect(object->GetTransform().Position());
    }
    SpawnEffect(origin);
    Engine::Object::Destroy(&GetGameObject());
}

void Diamond::SpawnEffect(const Engine::Vector3& position) const
{
    const Engine::TemplateRef& effect = _isGold ? fxGold : fxTakeDiam;
    if (!effect)
        return;
    const Engine::Quaternion rotation = fxTakeDiam ? fxTakeDiam->LocalRotation() : Engine::Math::Identity();
    effect->Instantiate(position, rotation, MapTransform());
}

// Null when there is no game or map; callers pass that on as the parent.
Engine::Transform* Diamond::MapTransform() const
{
    if (GAME && GAME->map)
        return &GAME->map->GetTransform();
    return nullptr;
}

} // namespace Quorvel
