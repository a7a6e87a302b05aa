#pragma once

#include "game/core/Game.h"
#include "game/core/QVBehaviour.h"

#include "engine/scene/Event.h"
#include "engine/base/Math.h"
#include "engine/scene/Object.h"
#include "engine/scene/Ref.h"
#include "engine/base/Bounds.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace Engine {
class Button;
class Collider;
} // namespace Engine

namespace Quorvel {

class Character;
class MenuSkins;
enum class PowerType : int;

/// Plays the game on its own, the way a player does and through the same input: it taps the screens' buttons
/// (and closes the ads that come up) and steers the runner with a finger drag. While a level runs it looks
/// ahead along the track with physics queries, a sphere overlap for obstacles and ice and rays down for the
/// ground, and follows the path with the least sideways movement that keeps clear, within what a finger can
/// steer, taking the diamonds it passes near when that costs little. What the queries found is kept per map
/// and asked again where a standing obstacle has moved or gone.
///
/// Moving obstacles (crushers, sliding bars, paddles, hammers) it watches from the moment their map appears:
/// once it has seen one repeat its motion it knows the period, and where the obstacle will be when the runner
/// gets there is where it was a whole number of periods before. Until then it keeps out of everywhere the
/// obstacle has been seen.
///
/// Power pickups: it knows from a pickup's animal what the power does and roughly for how long (the table in
/// AutoPlayer.cpp), and plans each pickup in view as a second course: from the pickup on, with the power's
/// speed, size and flags row by row, over as far as the power carries. It takes the pickup when that course
/// comes through where the plain one does not, or costs less; otherwise it keeps out of the pickup's reach, so
/// a power is never picked up by accident. Decoys are neither. While a power lasts it plans with it: a breaker
/// goes through breakable walls whose front it reaches with the power on, an invincible runner through
/// obstacles (not holes), a bigger one keeps wider clear, a faster one gets less far sideways per row and
/// reaches the moving obstacles sooner, and a hopping ram needs ground only near the bottom of its hops.
/// The runner's --autoplay and the integration tests use it; it is not part of the shipped scene.
///
///   | screen            | what it does                                                 |
///   |-------------------|--------------------------------------------------------------|
///   | ad or panel       | closes it (consent: accept all, rating: not now)             |
///   | home              | with `shop` on, buys the cheapest character it can afford;   |
///   |                   | then, once it has seen the moving obstacles near the start   |
///   |                   | go round (10 s at most), presses play                        |
///   | skin shop         | buys as above, then goes back                                |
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
        std::vector<std::string> powers; // the kinds the runner turned into, in order ("Taurus")
    };

    // Track geometry the planner works in.
    static constexpr float LANE_STEP = 0.125f;   // sideways resolution, world units
    static constexpr float ROW_STEP = 0.5f;      // resolution along the track
    static constexpr float HORIZON = 16.0f;      // how far ahead it plans (over two seconds of running)
    static constexpr float CLEARANCE = 0.42f;    // radius kept free of obstacles around the runner's centre
    static constexpr float GROUND_MARGIN = 0.12f; // ground is also looked for this far to each side
    static constexpr float PLAN_SIDE_SPEED = 3.0f; // sideways speed the plan counts on, units per second
    static constexpr float MAX_SIDE_SPEED = 5.0f;  // fastest sideways steering of the finger, units per second
    // Moving obstacles: the room kept beside the runner's body from where one will be, and the seconds before
    // and after. The least is a must; the plan pays to keep more, and a little to keep more still, so that a
    // prediction that shifts a little on the way turns a comfortable passing into a close one, not a crash.
    static constexpr float MOVER_MARGIN = 0.06f;
    static constexpr float MOVER_SLACK = 0.05f;
    static constexpr float MOVER_SAFE_MARGIN = 0.14f;
    static constexpr float MOVER_SAFE_SLACK = 0.1f;
    static constexpr float MOVER_WIDE_MARGIN = 0.3f;
    static constexpr float MOVER_WIDE_SLACK = 0.25f;
    // Diamonds: a lane this near one collects it; each is worth that much sideways movement to the plan.
    static constexpr float GEM_REACH = 0.4f;
    static constexpr float GEM_VALUE = 0.45f;
    // Power pickups: what taking one costs the plan (so it takes one when the power opens a way or saves some
    // real steering, not for nothing), and how much farther than its edge a pickup must pass to be missed, or
    // nearer to be taken for sure.
    static constexpr float PICKUP_COST = 0.5f;
    static constexpr float PICKUP_MISS_MARGIN = 0.1f;
    static constexpr float PICKUP_TAKE_MARGIN = 0.1f;
    static constexpr float MAX_PLAN_LENGTH = 80.0f; // how far ahead a course with a power may be planned

    /// A character the bot bought in the shop.
    struct Purchase {
        std::string label;
        int cost = 0;
        int diamondsLeft = 0;
    };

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
    /// Real seconds a tapped purchase may take to show in the save before the bot stops waiting for it.
    static constexpr double PURCHASE_TIMEOUT = 2.0;

    /// The sideways position it steers toward.
    float TargetX() const { return _targetX; }

    /// What stands in the runner's way at (x, z), as Hazard bits: a standing obstacle within the clearance (a
    /// breakable wall's blocking part apart), no ground under it, and for a heavy runner ice to crack. Moving
    /// obstacles are not asked about here.
    enum Hazard : uint8_t { HOLE = 1, OBSTACLE = 2, WALL = 4, ICE = 8 };
    static uint8_t HazardsAt(float x, float z, uint32_t groundMask, bool heavy = true);
    /// Whether the runner could stand at (x, z) as it is, without a power: no hazard there.
    static bool IsClear(float x, float z, uint32_t groundMask, bool heavy = true);
    /// Whether the collider belongs to an obstacle that moves by itself.
    static bool IsMoving(const Engine::Collider& collider);
    /// The seconds after which the moving obstacle with this collider repeats its motion, as the bot has seen
    /// it; 0 while it has not seen a whole round yet, or for a collider it does not watch.
    float PeriodOf(const Engine::Collider& collider) const;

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
    /// Taps the button once the screen has shown long enough and no press is waiting for its effect; true when
    /// it tapped.
    bool PressWhenDue(Engine::Button* button, double now);
    /// The home screen's shopping; true while the shop needs it (open, or about to be opened).
    bool HandleShop(double now);
    /// The cost of the cheapest locked character the saved diamonds buy, with its label; 0 when there is none.
    static int CheapestAffordable(std::string& label);
    void Steer(Character& runner, float dt);
    float PlanTarget(Character& runner);
    /// The hazard bits of a cell; `lane` may lie up to EXTRA_LANES beyond the steering range on either side,
    /// where only what a wide runner's flanks meet is asked (no ground).
    uint8_t Cell(int lane, int row, uint32_t groundMask, bool heavy);
    /// Starts over on a newly placed map: forgets every cell and watches the map's obstacles.
    void ResetCells(int firstRow);
    /// Forgets the cells around obstacles that moved or went away since the last plan.
    void RefreshMovedObstacles();
    void ForgetRows(const Engine::Bounds& bounds);
    void ReleaseFinger();
    static float LaneX(int lane);
    /// Follows the runner's power changes for the attempt and the plan.
    void WatchPower(Character& runner);

    // The power the runner has, as far as the bot knows: the kind the pickup showed, and when and where the
    // runner turned.
    struct Held {
        bool active = false;
        PowerType kind{};
        double since = 0.0;
        float z = 0.0f;
    };
    // The runner's state when it gets to a plan row.
    struct RowState {
        double time = 0.0;      // game time
        float scale = 1.0f;     // of the body
        bool breaker = false;
        bool invincible = false;
        bool airborne = false;  // high enough in a hop that nothing below matters
        float doubt = 0.0f;     // seconds either way the arrival may be off (a lunging bear)
        int reach = 1;          // lanes it may shift into the next row
    };
    // One way the run may go: the runner as it is, or with the power of a pickup ahead taken.
    struct Course {
        int pickup = -1;          // index into _pickups; -1: as it is
        int firstRow = 0;         // rows before it are not part of the course
        bool powered = false;
        PowerType kind{};
        double since = 0.0;       // game time the power starts (or started)
        float fromZ = 0.0f;       // where the power starts (or started)
        std::vector<RowState> rows;
        std::vector<bool> clear;  // per row and lane
        std::vector<float> risk;
        std::vector<float> cost;
        std::vector<int> way;     // the lane it goes on to in the next row
    };
    // Where a cell lies from a pickup: out of its reach, in it before or at the pickup's row (where a course
    // that takes it runs), sure to take it (at its row), or in it after.
    enum class Reach { Out, Before, Take, After };
    struct BreakWall;
    struct Pickup;
    /// The runner's trigger box, half size, at scale 1.
    static Engine::Vector3 BodyHalf(const Character& runner);
    /// The arrival time and state of the runner at every row of the course from its first on, starting from
    /// (z, time) there.
    void FillRows(Course& course, const Character& runner, int firstRow, int rows, float z, double time) const;
    /// Which cells of the course the runner gets through, from the hazards, its state there and the pickups.
    void FillClear(Course& course, const Character& runner, int firstRow, int rows);
    /// Whether the course's runner has broken the wall by the time it gets to it.
    bool Breaks(const Course& course, const BreakWall& wall, int firstRow, float halfDepth) const;
    /// Whether the character would turn the pickup down on the course (too soon after the last power).
    bool Refused(const Course& course, const Pickup& pickup, int firstRow) const;
    Reach ReachOf(const Pickup& pickup, int row, int lane, int firstRow, float scale,
                  const Engine::Vector3& half) const;

    // The moving obstacles of the placed map.
    struct Pose {
        double time = 0.0;
        Engine::Vector3 centre{0.0f};
        Engine::Vector3 axes[3]{Engine::Vector3(0.0f), Engine::Vector3(0.0f), Engine::Vector3(0.0f)}; // half axes
    };
    struct Mover {
        Engine::Ref<Engine::Collider> collider;
        std::deque<Pose> history;   // one pose a frame, oldest first
        Engine::Vector3 low{0.0f};  // the box around every pose seen
        Engine::Vector3 high{0.0f};
        float period = 0.0f;        // 0: not seen to repeat yet
        double nextSearch = 0.0;
        double nextCheck = 0.0;
    };
    static Pose PoseOf(const Engine::Collider& collider, double time);
    /// The recorded pose nearest to `time`.
    static const Pose& Nearest(const std::deque<Pose>& history, double time);
    /// The mean distance between the poses in [from, to] and those `lag` seconds earlier; gives up (returning
    /// at least `giveUp`) as soon as the mean cannot stay below it.
    static float Mismatch(const std::deque<Pose>& history, double lag, double from, double to, float giveUp);
    /// Whether it knows how every moving obstacle near the start of the placed map repeats.
    bool StartLearned() const;
    /// Starts over when another map is placed; otherwise records where each moving obstacle is now.
    void WatchMovers();
    /// Looks for the lag at which the obstacle's recent motion repeats; true when it found one.
    bool SearchPeriod(Mover& mover);
    /// Confirms the known period on the latest motion, or forgets it.
    void CheckPeriod(Mover& mover);
    /// The pose the obstacle is predicted to have at `time`, or none while its period is unknown.
    const Pose* Predict(const Mover& mover, double time) const;
    /// Whether a body (centre, half size) meets the obstacle at game time `time`, or `slack` seconds either side,
    /// for an arrival that may be `doubt` seconds early or late.
    bool MoverBlocks(const Mover& mover, const Engine::Vector3& centre, const Engine::Vector3& half, double time,
                     float slack, float doubt) const;
    /// Rules out the cells of the course the moving obstacles will fill when the runner gets there; what a near
    /// miss costs in the others.
    void AddMovers(const Character& runner, int firstRow, Course& course) const;
    /// The plan's reward for each cell: the diamonds a runner there collects.
    void AddDiamonds(int firstRow, int rows, std::vector<float>& reward);

    std::vector<Attempt> _attempts;
    Attempt _current;
    bool _running = false;
    float _runStart = 0.0f;
    int _diamondsAtStart = 0;

    Game::States _seenState = Game::States::None;
    double _stateSince = 0.0;
    double _lastPress = -1.0;
    bool _shopVisited = false;  // this return home
    Purchase _pendingPurchase; // tapped, not yet seen through (empty label: none)
    double _overlaySince = -1.0;

    // The finger on the screen while steering.
    bool _fingerDown = false;
    Engine::Vector2 _finger{0.0f};
    float _targetX = 0.0f;

    // What the queries found, per lane and row of the placed map; the rows around a standing obstacle are asked
    // again whenever it moves (pushed by something) or goes away (a broken wall).
    struct WatchedObstacle {
        Engine::Ref<Engine::Collider> collider;
        uint32_t version = 0;
        Engine::Bounds bounds;
    };
    Engine::ObjectId _mapId;
    int _rowOrigin = 0;
    std::vector<int16_t> _cells; // cache lanes x rows: -1 unknown, else Hazard bits
    std::vector<WatchedObstacle> _watched;
    bool _cellsHeavy = true; // the runner's heavy flag the cells were asked for
    // Breakable walls: a breaker smashes one on reaching its trigger's front.
    struct BreakWall {
        Engine::Ref<Engine::GameObject> obstacle;
        float front = 0.0f;
        float nearZ = 0.0f; // the blocking part, along the track
        float farZ = 0.0f;
    };
    std::vector<BreakWall> _walls;
    struct Pickup {
        Engine::Ref<Engine::GameObject> object;
        PowerType kind{};
        Engine::Vector3 position{0.0f}; // of its trigger's centre
        float radius = 0.0f;
    };
    std::vector<Pickup> _pickups;
    Held _held;
    float _baseSpeed = 6.0f; // the runner's speed without a power, as last seen
    Engine::Ref<Character> _watchedRunner;

    Engine::ObjectId _moversMap;
    std::vector<Mover> _movers;
    struct Gem {
        Engine::Ref<Engine::GameObject> object;
        Engine::Vector3 position{0.0f};
    };
    std::vector<Gem> _gems;
};

} // namespace Quorvel
