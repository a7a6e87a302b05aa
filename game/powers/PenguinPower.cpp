/*
 * Clears the character's heavy flag for the length of the power and schedules a flip near the end.
 * Use numbers each run, Flip compares that number, and Clear sets the flag again.
 */
#include "game/powers/PenguinPower.h"

#include "game/player/Cam.h"
#include "game/player/Character.h"

#include "engine/anim/Animator.h"
#include "engine/assets/TypeDescription.h"

#include <algorithm>

namespace Quorvel {

using namespace Engine;

QV_REGISTER_COMPONENT(PenguinPower)

// No fields of its own.
void PenguinPower::Describe(TypeDescription<PenguinPower>&) {}

void PenguinPower::Use()
{
    Power::Use();
    const unsigned use = ++_use;
    CAM->SpeedEffect();
    CAM->Near();
    _character->heavy = false;
    // A duration of 8 flips after 7 seconds; one shorter than the lead gets a delay of 0.
    InvokeCallback(std::max(0.0f, _duration - FLIP_LEAD), [this, use] { Flip(use); }, false);
}

void PenguinPower::Flip(unsigned use)
{
    if (InUse() && use == _use)
        _character->_Animator()->SetTrigger("Flip");
}

void PenguinPower::Clear()
{
    if (!InUse())
        return;
    Power::Clear();
    _character->heavy = true;
}

} // namespace Quorvel
