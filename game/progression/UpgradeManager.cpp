#include "game/progression/UpgradeManager.h"

#include "game/core/DataManager.h"
#include "game/core/Score.h"
#include "game/progression/SpeedUpgrade.h"
#include "game/progression/TimeUpgrade.h"
#include "game/progression/UI_Upgrade.h"
#include "game/services/AdsManager.h"
#include "game/services/QVManager.h"

#include "engine/assets/TypeDescription.h"
#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace Quorvel {

QV_REGISTER_COMPONENT(UpgradeManager)

void UpgradeManager::Describe(Engine::TypeDescription<UpgradeManager>& d)
{
    d.Field("_container", &UpgradeManager::_container);
}

void UpgradeManager::OnCreate()
{
    QVSingleton::OnCreate();
    if (!IsInstance())
        return;
    if (!GAME || !GAME->AB_Upgrades()) {
        GetGameObject().SetActive(false);
        return;
    }
    Init();
    GAME->onStateChange.Subscribe(this, [this](Game::States state) { OnStateChange(state); });
    OnStateChange(GAME->GetState());
}

void UpgradeManager::Init()
{
    _upgrades.clear();
    _upgrades.emplace(UpgradeType::Speed, std::make_unique<SpeedUpgrade>());
    _upgrades.emplace(UpgradeType::Time, std::make_unique<TimeUpgrade>());
    for (auto& [type, upgrade] : _upgrades) {
        UI_Upgrade* card = GetUI(type);
        if (!card)
            Engine::Log::Error(std::string("UpgradeManager: no card for the upgrade ") +
                               (type == UpgradeType::Speed ? "Speed" : "Time"));
        upgrade->Init(DATAMANAGER.Get(), card);
        if (card)
            card->Init([this](UpgradeType t) { ConsumeGem(t); }, [this](UpgradeType t) { ShowVideo(t); });
    }
}

Upgrade* UpgradeManager::GetUpgrade(UpgradeType type) const
{
    const auto it = _upgrades.find(type);
    return it == _upgrades.end() ? nullptr : it->second.get();
}

float UpgradeManager::ExtraTime()
{
    const UpgradeManager* manager = Instance().Get();
    const auto* time = manager ? dynamic_cast<const TimeUpgrade*>(manager->GetUpgrade(UpgradeType::Time)) : nullptr;
    return time ? time->Time() : 0.0f;
}

UI_Upgrade* UpgradeManager::GetUI(UpgradeType type) const
{
    if (!_container)
        return nullptr;
    for (UI_Upgrade* card : _container->GetGameObject().GetComponentsInChildren<UI_Upgrade>())
        if (card->_UpgradeType() == type)
            return card;
    return nullptr;
}

void UpgradeManager::OnStateChange(Game::States state)
{
    const bool show = state == Game::States::Home && DATAMANAGER &&
                      DATAMANAGER->GetLevel() != DataManager::DEFAULT_LEVEL;
    GetGameObject().SetActive(show);
    if (show)
        UpdateUpgrades();
}

void UpgradeManager::UpdateUpgrades()
{
    for (auto& [type, upgrade] : _upgrades)
        upgrade->UpdateUpgrade();
}

void UpgradeManager::ConsumeGem(UpgradeType type)
{
    Upgrade* upgrade = GetUpgrade(type);
    if (!upgrade)
        return;
    // The card only offers this button when the diamonds suffice; a press that comes too late (the counter
    // fell meanwhile) must not hand out a level for less.
    const Score* score = Score::Instance().Get();
    if (!score || score->GetScore() < upgrade->Price()) {
        UpdateUpgrades();
        return;
    }
    upgrade->ConsumeGem();
    ApplyUpgrade(type);
}

void UpgradeManager::ShowVideo(UpgradeType type)
{
    GameUtils::AdsManager* ads = QVMANAGER ? QVMANAGER->adsManager.Get() : nullptr;
    if (!ads)
        return;
    ads->ShowRewarded([manager = Engine::Ref<UpgradeManager>(this), type](bool completed) {
        // Closed before the reward, or no video at all: nothing is granted.
        if (completed && manager)
            manager->ApplyUpgrade(type);
    });
}

void UpgradeManager::ApplyUpgrade(UpgradeType type)
{
    if (Upgrade* upgrade = GetUpgrade(type)) {
        upgrade->Use();
        UpdateUpgrades();
    }
}

} // namespace Quorvel
