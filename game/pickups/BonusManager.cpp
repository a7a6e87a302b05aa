/*
 * Keeps one flag per bonus kind, indexed by the kind's number; ResetBonuses clears them all
 * without raising an event.
 */
#include "game/pickups/BonusManager.h"

#include "engine/assets/TypeDescription.h"
#include "engine/base/Log.h"

#include <string>

namespace Quorvel {

QV_REGISTER_COMPONENT(BonusManager)

void BonusManager::Describe(Engine::TypeDescription<BonusManager>&) {}

const char* BonusManager::Name(Bonus bonus)
{
    for (const auto& [name, value] : Engine::EnumNames<Bonus>::values)
        if (value == bonus)
            return name;
    // Reached for a number outside the table, Count included.
    return "?";
}

bool BonusManager::GetBonus(Bonus bonus) const
{
    const int i = static_cast<int>(bonus);
    return i > 0 && i < COUNT && _bonusList[static_cast<size_t>(i)];
}

void BonusManager::SetBonus(Bonus bonus)
{
    const int i = static_cast<int>(bonus);
    if (i <= 0 || i >= COUNT) {
        Engine::Log::Error("BonusManager: " + std::to_string(i) + " is no level bonus");
        return;
    }
    // The flag is set before the event, so a listener that asks GetBonus already gets true.
    // Setting a kind twice raises the event twice.
    _bonusList[static_cast<size_t>(i)] = true;
    OnSetBonus.Raise(bonus);
}

void BonusManager::ResetBonuses()
{
    _bonusList.fill(false);
}

} // namespace Quorvel
