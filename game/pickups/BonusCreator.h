#pragma once

#include "game/core/QVBehaviour.h"
#include "game/pickups/BonusManager.h"

#include "engine/assets/Template.h"
#include "engine/assets/TypeDescriptionFwd.h"

#include <map>
#include <vector>

namespace Engine {
class GameObject;
} // namespace Engine

namespace Quorvel {

/// The catalogue of level bonuses: for each kind the object that carries its effect and for how many attempts
/// it lasts. Launching one places the object under the level map and uses it `_useDelay` seconds later.
class BonusCreator final : public QVBehaviour {
    QV_COMPONENT(BonusCreator, QVBehaviour)
public:
    struct Bonus {
        BonusManager::Bonus _bonus = BonusManager::Bonus::None;
        Engine::TemplateRef _prefab;
        int levelCount = 1;

        BonusManager::Bonus _Bonus() const { return _bonus; }
        const Engine::TemplateRef& Prefab() const { return _prefab; }
        int LevelCount() const { return levelCount; }
        static void Describe(Engine::RecordDescription<Bonus>& d);
    };

    float _useDelay = 3.5f;
    std::vector<Bonus> _bonuses;

    /// The kind's number of attempts; 0 for a kind the catalogue lacks.
    int GetBonusLevelCount(BonusManager::Bonus bonus) const;
    /// Places the kind's object under the level map and uses it after the delay. A kind without an entry (or
    /// without a level map to hold it) launches nothing. Returns the object placed, or nullptr.
    Engine::GameObject* LaunchBonus(BonusManager::Bonus bonus);
    /// The catalogue has an object for the kind.
    bool HasBonus(BonusManager::Bonus bonus) const;

    static void Describe(Engine::TypeDescription<BonusCreator>& d);

protected:
    void OnCreate() override;

private:
    std::map<BonusManager::Bonus, const Bonus*> _bonusDic;
};

} // namespace Quorvel
