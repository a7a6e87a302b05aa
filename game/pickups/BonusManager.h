#pragma once

#include "game/core/QVBehaviour.h"

#include "engine/assets/TypeDescriptionFwd.h"
#include "engine/scene/Event.h"

#include <array>
#include <cstdint>
#include <utility>

namespace Quorvel {

/// Which level bonuses are chosen for the coming attempt, and the event that tells the launcher (and the map
/// swap of the map bonuses) when one is chosen.
class BonusManager final : public QVBehaviour {
    QV_COMPONENT(BonusManager, QVBehaviour)
public:
    /// The level bonus kinds; the numbers index the flags and give the order a chosen bonus is looked for in.
    enum class Bonus : int32_t {
        None = 0,
        Dragon = 1,
        Gold = 2,
        DiamondPop = 3,
        Ram = 4,
        Wolf = 5,
        Ghost = 6,
        PowerBoost = 7,
        Count = 8,
    };
    static constexpr int COUNT = static_cast<int>(Bonus::Count);

    Engine::Event<Bonus> OnSetBonus;

    /// The flag of `bonus`; false for None, Count and anything outside the kinds.
    bool GetBonus(Bonus bonus) const;
    /// Sets the flag and raises OnSetBonus. None, Count and unknown values are refused with an error line.
    void SetBonus(Bonus bonus);
    void ResetBonuses();

    static const char* Name(Bonus bonus);

    static void Describe(Engine::TypeDescription<BonusManager>& d);

private:
    std::array<bool, COUNT> _bonusList{};
};

} // namespace Quorvel

template <>
struct Engine::EnumNames<Quorvel::BonusManager::Bonus> {
    using B = Quorvel::BonusManager::Bonus;
    static constexpr std::pair<const char*, B> values[] = {
        {"None", B::None}, {"Dragon", B::Dragon}, {"Gold", B::Gold},   {"DiamondPop", B::DiamondPop},
        {"Ram", B::Ram},   {"Wolf", B::Wolf},     {"Ghost", B::Ghost}, {"PowerBoost", B::PowerBoost},
    };
};
