#pragma once

namespace Quorvel {

class DataManager;
class UI_Upgrade;

/// One upgrade of the panel: its level (from 1) and the diamond price of the next level, which grows with it.
/// The subclasses keep the value the level buys and save it with the level.
class Upgrade {
public:
    static constexpr int START_PRICE = 5;

    virtual ~Upgrade() = default;

    /// Keeps the save data to write through and the card that shows this upgrade.
    virtual void Init(DataManager* data, UI_Upgrade* ui);
    /// One level more; the card shows it.
    virtual void Use();

    /// Takes the price off the diamond counter (never below 0) and saves the diamonds.
    void ConsumeGem();
    /// Prices the next level again and shows price and level on the card.
    void UpdateUpgrade();

    int Level() const { return _level; }
    int Price() const { return _price; }
    UI_Upgrade* UI() const { return _ui; }

    /// The price of the next level at `level`: 5, tripled up to level 5, then 600 and 200 more per level.
    static int PriceAt(int level);

protected:
    DataManager* _data = nullptr;
    int _level = 1;
    int _price = START_PRICE;

private:
    int GetPrice(int currentLevel);

    UI_Upgrade* _ui = nullptr;
};

} // namespace Quorvel
