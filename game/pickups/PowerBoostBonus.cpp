#include "game/pickups/PowerBoostBonus.h"

#include "game/player/Character.h"
#include "game/player/Player.h"

#include "engine/assets/TypeDescription.h"
#include "engine/scene/Transform.h"
#include "engine/tween/Tweens.h"

namespace Quorvel {

QV_REGISTER_COMPONENT(PowerBoostBonus)

void PowerBoostBonus::Describe(Engine::TypeDescription<PowerBoostBonus>&) {}

void PowerBoostBonus::Use()
{
    if (!PLAYER)
        return;
    Engine::Transform& player = PLAYER->GetTransform();
    if (player.ChildCount() > 0)
        Engine::Tweens::Scale(*player.GetChild(0), Engine::Vector3(BOOST_SCALE), GROW_TIME);
    _used = true;
    KeepFlags();
    GAME->onStateChange.Subscribe(this, [](Game::States state) { ResetScale(state); });
}

void PowerBoostBonus::OnUpdate(float)
{
    // A charging animal taken meanwhile hands its flags back when it ends, which would end the boost with it:
    // the boost holds them for the rest of the attempt.
    if (_used)
        KeepFlags();
}

void PowerBoostBonus::KeepFlags()
{
    if (Character* character = PLAYER ? PLAYER->GetCurrentCharacter() : nullptr) {
        character->invincible = true;
        character->breaker = true;
    }
}

void PowerBoostBonus::ResetScale(Game::States state)
{
    if (state != Game::States::Home || !PLAYER)
        return;
    Engine::Transform& player = PLAYER->GetTransform();
    if (player.ChildCount() > 0) {
        Engine::Tweens::Kill(player.GetChild(0));
        player.GetChild(0)->SetLocalScale(Engine::Vector3(1.0f));
    }
}

} // namespace Quorvel
