#include "game/ui/MenuHome.h"

#include "game/core/DataManager.h"
#include "game/core/Game.h"
#include "game/pickups/Bonuses.h"
#include "game/progression/MenuSkins.h"
#include "game/services/NoInternetManager.h"
#include "game/services/QVManager.h"
#include "game/services/SettingManager.h"
#include "game/services/sdk/HouseAdSdk.h"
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
        .Field("bonuses", &MenuHome::bonuses)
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
    // The shop's house ad keeps its word: its button, pressed where the shop can open, opens it.
    GameUtils::HouseAdSdk::Instance().onCallToAction.Subscribe(this, [](const std::string& creative) {
        if (creative == SHOP_AD && GAME->GetState() == Game::States::Home)
            OpenShop();
    });
}

void MenuHome::Init()
{
    tLevel->SetText(LevelLabel(DATAMANAGER->GetLevel()));
    if (bonuses)
        bonuses->Reset();
    if (!bonuses || DATAMANAGER->GetLevel() == DataManager::DEFAULT_LEVEL) {
        // The first level starts from the play button, without a bonus offer.
        if (bonuses)
            bonuses->GetGameObject().SetActive(false);
        bPlay->GetGameObject().SetActive(true);
        return;
    }
    bonuses->GetGameObject().SetActive(true);
    bonuses->Activate();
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
    MenuNavigation::ThroughInterstitial([] { OpenShop(); });
}

void MenuHome::OpenShop()
{
    // The shop opens over this screen, which stays up underneath.
    AMenu* shop = GAME->menuSkins.Get();
    if (!shop || shop->GetGameObject().ActiveSelf())
        return;
    shop->Display();
    if (auto* skins = dynamic_cast<MenuSkins*>(shop))
        skins->UpdateGem();
}

} // namespace Quorvel
