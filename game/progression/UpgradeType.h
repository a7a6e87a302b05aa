#pragma once

#include "engine/assets/TypeDescriptionFwd.h"

#include <cstdint>
#include <utility>

namespace Quorvel {

/// The upgrades the panel sells. The numbers are what the cards are matched by.
enum class UpgradeType : int32_t { Speed = 0, Time = 1 };

} // namespace Quorvel

template <>
struct Engine::EnumNames<Quorvel::UpgradeType> {
    static constexpr std::pair<const char*, Quorvel::UpgradeType> values[] = {
        {"Speed", Quorvel::UpgradeType::Speed},
        {"Time", Quorvel::UpgradeType::Time},
    };
};
