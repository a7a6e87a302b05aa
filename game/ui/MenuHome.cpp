#include "game/ui/MenuHome.h"

#include "game/core/DataManager.h"
#include "game/core/Game.h"
#include "game/progression/MenuSkins.h"
#include "game/services/NoInternetManager.h"
#include "game/services/QVManager.h"
#include "game/services/SettingManager.h"
#include "game/ui/MenuNavigation.h"

#include "engine/assets/TypeDescription.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

#include <string>

namespace Quorvel {

QV_REGISTER_COMPONENT(MenuHome)

void MenuHome::Describe(Engine::TypeDescription<MenuHome>& d)
{
    d.Field("bPlay", &MenuHome::bPlay)
        .Field("bSetting", &MenuHome::bSetting)
        .Field("bSkins", &MenuHome::bSkins)
        .Field("tLevel", &MenuHome::tLevel)
        .Method("Init", &MenuHome::Init);
}

std::string MenuHome::LevelLabel(int level)
{
    return "LEVEL " + std::to_string(level);
}

void MenuHome::OnStart()
{
    bPlay->onClick.Subscribe(this, [this] { OnPlay(); });
    bSetting->onClick.Subscribe(this, [this] { OnSetting(); });
    bSkins->onClick.Subscribe(this, [this] { OnSkins(); });
}

void MenuHome::Init()
{
    tLevel->SetText(LevelLabel(DATAMANAGER->GetLevel()));
    // Every level starts from the play button until the bonus choice offers another way in.
    bPlay->GetGameObject().SetActive(true);
}

void MenuHome::OnPostUpdate(float)
{
    // Only while this screen shows, so the offline overlay never comes up during a level.
    if (GameUtils::NoInternetManager* noInternet = QVMANAGER ? QVMANAGER->noInternetManager.Get() : nullptr)
        noInternet->CheckInternet();
}

void MenuHome::OnPlay()
{
    MenuNavigation::ThroughInterstitial([] { GAME->SetState(Game::States::Playing); });
}

void MenuHome::OnSetting()
{
    // Settings are not a navigation: no interstitial.
    if (GameUtils::SettingManager* settings = QVMANAGER ? QVMANAGER->settingManager.Get() : nullptr)
        settings->Show();
}

void MenuHome::OnSkins()
{
    // The shop opens over this screen, which stays up underneath.
    MenuNavigation::ThroughInterstitial([] {
        AMenu* shop = GAME->menuSkins.Get();
        if (!shop)
            return;
        shop->Display();
        if (auto* skins = dynamic_cast<MenuSkins*>(shop))
            skins->UpdateGem();
    });
}

} // namespace Quorvel
