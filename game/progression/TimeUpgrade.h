#pragma once

#include "game/progression/Upgrade.h"

namespace Quorvel {

/// The level time upgrade: each level adds timeIncrease seconds to the end rush's countdown.
class TimeUpgrade final : public Upgrade {
public:
    float timeIncrease = 1.0f;

    /// Extra seconds bought.
    float Time() const { return _time; }

    void Init(DataManager* data, UI_Upgrade* ui) override;
    void Use() override;

private:
    float _time = 0.0f;
};

} // namespace Quorvel
