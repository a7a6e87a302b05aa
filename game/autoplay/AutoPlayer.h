#pragma once

#include "game/autoplay/LanePlanner.h"
#include "game/autoplay/MenuDriver.h"
#include "game/autoplay/MoverPredictor.h"
#include "game/core/Game.h"
#include "game/core/QVBehaviour.h"

#include "engine/base/Math.h"
#include "engine/scene/Event.h"
#include "engine/scene/Ref.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Engine {
class Collider;
} // namespace Engine

namespace Quorvel {

class Character;

/// Plays the game on its own, the way a player does and through the same input: it taps the screens' buttons
/// (MenuDriver) and steers the runner with a finger drag toward where the plan goes (LanePlanner), which keeps
/// out of where the moving obstacles will be (MoverPredictor, watching them from the moment their map appears,
/// in every state). At home it waits for the moving obstacles near the start to go round before it plays. It
/// follows the runner's powers for the plan and writes down each attempt.
/// The runner's --autoplay and the integration tests use it; it is not part of the shipped scene.
class AutoPlayer final : public QVBehaviour {
    QV_COMPONENT(AutoPlayer, QVBehaviour)
public:
    /// One level attempt, from the start of the run to its win or loss.
    struct Attempt {
        int level = 0;
        std::string map;       // name of the placed map ("Map0")
        bool won = false;
        float seconds = 0.0f;  // game time of the run
        int diamonds = 0;      // collected during the run
        int totalDiamonds = 0; // the counter at its end
        std::vector<std::string> powers; // the kinds the runner turned into, in order ("Taurus")
        std::string bonus; // the level bonus it started with ("Gold"), "declined" for an offer turned down, or ""
    };
    using Purchase = MenuDriver::Purchase;

    static constexpr float MAX_SIDE_SPEED = 5.0f; // fastest sideways steering of the finger, units per second

    /// False: it still presses the buttons but never steers (the control run: every map must beat it).
    bool steer = true;
    /// False: it keeps away from power pickups, and would rather lose the run than touch one where the track
    /// leaves no other way (the control run of the maps that need a power).
    bool takePickups = true;
    /// True: once per return home, when the saved diamonds buy a locked character, it opens the shop and buys
    /// the cheapest. Off, it leaves the shop at once if it finds it open.
    bool shop = false;
    /// Real seconds a screen, ad or popup shows before it presses its button.
    float buttonDelay = 0.4f;

    /// Raised when an attempt ends.
    Engine::Event<const Attempt&> onAttempt;
    /// Raised when a purchase it made has gone through.
    Engine::Event<const Purchase&> onPurchase;
    const std::vector<Attempt>& Attempts() const { return _attempts; }

    /// The sideways position it steers toward.
    float TargetX() const { return _targetX; }

    /// Whether the runner could stand at (x, z) as it is, without a power (LanePlanner::IsClear).
    static bool IsClear(float x, float z, uint32_t groundMask, bool heavy = true);
    /// Whether the collider belongs to an obstacle that moves by itself (MoverPredictor::IsMoving).
    static bool IsMoving(const Engine::Collider& collider);
    /// The seconds after which the moving obstacle with this collider repeats its motion, as the bot has seen
    /// it; 0 while it has not seen a whole round yet, or for a collider it does not watch.
    float PeriodOf(const Engine::Collider& collider) const { return _movers.PeriodOf(collider); }

    static void Describe(Engine::TypeDescription<AutoPlayer>& d);

protected:
    void OnStart() override;
    void OnUpdate(float dt) override;

private:
    void OnStateChange(Game::States state);
    void Steer(Character& runner, float dt);
    void ReleaseFinger();
    /// Follows the runner's power changes for the attempt and the plan.
    void WatchPower(Character& runner);

    MenuDriver _menus;
    LanePlanner _planner;
    MoverPredictor _movers;

    std::vector<Attempt> _attempts;
    Attempt _current;
    bool _running = false;
    float _runStart = 0.0f;
    int _diamondsAtStart = 0;
    Engine::Ref<Character> _watchedRunner;

    // The finger on the screen while steering.
    bool _fingerDown = false;
    Engine::Vector2 _finger{0.0f};
    float _targetX = 0.0f;
};

} // namespace Quorvel
