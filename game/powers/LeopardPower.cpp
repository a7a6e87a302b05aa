/*
 * Runs the shared power behaviour and adds two camera calls at the start; ending it is left wholly
 * to the base class.
 */
#include "game/powers/LeopardPower.h"

#include "game/player/Cam.h"

#include "engine/assets/TypeDescription.h"

namespace Quorvel {

using namespace Engine;

QV_REGISTER_COMPONENT(LeopardPower)

// No fields of its own.
void LeopardPower::Describe(TypeDescription<LeopardPower>&) {}

void LeopardPower::Use()
{
    Power::Use();
    CAM->SpeedEffect();
    CAM->Near();
}

void LeopardPower::Clear()
{
    Power::Clear();
}

} // namespace Quorvel
