#pragma once

#include "game/core/Game.h"
#include "game/core/QVBehaviour.h"
#include "game/pickups/BonusManager.h"

#include "engine/assets/Template.h"
#include "engine/assets/TypeDescriptionFwd.h"
#include "engine/scene/Ref.h"

#include <map>
#include <string>

namespace Quorvel {

class BonusCreator;

/// Launches the chosen level bonus each time an attempt starts, repeats a bonus that lasts several attempts
/// (the choice panel offers nothing meanwhile), and swaps in the bonus map as soon as a map bonus is chosen.
class BonusBehaviour final : public QVBehaviour {
    QV_COMPONENT(BonusBehaviour, QVBehaviour)
public:
    Engine::Ref<BonusCreator> _bonusCreator;
    /// The bonus maps' resource paths ("Maps/BonusMaps/Ram"), empty for none. Each is loaded the first time it
    /// is needed, not with the scene: most players never meet one, and the scene's start stays as it was.
    std::string ramMap;
    std::string dragonMap;
    std::string wolfMap;
    bool usingBonus = false;

    /// Whether choosing `bonus` gives the player something: the catalogue has its object and, for a map bonus,
    /// its map loads. The choice panel offers nothing else, so a watched video is never wasted.
    bool CanLaunch(BonusManager::Bonus bonus);

    int BonusLevelCount() const { return _bonusLevelCount; }
    BonusManager::Bonus CurrentBonus() const { return _currentBonus; }

    static void Describe(Engine::TypeDescription<BonusBehaviour>& d);

protected:
    void OnStart() override;

private:
    /// The map of a map bonus, loaded on first use (unset when its path is empty or does not load); null for
    /// the other kinds.
    const Engine::TemplateRef* MapOf(BonusManager::Bonus bonus);
    void CheckMapBonus(BonusManager::Bonus bonus);
    void Launch(Game::States state);

    std::map<BonusManager::Bonus, Engine::TemplateRef> _maps;
    int _bonusLevelCount = 0;
    BonusManager::Bonus _currentBonus = BonusManager::Bonus::None;
};

} // namespace Quorvel
