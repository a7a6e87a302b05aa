#include "game/ui/MenuGame.h"

#include "game/core/DataManager.h"
#include "game/core/Game.h"
#include "game/ui/MenuHome.h"
#include "game/ui/MenuNavigation.h"
#include "game/ui/MenuPause.h"

#include "engine/assets/TypeDescription.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace Quorvel {

QV_REGISTER_COMPONENT(MenuGame)

void MenuGame::Describe(Engine::TypeDescription<MenuGame>& d)
{
    d.Field("bBack", &MenuGame::bBack).Field("pause", &MenuGame::pause).Field("tLevel", &MenuGame::tLevel);
}

void MenuGame::OnEnable()
{
    // Shown as each run starts; the saved level only moves on at a win, after this overlay has gone.
    if (tLevel && DATAMANAGER)
        tLevel->SetText(MenuHome::LevelLabel(DATAMANAGER->GetLevel()));
}

void MenuGame::OnStart()
{
    bBack->onClick.Subscribe(this, [this] {
        if (MenuPause* panel = pause.Get()) {
            panel->Pause();
            return;
        }
        MenuNavigation::ThroughInterstitial([] { GAME->SetState(Game::States::Home); });
    });
}

} // namespace Quorvel
