/*
 * Once used, searches a sphere around the character on each update and tells every diamond in it
 * to multiply. Use must come first, since it finds the character and sets the flag that OnUpdate
 * checks.
 */
#include "game/pickups/DiamondPopBonus.h"

#include "game/pickups/Diamond.h"
#include "game/player/Character.h"

#include "engine/assets/TypeDescription.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

namespace Quorvel {

QV_REGISTER_COMPONENT(DiamondPopBonus)

void DiamondPopBonus::Describe(Engine::TypeDescription<DiamondPopBonus>&) {}

void DiamondPopBonus::Use()
{
    _enable = true;
    Character* character = Engine::Scene::FindObjectOfType<Character>();
    _character = character ? &character->GetGameObject() : nullptr;
}

void DiamondPopBonus::OnUpdate(float)
{
    if (!_enable || !_character)
        return;
    // The same diamond turns up frame after frame; Multiply ignores all calls but the first.
    for (Engine::Collider* collider : Engine::Physics::OverlapSphere(_character->GetTransform().Position(), RADIUS))
        if (Diamond* diamond = collider->GetGameObject().GetComponent<Diamond>())
            diamond->Multiply();
}

} // namespace Quorvel
