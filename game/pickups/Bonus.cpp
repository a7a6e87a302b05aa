/*
 * Turns a player's touch into a power. OnStart reads the pickup's colour once, and OnTriggerEnter
 * uses that stored colour after checking who touched: it plays the sounds and effects, sets the
 * power and asks for the pickup to be destroyed. ReadColor, SpawnEffects and Cries are static and
 * work from their arguments alone, so they need no Bonus instance.
 */
#include "game/pickups/Bonus.h"

#include "game/core/Game.h"
#include "game/core/Map.h"
#include "game/player/Character.h"
#include "game/services/QVManager.h"
#include "game/services/SoundManager.h"

#include "engine/assets/TypeDescription.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"

namespace Quorvel {

using namespace Engine;

QV_REGISTER_COMPONENT(Bonus)

void Bonus::Describe(TypeDescription<Bonus>& d)
{
    d.Field("_powerType", &Bonus::_powerType).Field("fxTaken", &Bonus::fxTaken).Field("fxUpgrade", &Bonus::fxUpgrade);
}

std::vector<const char*> Bonus::Cries(PowerType kind)
{
    // A kind without a case reaches the return below the switch and adds no cry. Gold variants
    // mostly share the plain animal's cry, but not the wolf's: the plain one howls and the golden
    // one is silent.
    switch (kind) {
    case PowerType::Eagle:
    case PowerType::EagleGold:
    case PowerType::WolfGold:
        return {};
    case PowerType::Taurus:
    case PowerType::TaurusGold:
        return {"Bull"};
    case PowerType::Leopard:
    case PowerType::LeopardGold:
    case PowerType::Ram:
        return {"Roar"};
    case PowerType::Shark:
    case PowerType::SharkGold:
        return {"Shark"};
    case PowerType::Snake:
        return {"Snake"};
    case PowerType::Kangaroo:
        return {"Kangaroo"};
    case PowerType::Monkey:
        return {"Monkey"};
    case PowerType::Bear:
    case PowerType::BearGold:
        return {"Bear"};
    case PowerType::Bats:
    case PowerType::BatsGold:
        return {"Bat"};
    case PowerType::Dragon:
        return {"Fire", "Dragon"};
    case PowerType::Wolf:
        return {"WolfHowl"};
    case PowerType::Rhino:
        return {"Rhino"};
    case PowerType::Beetle:
    case PowerType::BeetleGold:
        return {"Beetle"};
    case PowerType::Squid:
        return {"Squid"};
    case PowerType::Penguin:
        return {"Penguin"};
    }
    return {};
}

Color Bonus::ReadColor(const GameObject& pickup)
{
    // Only the first child counts, so putting another child in front of it changes the pickup's
    // colour. A renderer on the root is not looked at.
    const std::vector<Transform*>& children = pickup.GetTransform().Children();
    if (children.empty())
        return Color::White();
    const Renderer* renderer = children.front()->GetGameObject().GetComponent<Renderer>();
    if (!renderer || !renderer->SharedMaterial())
        return Color::White();
    return renderer->SharedMaterial()->GetColor();
}

void Bonus::SpawnEffects(const GameObject& pickup, const TemplateRef& taken, const TemplateRef& upgrade,
                         const Color& color, Character* character, const Vector3& characterPosition)
{
    // Null when there is no game or map; the burst is then created without a parent instead of
    // being skipped.
    Transform* map = GAME && GAME->map ? &GAME->map->GetTransform() : nullptr;
    // Each effect stands alone: an unset template, a failed copy or a missing particle system
    // skips only its own step. The tint is set right after the copy is made.
    if (taken)
        if (GameObject* burst = taken->Instantiate(pickup.GetTransform().Position(), taken->LocalRotation(), map))
            if (ParticleSystem* particles = burst->GetComponent<ParticleSystem>())
                particles->startColor = color;
    // The effect rides with the character; without one it has nowhere to go.
    if (upgrade && character)
        if (GameObject* effect =
                upgrade->Instantiate(characterPosition, upgrade->LocalRotation(), &character->GetTransform()))
            for (Transform* child : effect->GetTransform().Children())
                if (ParticleSystem* particles = child->GetGameObject().GetComponent<ParticleSystem>())
                    particles->startColor = color;
}

void Bonus::OnStart()
{
    _color = ReadColor(GetGameObject());
}

void Bonus::OnTriggerEnter(Collider& other)
{
    GameObject& object = other.GetGameObject();
    // Two contacts in one step must not give the power twice.
    if (!object.CompareTag("Player") || GetGameObject().IsDestroyRequested())
        return;
    // The tag is tested on the collider's own object, while the character may sit on a parent of
    // it. A tagged object with no character above it leaves the pickup in place.
    _character = object.GetComponentInParent<Character>();
    if (!_character || _character->isGhost)
        return;

    GameUtils::SoundManager& sound = *QVMANAGER->soundManager;
    sound.PlayEffect("Bonus", 1.0f, "", 0.03f);
    // The effect starts at the touching collider's object, which can lie away from the character's
    // own origin, and is then parented to the character.
    SpawnEffects(GetGameObject(), fxTaken, fxUpgrade, _color, _character.Get(), object.GetTransform().Position());
    _character->SetPower(_powerType, false);
    for (const char* cry : Cries(_powerType))
        sound.PlayEffect(cry, 1.0f, "", 0.03f);
    // Written after SetPower, so within this call the pickup's colour is the last one the
    // character gets.
    _character->color = _color;
    // This request is what the IsDestroyRequested check at the top sees on a second contact, so a
    // path that gives the power must also reach this line.
    Object::Destroy(&GetGameObject());
}

} // namespace Quorvel
