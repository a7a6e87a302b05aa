#pragma once

#include "game/core/QVBehaviour.h"

#include "engine/assets/Template.h"
#include "engine/scene/Event.h"
#include "engine/scene/Ref.h"

#include <cstdint>

namespace Quorvel {

class AMenu;
class BonusManager;
class Map;
class WorldBending;

/// The game's state machine. Each change of state shows the matching menu and tells the framework that a level
/// started or finished; a win advances the saved level (not on a bonus map) and saves the diamonds, as do a
/// pause and a quit of the application; every
/// return home rebuilds the level: the old map goes, a new one is placed under the game's object, and OnReset
/// lets the player build a fresh character. It also holds the switches of the game's A/B variants.
///
/// Listeners of onStateChange run inside the transition, before its actions; one that changes the state again
/// starts a nested transition, which completes before the outer one goes on with its own actions.
class Game final : public QVBehaviour {
    QV_COMPONENT(Game, QVBehaviour)
public:
    enum class States : int32_t { None = 0, Home = 1, Playing = 2, Lose = 3, Win = 4 };

    // Starts after the other components of the scene, so the player and the camera rig have subscribed before
    // the first transition.
    static constexpr int EXECUTION_ORDER = 1000;

    /// The current map is a bonus map placed by SetBonusMap: winning on it leaves the saved level as it is.
    bool useMapBonus = false;
    Engine::Event<States> onStateChange;
    /// Raised at the end of every Reset.
    Engine::Event<> OnReset;

    Engine::Ref<AMenu> menuHome;
    Engine::Ref<AMenu> menuGame;
    Engine::Ref<AMenu> menuLose;
    Engine::Ref<AMenu> menuWin;
    /// The skin shop; may be left unset, and is then skipped when the menus are hidden.
    Engine::Ref<AMenu> menuSkins;
    /// The bonus catalogue, read by the home screen and the bonus panel.
    Engine::Ref<BonusManager> bonusManager;

    /// The world bending on the game's object, found at start.
    Engine::Ref<WorldBending> bending;
    /// The map instance placed in the level (kept by the game; read it, do not set it).
    Engine::Ref<Map> map;

    States GetState() const { return _state; }
    /// A transition to `v`; setting the current state again does nothing at all.
    void SetState(States v);

    /// Rebuilds the level: removes the placed map (at the end of the frame), picks the world curvature, places
    /// the catalogue's map under the game's object and raises OnReset.
    void Reset();
    /// Replaces the placed map with an instance of `map` and marks it as a bonus map; the curvature and the
    /// character of the attempt stay.
    void SetBonusMap(const Engine::TemplateRef& bonusMap);

    bool AB_Bonuses();
    bool AB_End() const { return false; }
    /// Off in this game; the framework setting "Upgrades" switches the upgrade panel on.
    bool AB_Upgrades() const;
    bool AB_Prevision();
    bool AB_CustomMapsOrder();
    bool AB_Move() const { return false; }
    bool AB_Turn() const { return false; }
    bool AB_Time() const { return false; }
    bool AB_BetterStart() const { return true; }
    bool AB_BetterObstacle();
    bool AB_WorldBending() const { return true; }

    static void Describe(Engine::TypeDescription<Game>& d);

    /// Saves the diamond counter as the player's diamonds, so the saved count and every display agree (the shop
    /// calls it as it opens, after lost runs have added to the counter only).
    void SaveDiamonds();

protected:
    void OnStart() override;
    /// Saves the diamonds on the counter, so those of a lost attempt survive the game being closed.
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    void HideAllMenus();
    void PlaceMap(const Engine::TemplateRef& mapTemplate);
    static bool IsPlayerSample(const char* test);

    States _state = States::None;
};

} // namespace Quorvel
