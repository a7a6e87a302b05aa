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
    if (Character* character = PLAYER->GetCurrentCharacter()) {
        character->invincible = true;
        character->breaker = true;
    }
    GAME->onStateChange.Subscribe(this, [](Game::States state) { ResetScale(state); });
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
