/*
 * Turns gold all diamonds the scene search returns; those created later, such as burst copies, are
 * not touched.
 */
#include "game/pickups/GoldBonus.h"

#include "game/pickups/Diamond.h"

#include "engine/assets/TypeDescription.h"
#include "engine/scene/Scene.h"

namespace Quorvel {

QV_REGISTER_COMPONENT(GoldBonus)

void GoldBonus::Describe(Engine::TypeDescription<GoldBonus>&) {}

void GoldBonus::Use()
{
    for (Diamond* diamond : Engine::Scene::FindObjectsOfType<Diamond>())
        diamond->SetGold();
}

} // namespace Quorvel
