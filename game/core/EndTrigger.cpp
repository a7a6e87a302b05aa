/*
 * Raises OnEnd on every entry of a collider tagged "Player"; nothing here stops repeats.
 */
#include "game/core/EndTrigger.h"

#include "engine/assets/TypeDescription.h"
#include "engine/physics/Collider.h"

namespace Quorvel {

QV_REGISTER_COMPONENT(EndTrigger)

void EndTrigger::OnTriggerEnter(Engine::Collider& other)
{
    if (other.GetGameObject().CompareTag(PLAYER_TAG))
        OnEnd.Raise();
}

} // namespace Quorvel
