#pragma once

#include "engine/base/Bounds.h"
#include "engine/base/Math.h"
#include "engine/scene/Object.h"
#include "engine/scene/Ref.h"

#include <cstdint>
#include <vector>

namespace Engine {
class Collider;
class GameObject;
} // namespace Engine

namespace Quorvel {

class Character;
class MoverPredictor;
enum class PowerType : int;

/// Plans the runner's way down the track, lane by lane and row by row. It asks physics what stands at each
/// cell (a sphere overlap for obstacles and ice, rays down for the ground) and keeps the answers per map, asking
/// again where a standing obstacle has moved or gone. It follows the path with the least sideways movement that
/// keeps clear, within what a finger can steer, taking the diamonds it passes near when that costs little, and
/// keeps out of where the moving obstacles will be.
///
/// Power pickups: it plans each pickup in view as a second course, from the pickup on, with the power's speed,
/// size and flags row by row, over as far as the power carries (PowerTraits). It takes the pickup when that
/// course comes through where the plain one does not, or costs less; otherwise it keeps out of the pickup's
/// reach, so a power is never picked up by accident. While a power lasts it plans with it: a breaker goes
/// through breakable walls whose front it reaches with the power on, an invincible runner through obstacles (not
/// holes), a bigger one keeps wider clear, a faster one gets less far sideways per row and reaches the moving
/// obstacles sooner, and a hopping ram needs ground only near the bottom of its hops. A flyer needs no ground while
/// it flies and meets nothing while it is high above the track; the bats meet nothing at all; a wolf leaps the
/// obstacles in its way; a monkey on its ropes needs no ground until it lands.
class LanePlanner {
public:
    // Track geometry the planner works in.
    static constexpr float LANE_STEP = 0.125f;    // sideways resolution, world units
    static constexpr float ROW_STEP = 0.5f;       // resolution along the track
    static constexpr float HORIZON = 16.0f;       // how far ahead it plans (over two seconds of running)
    static constexpr float CLEARANCE = 0.42f;     // radius kept free of obstacles around the runner's centre
    static constexpr float GROUND_MARGIN = 0.12f; // ground is also looked for this far to each side
    static constexpr float PLAN_SIDE_SPEED = 3.0f; // sideways speed the plan counts on, units per second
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

    /// What stands in the runner's way at a cell, as bits: a standing obstacle within the clearance (a breakable
    /// wall's blocking part apart), no ground under it, for a heavy runner ice to crack, and an obstacle at chest
    /// height that a body lying low passes under.
    enum Hazard : uint8_t { HOLE = 1, OBSTACLE = 2, WALL = 4, ICE = 8, OVERHEAD = 16 };
    /// The hazards at (x, z). Moving obstacles are not asked about here.
    static uint8_t HazardsAt(float x, float z, uint32_t groundMask, bool heavy = true);
    /// Whether the runner could stand at (x, z) as it is, without a power: no hazard there.
    static bool IsClear(float x, float z, uint32_t groundMask, bool heavy = true);
    static float LaneX(int lane);
    /// Lanes across the steering range.
    static int LaneCount();

    /// What the plan needs of the runner, read once a frame.
    struct Runner {
        double time = 0.0;               // game time of the reading
        Engine::Vector3 position{0.0f};
        float scale = 1.0f;              // of the body now
        uint32_t ground = 0;             // the layers it stands on
        bool heavy = true;               // cracks ice
        Engine::Vector3 half{0.0f};      // its trigger box, half size, at scale 1
        float bodyY = 0.0f;              // the box's centre above its feet, at scale 1

        static Runner Of(const Character& character, double time);
    };
    // The runner's state when it gets to a plan row.
    struct RowState {
        double time = 0.0;      // game time
        float scale = 1.0f;     // of the body
        bool breaker = false;
        bool invincible = false;
        bool airborne = false;  // high enough in a hop or a flight (or a swarm) that nothing below matters
        bool aloft = false;     // flying: gaps do not matter, what stands on the track still does
        bool low = false;       // the body lies low: what is overhead does not matter
        bool swimming = false;  // no ground needed
        bool light = false;     // ice holds it
        bool leaps = false;     // a wolf: it leaps the obstacles in its way by itself
        float doubt = 0.0f;     // seconds either way the arrival may be off (a lunging bear)
        int reach = 1;          // lanes it may shift into the next row (0 while a leap holds it)
    };
    // One way the run may go: the runner as it is, or with the power of a pickup ahead taken.
    struct Course {
        int pickup = -1;          // index into the pickups; -1: as it is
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

    /// False: it keeps away from power pickups, and would rather lose the run than touch one where the track
    /// leaves no other way.
    bool takePickups = true;

    /// The sideways position to steer toward on the placed map, from the runner's row on.
    float PlanTarget(Engine::GameObject* map, const Runner& runner, const MoverPredictor& movers);

    /// Starts over on a newly placed map: forgets every cell and reads the map's standing obstacles, breakable
    /// walls, pickups and diamonds.
    void Reset(Engine::GameObject* map, int firstRow);
    /// Which cells of the course the runner gets through, from the hazards, its state there and the pickups;
    /// the course's rows and risk are filled in already.
    void FillClear(Course& course, const Runner& runner, int firstRow, int rows);

    /// The power the runner has, as far as the bot knows: the kind the pickup showed, and when and where the
    /// runner turned.
    void PowerStarted(PowerType kind, double time, float z);
    void ForgetPower() { _held = {}; }
    /// Whether the power held may be leaping now (the shark's and the squid's): steering waits.
    bool Leaping(double now) const;
    /// Ends the power when its time is up, or as soon as the runner is back to normal; learns the runner's own
    /// speed while it has none.
    void FollowPower(bool breaker, float speed, double now);

private:
    struct Held {
        bool active = false;
        PowerType kind{};
        double since = 0.0;
        float z = 0.0f;
    };
    // Where a cell lies from a pickup: out of its reach, in it before or at the pickup's row (where a course
    // that takes it runs), sure to take it (at its row), or in it after.
    enum class Reach { Out, Before, Take, After };
    // A breakable wall: a breaker smashes it on reaching its trigger's front.
    struct BreakWall {
        Engine::Ref<Engine::GameObject> obstacle;
        float front = 0.0f;
        float nearZ = 0.0f; // the blocking part, along the track
        float farZ = 0.0f;
    };
    struct Pickup {
        Engine::Ref<Engine::GameObject> object;
        PowerType kind{};
        Engine::Vector3 position{0.0f}; // of its trigger's centre
        float radius = 0.0f;
    };
    struct Gem {
        Engine::Ref<Engine::GameObject> object;
        Engine::Vector3 position{0.0f};
    };
    // A standing obstacle whose rows are asked again when it moves (pushed by something) or goes (a broken wall).
    struct WatchedObstacle {
        Engine::Ref<Engine::Collider> collider;
        uint32_t version = 0;
        Engine::Bounds bounds;
    };

    /// The hazard bits of a cell; `lane` may lie a few lanes beyond the steering range on either side, where
    /// only what a wide runner's flanks meet is asked (no ground).
    uint8_t Cell(int lane, int row, uint32_t groundMask, bool heavy);
    /// Forgets the cells around obstacles that moved or went away since the last plan.
    void RefreshMovedObstacles();
    void ForgetRows(const Engine::Bounds& bounds);
    /// The arrival time and state of the runner at every row of the course from its first on, starting from
    /// (z, time) there.
    void FillRows(Course& course, const Runner& runner, int firstRow, int rows, float z, double time) const;
    /// Whether the course's runner has broken the wall by the time it gets to it.
    bool Breaks(const Course& course, const BreakWall& wall, int firstRow, float halfDepth) const;
    /// Whether the character would turn the pickup down on the course (too soon after the last power).
    bool Refused(const Course& course, const Pickup& pickup, int firstRow) const;
    Reach ReachOf(const Pickup& pickup, int row, int lane, int firstRow, float scale,
                  const Engine::Vector3& half) const;
    /// Rules out the cells of the course the moving obstacles will fill when the runner gets there; what a near
    /// miss costs in the others.
    void AddMovers(const Runner& runner, const MoverPredictor& movers, int firstRow, Course& course) const;
    /// The plan's reward for each cell: the diamonds a runner there collects.
    void AddDiamonds(int firstRow, int rows, std::vector<float>& reward);

    Engine::ObjectId _mapId;
    int _rowOrigin = 0;
    std::vector<int16_t> _cells; // cache lanes x rows: -1 unknown, else Hazard bits
    std::vector<WatchedObstacle> _watched;
    bool _cellsHeavy = true; // the runner's heavy flag the cells were asked for
    std::vector<BreakWall> _walls;
    std::vector<Pickup> _pickups;
    std::vector<Gem> _gems;
    Held _held;
    float _baseSpeed = 6.0f; // the runner's speed without a power, as last seen
};

} // namespace Quorvel
