#include "game/progression/Upgrade.h"

#include "game/core/DataManager.h"
#include "game/core/SaturatingMath.h"
#include "game/core/Score.h"
#include "game/progression/UI_Upgrade.h"

#include <algorithm>
#include <climits>

namespace Quorvel {

void Upgrade::Init(DataManager* data, UI_Upgrade* ui)
{
    _data = data;
    _ui = ui;
}

void Upgrade::Use()
{
    if (_level < INT_MAX)
        ++_level;
    if (_ui)
        _ui->SetLevel(_level);
}

void Upgrade::ConsumeGem()
{
    Score* score = Score::Instance().Get();
    if (!score)
        return;
    score->SetScore(std::max(0, score->GetScore() - _price));
    score->UpdateScore();
    if (_data)
        _data->SetGems(score->GetScore());
}

void Upgrade::UpdateUpgrade()
{
    _price = START_PRICE;
    GetPrice(1);
    if (_ui) {
        _ui->SetPrice(_price);
        _ui->SetLevel(_level);
    }
}

int Upgrade::GetPrice(int currentLevel)
{
    if (currentLevel >= _level)
        return _price;
    // Past level 6 the price grows by a constant step, so it is computed directly rather than level by level
    // (a saved level in the millions must not loop that long); the steps below it are the table's.
    for (int c = currentLevel; c < _level && c <= 5; ++c)
        _price = c == 5 ? _price + 195 : _price * 3;
    if (_level > 6)
        _price = SaturatingAdd(_price, static_cast<int>(std::min<long long>(
                                           INT_MAX, 200LL * (static_cast<long long>(_level) - 6))));
    return _price;
}

int Upgrade::PriceAt(int level)
{
    struct Probe : Upgrade {
        explicit Probe(int l) { _level = std::max(1, l); }
    } probe(level);
    probe.UpdateUpgrade();
    return probe.Price();
}

} // namespace Quorvel
