#pragma once

#include "game/core/Game.h"
#include "game/core/QVSingleton.h"
#include "game/progression/UpgradeType.h"

#include "engine/scene/Ref.h"

#include <map>
#include <memory>

namespace Engine {
class Transform;
} // namespace Engine

namespace Quorvel {

class Upgrade;
class UI_Upgrade;

/// The upgrade panel: one card per upgrade under `_container`, shown on the home screen from the second level
/// on. A card's diamond button buys the next level, its video button gets it for a rewarded video watched to
/// the end. The whole panel is off (its object inactive, no upgrades made) while the game's upgrade switch is.
class UpgradeManager final : public QVSingleton<UpgradeManager> {
    QV_COMPONENT(UpgradeManager, QVSingleton<UpgradeManager>)
public:
    /// The upgrade of `type`; nullptr while the upgrades are switched off (none are made then).
    Upgrade* GetUpgrade(UpgradeType type) const;
    /// The level time upgrade's extra seconds; 0 while the upgrades are off.
    static float ExtraTime();

    /// The card's diamond button: pays the price and buys the next level.
    void ConsumeGem(UpgradeType type);
    /// The card's video button: the next level for a rewarded video watched to the reward.
    void ShowVideo(UpgradeType type);

    static void Describe(Engine::TypeDescription<UpgradeManager>& d);

protected:
    void OnCreate() override;

private:
    void Init();
    UI_Upgrade* GetUI(UpgradeType type) const;
    void OnStateChange(Game::States state);
    void UpdateUpgrades();
    void ApplyUpgrade(UpgradeType type);

    Engine::Ref<Engine::Transform> _container;
    // Ordered by type, which is also the order the upgrades are made in.
    std::map<UpgradeType, std::unique_ptr<Upgrade>> _upgrades;
};

} // namespace Quorvel
