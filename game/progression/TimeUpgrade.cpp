#include "game/progression/TimeUpgrade.h"

#include "game/core/DataManager.h"

#include <algorithm>

namespace Quorvel {

void TimeUpgrade::Init(DataManager* data, UI_Upgrade* ui)
{
    Upgrade::Init(data, ui);
    if (!_data)
        return;
    _time = _data->GetTime();
    _level = std::max(1, _data->GetTimeLevel());
}

void TimeUpgrade::Use()
{
    Upgrade::Use();
    _time += timeIncrease;
    if (_data) {
        _data->SetTime(_time);
        _data->SetTimeLevel(_level);
    }
}

} // namespace Quorvel
