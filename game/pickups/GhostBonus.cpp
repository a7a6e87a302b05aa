#include "game/pickups/GhostBonus.h"

#include "game/player/Character.h"
#include "game/player/Player.h"
#include "game/powers/Power.h"

#include "engine/assets/TypeDescription.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace Quorvel {

QV_REGISTER_COMPONENT(GhostBonus)

void GhostBonus::Describe(Engine::TypeDescription<GhostBonus>&) {}

void GhostBonus::Use()
{
    if (!PLAYER || !PLAYER->GetCurrentCharacter())
        return;
    for (const Engine::Vector3& offset : {Engine::Vector3(0.75f, 0.0f, -1.0f), Engine::Vector3(-0.75f, 0.0f, -1.0f)})
        if (Character* clone = PLAYER->CloneCharacter())
            SetupGhost(*clone, offset);
}

void GhostBonus::SetupGhost(Character& clone, const Engine::Vector3& offset)
{
    Character& main = *PLAYER->GetCurrentCharacter();
    // The clone is built at the start of the side pivot while the runner has run on along it: it starts where
    // the runner is, a little behind and to the side.
    Engine::Transform& body = clone.GetTransform();
    body.SetLocalPosition(main.GetTransform().LocalPosition() + offset);
    clone.invincible = true;
    clone.isGhost = true;
    clone.SetGhostColor();
    // Bound to the clone: once it is gone nothing reaches it.
    Character* ghost = &clone;
    main.OnSetPower.Subscribe(ghost, [ghost](PowerType power) {
        ghost->invincible = true;
        ghost->SetPower(power, true);
        // Clearing the ghost's previous power hands its own flags back; a ghost stays untouchable.
        ghost->invincible = true;
        ghost->SetGhostColor();
    });
    main.OnWin.Subscribe(ghost, [ghost] { ghost->SetWin(); });
    main.OnLose.Subscribe(ghost, [ghost] { ghost->SetLose(); });
    main.OnDestroyCharacter.Subscribe(ghost, [ghost] { Engine::Object::Destroy(&ghost->GetGameObject()); });
}

} // namespace Quorvel
