#include "game/progression/SpeedUpgrade.h"

#include "game/core/DataManager.h"

#include <algorithm>

namespace Quorvel {

void SpeedUpgrade::Init(DataManager* data, UI_Upgrade* ui)
{
    Upgrade::Init(data, ui);
    if (!_data)
        return;
    _speed = _data->GetSpeed();
    _level = std::max(1, _data->GetSpeedLevel());
}

void SpeedUpgrade::Use()
{
    Upgrade::Use();
    _speed += speedIncrease;
    if (_data) {
        _data->SetSpeed(_speed);
        _data->SetSpeedLevel(_level);
    }
}

} // namespace Quorvel
