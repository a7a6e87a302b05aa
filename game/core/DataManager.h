#pragma once

#include "game/core/ADataManager.h"

#include <string>

namespace Quorvel {

/// The game's save data: level reached, diamonds, upgrades, the chosen and the unlocked characters, the
/// player's name and a character-unlock progress value. Stored with prefix "" and version 1, so "LEVEL" lives
/// under LEVEL1. A character's unlock flag is the integer 1 under "CHARACTER" + its label, so a label must not
/// make that name equal another key's (the label UNLOCK would land on CHARACTERUNLOCK1).
class DataManager final : public ADataManager {
    QV_COMPONENT(DataManager, ADataManager)
public:
    DataManager() : ADataManager("", 1) {}

    static constexpr const char* PSEUDO = "PSEUDO";
    static constexpr const char* LEVEL = "LEVEL";
    static constexpr const char* CHARACTER = "CHARACTER";
    static constexpr const char* CHARACTERUNLOCK = "CHARACTERUNLOCK";
    static constexpr const char* COINS = "COINS";
    static constexpr const char* SPEED_UPGRADE = "SPEED_UPGRADE";
    static constexpr const char* TIME_UPGRADE = "TIME_UPGRADE";
    static constexpr const char* SPEED_LEVEL = "SPEED_LEVEL";
    static constexpr const char* TIME_LEVEL = "TIME_LEVEL";

    static constexpr int DEFAULT_LEVEL = 1;
    static constexpr int DEFAULT_VALUE = 0;
    static constexpr const char* DEFAULT_PSEUDO = "Player";

    /// Diamonds owned; a negative saved count reads as 0.
    int GetGems() const;
    void SetGems(int value);
    float GetSpeed() const;
    void SetSpeed(float value);
    float GetTime() const;
    void SetTime(float value);
    int GetSpeedLevel() const;
    void SetSpeedLevel(int value);
    int GetTimeLevel() const;
    void SetTimeLevel(int value);

    /// The number of the level to play next, from 1; it keeps growing past the number of maps. A saved level
    /// below 1 reads as 1 (and logs a warning).
    int GetLevel() const;
    /// Stores the level + 1, never past INT_MAX, and returns it.
    int NextLevel();
    /// Stores the level - 1, never below DEFAULT_LEVEL, and returns it.
    int PrevLevel();

    std::string GetPseudo() const;
    void SetPseudo(const std::string& pseudo);

    /// The chosen character's label; by default the label of the catalogue's first character.
    std::string GetCharacter() const;
    void SetCharacter(const std::string& label);
    void UnlockCharacter(const std::string& label);
    /// Whether the character is unlocked. Unlocks the catalogue's first character first, so that one always is.
    bool IsUnlockCharacter(const std::string& label);

    float GetCharacterUnlock() const;
    void AddCharacterUnlock(float delta);
    void ResetCharacterUnlock();

private:
    /// A saved count: the stored integer, never below 0.
    int GetCount(const char* key) const;
    static std::string FirstCharacterLabel();
};

} // namespace Quorvel
