#include "game/ui/MenuGame.h"

#include "game/core/Game.h"
#include "game/ui/MenuNavigation.h"

#include "engine/ui/Button.h"

namespace Quorvel {

QV_REGISTER_COMPONENT(MenuGame)

void MenuGame::Describe(Engine::TypeDescription<MenuGame>& d)
{
    d.Field("bBack", &MenuGame::bBack);
}

void MenuGame::OnStart()
{
    bBack->onClick.Subscribe(this, [] {
        MenuNavigation::ThroughInterstitial([] { GAME->SetState(Game::States::Home); });
    });
}

} // namespace Quorvel
