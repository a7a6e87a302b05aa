#pragma once

#include "game/core/Game.h"
#include "game/core/QVBehaviour.h"

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/physics/Bounds.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Engine {
class Button;
class Collider;
} // namespace Engine

namespace Quorvel {

class Character;

/// Plays the game on its own, the way a player does and through the same input: it taps the screens' buttons
/// (and closes the ads that come up) and steers the runner with a finger drag. While a level runs it looks
/// ahead along the track with physics queries, a sphere overlap for obstacles and rays down for the ground,
/// and follows the path with the least sideways movement that keeps clear, within what a finger can steer.
/// What the queries found is kept per map and asked again where an obstacle has moved or gone.
/// The runner's --autoplay and the integration tests use it; it is not part of the shipped scene.
///
///   | screen            | what it does                                                 |
///   |-------------------|--------------------------------------------------------------|
///   | ad or panel       | closes it (consent: accept all, rating: not now)             |
///   | home              | presses play                                                 |
///   | level running     | steers (unless `steer` is off)                               |
///   | won / lost        | presses next / retry                                         |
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
    };

    // Track geometry the planner works in.
    static constexpr float LANE_STEP = 0.125f;   // sideways resolution, world units
    static constexpr float ROW_STEP = 0.5f;      // resolution along the track
    static constexpr float HORIZON = 16.0f;      // how far ahead it plans (over two seconds of running)
    static constexpr float CLEARANCE = 0.42f;    // radius kept free of obstacles around the runner's centre
    static constexpr float GROUND_MARGIN = 0.12f; // ground is also looked for this far to each side
    static constexpr float PLAN_SIDE_SPEED = 3.0f; // sideways speed the plan counts on, units per second
    static constexpr float MAX_SIDE_SPEED = 5.0f;  // fastest sideways steering of the finger, units per second

    /// False: it still presses the buttons but never steers (the control run: every map must beat it).
    bool steer = true;
    /// Real seconds a screen, ad or popup shows before it presses its button.
    float buttonDelay = 0.4f;

    /// Raised when an attempt ends.
    Engine::Event<const Attempt&> onAttempt;
    const std::vector<Attempt>& Attempts() const { return _attempts; }
    /// The sideways position it steers toward.
    float TargetX() const { return _targetX; }

    /// Whether the runner could stand at (x, z): no obstacle within the clearance and ground under it.
    static bool IsClear(float x, float z, uint32_t groundMask);

    static void Describe(Engine::TypeDescription<AutoPlayer>& d);

protected:
    void OnStart() override;
    void OnUpdate(float dt) override;

private:
    void OnStateChange(Game::States state);
    /// Presses a button by a tap at its centre; false when it is not there to press.
    bool Tap(Engine::Button* button);
    /// Closes an ad or a popup in the way; true while one is up.
    bool HandleOverlays(double now);
    void PressWhenDue(Engine::Button* button, double now);
    void Steer(Character& runner, float dt);
    float PlanTarget(Character& runner);
    bool Cell(int lane, int row, uint32_t groundMask);
    /// Starts over on a newly placed map: forgets every cell and watches the map's obstacles.
    void ResetCells(int firstRow);
    /// Forgets the cells around obstacles that moved or went away since the last plan.
    void RefreshMovedObstacles();
    void ForgetRows(const Engine::Bounds& bounds);
    void ReleaseFinger();
    static float LaneX(int lane);

    std::vector<Attempt> _attempts;
    Attempt _current;
    bool _running = false;
    float _runStart = 0.0f;
    int _diamondsAtStart = 0;

    Game::States _seenState = Game::States::None;
    double _stateSince = 0.0;
    double _lastPress = -1.0;
    double _overlaySince = -1.0;

    // The finger on the screen while steering.
    bool _fingerDown = false;
    Engine::Vector2 _finger{0.0f};
    float _targetX = 0.0f;

    // What the queries found, per lane and row of the placed map; the rows around an obstacle are asked again
    // whenever it moves (sliding, swinging and falling obstacles) or goes away (a broken wall).
    struct WatchedObstacle {
        Engine::Ref<Engine::Collider> collider;
        uint32_t version = 0;
        Engine::Bounds bounds;
    };
    Engine::ObjectId _mapId;
    int _rowOrigin = 0;
    std::vector<int8_t> _cells; // lanes x rows: -1 unknown, 0 blocked, 1 clear
    std::vector<WatchedObstacle> _watched;
};

} // namespace Quorvel
