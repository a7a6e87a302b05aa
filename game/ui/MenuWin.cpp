#include "game/ui/MenuWin.h"

#include "game/core/Game.h"
#include "game/ui/MenuNavigation.h"

#include "engine/assets/TypeDescription.h"
#include "engine/ui/Button.h"

namespace Quorvel {

QV_REGISTER_COMPONENT(MenuWin)

void MenuWin::Describe(Engine::TypeDescription<MenuWin>& d)
{
    d.Field("bNext", &MenuWin::bNext);
}

void MenuWin::OnStart()
{
    bNext->onClick.Subscribe(this, [] {
        MenuNavigation::ThroughInterstitial([] { GAME->SetState(Game::States::Home); });
    });
}

} // namespace Quorvel
