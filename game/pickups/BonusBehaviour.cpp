/*
 * Ties the chosen bonus to the course of the game through two events. Choosing a bonus swaps in
 * its map at once if it has one; entering the Playing state launches the bonus through the
 * creator. Launch also keeps the count of attempts left, and shares the result through usingBonus
 * and Bonuses::HideBonuses.
 */
#include "game/pickups/BonusBehaviour.h"

#include "game/pickups/BonusCreator.h"
#include "game/pickups/Bonuses.h"

#include "engine/assets/TypeDescription.h"
#include "engine/base/Log.h"

namespace Quorvel {

QV_REGISTER_COMPONENT(BonusBehaviour)

void BonusBehaviour::Describe(Engine::TypeDescription<BonusBehaviour>& d)
{
    d.Field("_bonusCreator", &BonusBehaviour::_bonusCreator)
        .Field("ramMap", &BonusBehaviour::ramMap)
        .Field("dragonMap", &BonusBehaviour::dragonMap)
        .Field("wolfMap", &BonusBehaviour::wolfMap);
}

void BonusBehaviour::OnStart()
{
    // Both listeners are bound to this component and go with it.
    GAME->onStateChange.Subscribe(this, [this](Game::States state) { Launch(state); });
    if (GAME->bonusManager)
        GAME->bonusManager->OnSetBonus.Subscribe(this, [this](BonusManager::Bonus bonus) { CheckMapBonus(bonus); });
}

const Engine::TemplateRef* BonusBehaviour::MapOf(BonusManager::Bonus bonus)
{
    const std::string* path = nullptr;
    switch (bonus) {
    case BonusManager::Bonus::Dragon:
        path = &dragonMap;
        break;
    case BonusManager::Bonus::Ram:
        path = &ramMap;
        break;
    case BonusManager::Bonus::Wolf:
        path = &wolfMap;
        break;
    default:
        return nullptr;
    }
    // A template that stays unset is stored too, so an empty path or a failed load is not tried
    // again. Pointers into a std::map stay valid as others are added, so the caller may hold the
    // result.
    auto it = _maps.find(bonus);
    if (it == _maps.end())
        it = _maps.emplace(bonus, path->empty() ? Engine::TemplateRef() : Engine::TemplateRef::Load(*path)).first;
    return &it->second;
}

bool BonusBehaviour::CanLaunch(BonusManager::Bonus bonus)
{
    if (!_bonusCreator || !_bonusCreator->HasBonus(bonus))
        return false;
    const Engine::TemplateRef* map = MapOf(bonus);
    // Null means the kind needs no map and passes. For a map bonus this check can be what loads
    // the map.
    return !map || static_cast<bool>(*map);
}

void BonusBehaviour::CheckMapBonus(BonusManager::Bonus bonus)
{
    const Engine::TemplateRef* map = MapOf(bonus);
    if (!map)
        return;
    if (!*map) {
        // Keeps the level map rather than leave the player on no map at all.
        Engine::Log::Error(std::string("BonusBehaviour: no bonus map for ") + BonusManager::Name(bonus));
        return;
    }
    GAME->SetBonusMap(*map);
}

void BonusBehaviour::Launch(Game::States state)
{
    if (state != Game::States::Playing || !_bonusCreator)
        return;
    if (usingBonus) {
        _bonusCreator->LaunchBonus(_currentBonus);
        --_bonusLevelCount;
    } else if (GAME->bonusManager) {
        // The first chosen kind in enum order wins and the loop stops there, so one attempt
        // launches at most one bonus.
        for (int i = 1; i < BonusManager::COUNT; ++i) {
            const auto bonus = static_cast<BonusManager::Bonus>(i);
            if (!GAME->bonusManager->GetBonus(bonus))
                continue;
            _bonusCreator->LaunchBonus(bonus);
            // This attempt is already counted. With a level count of 3 the value goes 2, 1, 0 over
            // three attempts: the second and third repeat the bonus through the branch above, and
            // the fourth looks for a new choice.
            _bonusLevelCount = _bonusCreator->GetBonusLevelCount(bonus) - 1;
            _currentBonus = bonus;
            break;
        }
    }
    usingBonus = _bonusLevelCount > 0;
    Bonuses::HideBonuses = _bonusLevelCount > 0;
}

} // namespace Quorvel
