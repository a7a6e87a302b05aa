/*
 * Holds the catalogue of bonus objects and places one on the current map on request. OnCreate
 * indexes the entries by kind, and the lookups and LaunchBonus depend on that index, so they find
 * nothing before it has run. A launched object exists at once, but its effect starts only after
 * _useDelay, through its IBonus component.
 */
#include "game/pickups/BonusCreator.h"

#include "game/core/Game.h"
#include "game/core/Map.h"
#include "game/pickups/IBonus.h"
#include "game/services/QVManager.h"
#include "game/services/SoundManager.h"

#include "engine/assets/FieldCodec.h"
#include "engine/assets/TypeDescription.h"
#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"

namespace Quorvel {

QV_REGISTER_COMPONENT(BonusCreator)

void BonusCreator::Bonus::Describe(Engine::RecordDescription<Bonus>& d)
{
    d.Field("_bonus", &Bonus::_bonus).Field("_prefab", &Bonus::_prefab).Field("levelCount", &Bonus::levelCount);
}

void BonusCreator::Describe(Engine::TypeDescription<BonusCreator>& d)
{
    d.Field("_useDelay", &BonusCreator::_useDelay).Field("_bonuses", &BonusCreator::_bonuses);
}

void BonusCreator::OnCreate()
{
    QVBehaviour::OnCreate();
    _bonusDic.clear();
    for (const Bonus& entry : _bonuses) {
        // A kind listed twice keeps its first entry: the catalogue stays usable and says what is wrong.
        if (!_bonusDic.emplace(entry._bonus, &entry).second)
            Engine::Log::Error(std::string("BonusCreator: the bonus ") + BonusManager::Name(entry._bonus) +
                               " is listed twice; the first entry counts");
    }
}

int BonusCreator::GetBonusLevelCount(BonusManager::Bonus bonus) const
{
    const auto it = _bonusDic.find(bonus);
    // An unlisted kind gives 0, so a caller that subtracts the current attempt gets -1 and must
    // treat it like none left.
    return it == _bonusDic.end() ? 0 : it->second->levelCount;
}

bool BonusCreator::HasBonus(BonusManager::Bonus bonus) const
{
    const auto it = _bonusDic.find(bonus);
    return it != _bonusDic.end() && it->second->_prefab;
}

Engine::GameObject* BonusCreator::LaunchBonus(BonusManager::Bonus bonus)
{
    const auto it = _bonusDic.find(bonus);
    if (it == _bonusDic.end() || !it->second->_prefab) {
        Engine::Log::Error(std::string("BonusCreator: no object for the bonus ") + BonusManager::Name(bonus));
        return nullptr;
    }
    if (!GAME || !GAME->map)
        return nullptr;
    Engine::GameObject* copy = it->second->_prefab->Instantiate(&GAME->map->GetTransform());
    if (!copy)
        return nullptr;
    // The callback runs later and may outlive the object, so it captures a Ref that it can test
    // and not the raw pointer.
    Engine::Ref<Engine::GameObject> held(copy);
    InvokeCallback(_useDelay, [held] {
        // Gone with its map: the attempt it was for has ended.
        if (!held)
            return;
        // Only components on the copy's root are searched, and the first IBonus found is the one
        // used. An object without one stays on the map, with no sound and no effect.
        for (const std::unique_ptr<Engine::Component>& component : held->Components())
            if (auto* effect = dynamic_cast<IBonus*>(component.get())) {
                // The moment the bonus takes hold is heard, as a pickup is.
                QVMANAGER->soundManager->PlayEffect("Bonus", 1.0f, "", 0.03f);
                effect->Use();
                return;
            }
    }, false);
    // Use has been scheduled but not called directly here, so a caller should not count on the
    // bonus being in force yet.
    return copy;
}

} // namespace Quorvel
