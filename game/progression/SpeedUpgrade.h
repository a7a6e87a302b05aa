#pragma once

#include "game/progression/Upgrade.h"

namespace Quorvel {

/// The running speed upgrade: each level adds speedIncrease to the saved value. Nothing on the run reads it yet;
/// the value is kept so that a later use of it finds what the player bought.
class SpeedUpgrade final : public Upgrade {
public:
    float speedIncrease = 2.0f;

    float Speed() const { return _speed; }

    void Init(DataManager* data, UI_Upgrade* ui) override;
    void Use() override;

private:
    float _speed = 0.0f;
};

} // namespace Quorvel
