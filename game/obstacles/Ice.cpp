/*
 * Breaks a sheet of ice shortly after a heavy player character enters its trigger, and makes that
 * character fall. OnStart gathers the collider, the mesh and the prepared pieces, OnTriggerEnter
 * picks the contact and starts the wait, and Break shows the pieces and frees those near the
 * character. _fractureEnabled is raised before the wait, so further contacts during it do not
 * schedule a second break.
 */
#include "game/obstacles/Ice.h"

#include "game/player/Character.h"

#include "engine/assets/TypeDescription.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"

#include <algorithm>

namespace Quorvel {

QV_REGISTER_COMPONENT(Ice)

void Ice::Describe(Engine::TypeDescription<Ice>& d)
{
    d.Field("_fractureContainer", &Ice::_fractureContainer)
        .Field("_vfxSplash", &Ice::_vfxSplash)
        .Field("_vfxSmoke", &Ice::_vfxSmoke)
        .Field("_fractureEnabled", &Ice::_fractureEnabled);
}

void Ice::OnStart()
{
    _col = GetGameObject().GetComponent<Engine::Collider>();
    _mesh = GetGameObject().GetComponentInChildren<Engine::MeshRenderer>(true);
    _fractures.clear();
    // Break checks its hits against this list, so a piece has to be a direct child of the
    // container.
    for (Engine::Transform* child : _fractureContainer->GetTransform().Children())
        _fractures.emplace_back(&child->GetGameObject());
}

void Ice::OnTriggerEnter(Engine::Collider& other)
{
    Engine::GameObject& target = other.GetGameObject();
    if (!target.CompareTag("Player"))
        return;
    // The tag is read from the object that carries the collider, while the Character may sit on a
    // parent of it.
    Character* character = target.GetComponentInParent<Character>();
    // A ghost racer touches nothing: breaking under one, the ice would drop the ghost and end the player's run.
    if (!character || !character->heavy || character->isGhost || _fractureEnabled)
        return;
    _fractureEnabled = true;
    // Both may be gone by then (a reset); the wait itself dies with the ice.
    Engine::Ref<Engine::GameObject> targetRef = &target;
    Engine::Ref<Character> characterRef = character;
    InvokeCallback(BREAK_DELAY, [this, targetRef, characterRef] {
        if (targetRef && characterRef)
            Break(*targetRef, *characterRef);
    }, false);
}

void Ice::Break(Engine::GameObject& target, Character& character)
{
    if (_col)
        _col->SetEnabled(false);
    if (_mesh)
        _mesh->SetEnabled(false);
    // Switched on before the sphere search, which finds the pieces through their colliders.
    _fractureContainer->SetActive(true);

    const Engine::Vector3 centre = target.GetTransform().Position();
    // Pieces beyond the radius are left as they are. The sphere can also meet the character or
    // other scenery, which the test below filters out.
    for (Engine::Collider* collider : Engine::Physics::OverlapSphere(centre, BREAK_RADIUS)) {
        Engine::GameObject& object = collider->GetGameObject();
        const bool isPiece = std::any_of(_fractures.begin(), _fractures.end(),
                                         [&object](const Engine::Ref<Engine::GameObject>& piece) {
                                             // Compares object identity, so a collider on a child
                                             // of a piece does not count as that piece.
                                             return piece.Get() == &object;
                                         });
        if (!isPiece)
            continue;
        if (Engine::Rigidbody* body = object.GetComponent<Engine::Rigidbody>())
            body->SetIsKinematic(false);
    }

    // Both effects use the position read at the start of the break, before Fall can move the
    // character.
    SpawnEffect(_vfxSplash, centre);
    SpawnEffect(_vfxSmoke, centre);
    character.Fall();
}

void Ice::SpawnEffect(const Engine::TemplateRef& effect, const Engine::Vector3& position)
{
    if (!effect)
        return;
    // The instance is a child of the ice, so it has to be moved to the character's position
    // separately.
    if (Engine::GameObject* instance = effect->Instantiate(&GetTransform()))
        instance->GetTransform().SetPosition(position);
}

} // namespace Quorvel
