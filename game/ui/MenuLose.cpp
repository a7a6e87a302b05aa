#include "game/ui/MenuLose.h"

#include "game/core/Game.h"
#include "game/ui/MenuNavigation.h"

#include "engine/assets/TypeDescription.h"
#include "engine/ui/Button.h"

namespace Quorvel {

QV_REGISTER_COMPONENT(MenuLose)

void MenuLose::Describe(Engine::TypeDescription<MenuLose>& d)
{
    d.Field("bRetry", &MenuLose::bRetry);
}

void MenuLose::OnStart()
{
    bRetry->onClick.Subscribe(this, [] {
        MenuNavigation::ThroughInterstitial([] { GAME->SetState(Game::States::Home); });
    });
}

} // namespace Quorvel
