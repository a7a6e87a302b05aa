/*
 * Plays the opening of the end chest: Open shakes it and, when the tween completes, hands over to
 * ChestBonus::Pop on the same object, which later calls back OpenAnim for the lid.
 */
#include "game/pickups/Chest.h"

#include "game/pickups/ChestBonus.h"
#include "game/player/LevelChest.h"

#include "engine/anim/Animator.h"
#include "engine/assets/TypeDescription.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/Tweens.h"

namespace Quorvel {

QV_REGISTER_COMPONENT(Chest)
QV_REGISTER_LEVEL_CHEST(Chest)

void Chest::Describe(Engine::TypeDescription<Chest>&) {}

void Chest::OnStart()
{
    _anim = GetComponent<Engine::Animator>();
    _bonus = GetComponent<ChestBonus>();
}

void Chest::Open()
{
    // A second win contact must not start a second reveal.
    if (_opening)
        return;
    // Nothing resets this flag, so a chest opens once in its life.
    _opening = true;
    // Open may come before OnStart has looked the component up.
    if (!_bonus)
        _bonus = GetComponent<ChestBonus>();
    Engine::Tweens::ShakePosition(GetTransform(), SHAKE_TIME, 1.0f, 10, 90.0f, false, true)
        .OnComplete([chest = Engine::Ref<Chest>(this)] {
            // Chest or bonus may be gone by the end of the shake.
            if (chest && chest->_bonus)
                chest->_bonus->Pop();
        });
}

void Chest::OpenAnim()
{
    if (!_anim)
        _anim = GetComponent<Engine::Animator>();
    if (_anim)
        _anim->SetTrigger("Open");
}

} // namespace Quorvel
