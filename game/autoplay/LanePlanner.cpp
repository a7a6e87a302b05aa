#include "game/autoplay/LanePlanner.h"

#include "game/autoplay/MoverPredictor.h"
#include "game/autoplay/PowerTraits.h"
#include "game/obstacles/BreakableObject.h"
#include "game/obstacles/Ice.h"
#include "game/pickups/Bonus.h"
#include "game/pickups/Diamond.h"
#include "game/player/Character.h"
#include "game/player/Player.h"
#include "game/powers/Power.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace Quorvel {

using namespace Engine;

namespace {

constexpr int LANES = static_cast<int>(2.0f * Player::MAX_X / LanePlanner::LANE_STEP + 0.5f) + 1;
constexpr int ROWS_AHEAD = static_cast<int>(LanePlanner::HORIZON / LanePlanner::ROW_STEP);
constexpr int ROWS_BEHIND = 8;
constexpr float OBSTACLE_HEIGHT = 0.5f; // centre of the clearance sphere above the track
constexpr float OVERHEAD_HEIGHT = 1.3f; // centre of a second one at chest height, for bars a low body passes
constexpr float GROUND_RAY_LIFT = 0.1f;
constexpr float GROUND_RAY_LENGTH = 1.0f;
constexpr float BLOCKED = std::numeric_limits<float>::infinity();
// Plan costs: sideways movement, passing right beside something, and hugging the track's edges.
constexpr float MOVE_COST = 1.0f;
constexpr float BESIDE_COST = 0.6f;
constexpr float EDGE_COST = 0.05f;
constexpr float LATE_MOVE_COST = 0.04f; // per row ahead
// Moving obstacles.
constexpr float RISK_COST = 2.0f; // per row passed inside the safe room of a moving obstacle
constexpr float NEAR_COST = 0.6f; // per row inside the wide room
// The runner's body when its template has no box to read it from.
constexpr float BODY_HEIGHT = 1.7f;
constexpr float BODY_HALF_WIDTH = 0.3f;
constexpr float BODY_HALF_DEPTH = 0.25f;
constexpr float BODY_ROOM_ABOVE = 0.1f;
constexpr float BODY_ROOM_ALONG = 0.1f; // beyond the half row a cell stands for
// Cells are also asked this many lanes beyond the steering range on each side, for a wide runner's flanks.
constexpr int EXTRA_LANES = 8;
constexpr int CELL_LANES = LANES + 2 * EXTRA_LANES;
// Powers.
constexpr int MAX_ROWS = static_cast<int>(LanePlanner::MAX_PLAN_LENGTH / LanePlanner::ROW_STEP);
constexpr int ROWS_AFTER_POWER = 8;      // planned past the end of a pickup's power
constexpr size_t MAX_PICKUP_COURSES = 4; // pickups in view planned at once
constexpr int PICKUP_ROWS = 3;           // rows either side of a pickup's own that may reach it
constexpr float DEAD_END_COST = 100.0f;  // per row a way falls short of the plan's end
constexpr float TOUCH_COST = 1e7f;       // a pickup touched when told to keep off: worse than any dead end
constexpr float TIME_STEP = 1.0f / 30.0f; // of the speed model, seconds
constexpr float MIN_PLAN_SPEED = 0.1f;
constexpr float FLAG_END_DOUBT = 0.25f;  // a power's flags are not counted on in its last seconds
constexpr float SCALE_AFTER = 0.3f;      // the body takes this long to shrink back when a power ends
constexpr float FLAG_SETTLE = 0.1f;      // seconds after a change before the runner's flags tell it is over
constexpr float POWER_REFUSE_SECONDS = 0.55f; // the character refuses a new power this soon after the last

/// Whether the collider's object is (or is inside) the blocking part of a breakable wall.
bool IsWallPart(const GameObject& object)
{
    const BreakableObject* wall = object.GetComponentInParent<BreakableObject>();
    if (!wall || !wall->wallObstacle)
        return false;
    for (const Transform* t = &object.GetTransform(); t; t = t->Parent()) {
        if (&t->GetGameObject() == wall->wallObstacle.Get())
            return true;
        if (&t->GetGameObject() == &wall->GetGameObject())
            break;
    }
    return false;
}

/// The standing obstacles within the clearance of (x, z), as OBSTACLE and WALL bits.
uint8_t ObstaclesAt(float x, float z, uint32_t groundMask)
{
    // Obstacles are solid colliders tagged "Obstacle"; the runner's own trigger and the finish are triggers.
    uint8_t hazards = 0;
    for (Collider* collider : Physics::OverlapSphere(Vector3(x, OBSTACLE_HEIGHT, z), LanePlanner::CLEARANCE,
                                                     ~groundMask, QueryTriggerInteraction::Ignore))
        if (collider->GetGameObject().CompareTag("Obstacle") && !MoverPredictor::IsMoving(*collider))
            hazards |= IsWallPart(collider->GetGameObject()) ? LanePlanner::WALL : LanePlanner::OBSTACLE;
    for (Collider* collider : Physics::OverlapSphere(Vector3(x, OVERHEAD_HEIGHT, z), LanePlanner::CLEARANCE,
                                                     ~groundMask, QueryTriggerInteraction::Ignore))
        if (collider->GetGameObject().CompareTag("Obstacle") && !MoverPredictor::IsMoving(*collider) &&
            !IsWallPart(collider->GetGameObject()))
            hazards |= LanePlanner::OVERHEAD;
    return hazards;
}

} // namespace

float LanePlanner::LaneX(int lane)
{
    return -Player::MAX_X + static_cast<float>(lane) * LANE_STEP;
}

int LanePlanner::LaneCount()
{
    return LANES;
}

LanePlanner::Runner LanePlanner::Runner::Of(const Character& character, double time)
{
    Runner runner;
    runner.time = time;
    runner.position = character.GetTransform().Position();
    runner.scale = character.GetTransform().LocalScale().x;
    runner.ground = character.mask;
    runner.heavy = character.heavy;
    // The trigger box at the runner's own size; a power's size is applied per row.
    runner.half = Vector3(BODY_HALF_WIDTH, BODY_HEIGHT * 0.5f, BODY_HALF_DEPTH);
    runner.bodyY = BODY_HEIGHT * 0.5f;
    if (const auto* box = character.GetComponent<BoxCollider>()) {
        runner.half = glm::abs(box->Size()) * 0.5f;
        runner.bodyY = box->Center().y;
    } else if (const auto* capsule = character.GetComponent<CapsuleCollider>()) {
        // The box around the upright capsule, as the map generator keeps it clear.
        const float radius = std::abs(capsule->Radius());
        runner.half = Vector3(radius, std::max(capsule->Height() * 0.5f, radius), radius);
        runner.bodyY = capsule->Center().y;
    }
    return runner;
}

uint8_t LanePlanner::HazardsAt(float x, float z, uint32_t groundMask, bool heavy)
{
    uint8_t hazards = ObstaclesAt(x, z, groundMask);
    // Ice lies flat on the track: a heavy runner's feet crack it, so it is kept as far off as an obstacle. It is
    // ground too (a light runner stands on it), so every layer is searched.
    if (heavy)
        for (Collider* collider : Physics::OverlapSphere(Vector3(x, 0.0f, z), CLEARANCE, LayerMask::ALL_LAYERS,
                                                         QueryTriggerInteraction::Ignore))
            if (collider->GetGameObject().GetComponent<Ice>())
                hazards |= ICE;
    // The runner falls where the ray under its centre finds nothing; look a little to each side too, and over
    // the stretch of track the cell stands for, since the runner slides across from one lane to the next
    // between two rows.
    for (float along : {-0.5f * ROW_STEP, 0.0f, 0.5f * ROW_STEP})
        for (float side : {-GROUND_MARGIN, 0.0f, GROUND_MARGIN})
            if (!Physics::Raycast(Vector3(x + side, GROUND_RAY_LIFT, z + along), Vector3(0.0f, -1.0f, 0.0f),
                                  GROUND_RAY_LENGTH, groundMask))
                return static_cast<uint8_t>(hazards | HOLE);
    return hazards;
}

bool LanePlanner::IsClear(float x, float z, uint32_t groundMask, bool heavy)
{
    return HazardsAt(x, z, groundMask, heavy) == 0;
}

uint8_t LanePlanner::Cell(int lane, int row, uint32_t groundMask, bool heavy)
{
    const int index = row - _rowOrigin;
    if (index < 0 || lane < -EXTRA_LANES || lane >= LANES + EXTRA_LANES)
        return 0; // far behind, or off to the side: never planned through
    const size_t needed = static_cast<size_t>(index + 1) * CELL_LANES;
    if (_cells.size() < needed)
        _cells.resize(needed, -1);
    int16_t& cell = _cells[static_cast<size_t>(index) * CELL_LANES + static_cast<size_t>(lane + EXTRA_LANES)];
    if (cell < 0) {
        const float x = LaneX(lane);
        const float z = static_cast<float>(row) * ROW_STEP;
        // Beside the steering range only a wide runner's flanks go: what stands there, not the ground.
        cell = lane < 0 || lane >= LANES ? ObstaclesAt(x, z, groundMask) : HazardsAt(x, z, groundMask, heavy);
    }
    return static_cast<uint8_t>(cell);
}

void LanePlanner::Reset(GameObject* map, int firstRow)
{
    _mapId = map ? map->Id() : ObjectId{};
    _rowOrigin = firstRow - ROWS_BEHIND;
    _cells.clear();
    _watched.clear();
    _gems.clear();
    _walls.clear();
    _pickups.clear();
    if (!map)
        return;
    // The moving ones are watched apart, every frame; these are the ones that stand still unless pushed.
    for (Collider* collider : map->GetComponentsInChildren<Collider>(true))
        if (!collider->IsTrigger() && collider->GetGameObject().CompareTag("Obstacle") &&
            !MoverPredictor::IsMoving(*collider))
            _watched.push_back({collider, collider->GetTransform().WorldVersion(), collider->Bounds()});
    for (Diamond* diamond : map->GetComponentsInChildren<Diamond>())
        _gems.push_back({&diamond->GetGameObject(), diamond->GetTransform().Position()});
    for (BreakableObject* breakable : map->GetComponentsInChildren<BreakableObject>()) {
        if (!breakable->wallObstacle || breakable->IsActivated())
            continue;
        BreakWall wall;
        wall.obstacle = breakable->wallObstacle;
        wall.nearZ = std::numeric_limits<float>::infinity();
        wall.farZ = -wall.nearZ;
        for (Collider* collider : breakable->wallObstacle->GetComponentsInChildren<Collider>())
            if (!collider->IsTrigger()) {
                wall.nearZ = std::min(wall.nearZ, collider->Bounds().Min().z);
                wall.farZ = std::max(wall.farZ, collider->Bounds().Max().z);
            }
        if (wall.nearZ > wall.farZ)
            continue;
        // It breaks when a breaker enters its trigger, which reaches out in front of the blocking part.
        wall.front = wall.nearZ;
        for (Collider* collider : breakable->GetGameObject().GetComponents<Collider>())
            if (collider->IsTrigger())
                wall.front = std::min(wall.front, collider->Bounds().Min().z);
        _walls.push_back(wall);
    }
    for (Bonus* bonus : map->GetComponentsInChildren<Bonus>()) {
        Pickup pickup;
        pickup.object = &bonus->GetGameObject();
        pickup.kind = bonus->_powerType;
        pickup.position = bonus->GetTransform().Position();
        for (Collider* collider : bonus->GetGameObject().GetComponents<Collider>())
            if (collider->IsTrigger()) {
                pickup.position = collider->Bounds().center;
                pickup.radius = std::max(pickup.radius, collider->Bounds().extents.x);
            }
        _pickups.push_back(pickup);
    }
    std::sort(_pickups.begin(), _pickups.end(),
              [](const Pickup& a, const Pickup& b) { return a.position.z < b.position.z; });
}

void LanePlanner::RefreshMovedObstacles()
{
    for (size_t i = 0; i < _watched.size();) {
        WatchedObstacle& watched = _watched[i];
        if (!watched.collider) {
            ForgetRows(watched.bounds);
            watched = _watched.back();
            _watched.pop_back();
            continue;
        }
        const uint32_t version = watched.collider->GetTransform().WorldVersion();
        if (version != watched.version) {
            ForgetRows(watched.bounds);
            watched.version = version;
            watched.bounds = watched.collider->Bounds();
            ForgetRows(watched.bounds);
        }
        ++i;
    }
    std::erase_if(_walls, [](const BreakWall& wall) { return !wall.obstacle || wall.obstacle->IsDestroyRequested(); });
    std::erase_if(_pickups, [](const Pickup& pickup) { return !pickup.object || pickup.object->IsDestroyRequested(); });
}

void LanePlanner::ForgetRows(const Bounds& bounds)
{
    const int from = static_cast<int>(std::floor((bounds.Min().z - CLEARANCE) / ROW_STEP)) - _rowOrigin;
    const int to = static_cast<int>(std::ceil((bounds.Max().z + CLEARANCE) / ROW_STEP)) - _rowOrigin;
    const int rows = static_cast<int>(_cells.size()) / CELL_LANES;
    for (int row = std::max(from, 0); row <= std::min(to, rows - 1); ++row)
        std::fill_n(_cells.begin() + static_cast<std::ptrdiff_t>(row) * CELL_LANES, CELL_LANES, int16_t(-1));
}

void LanePlanner::PowerStarted(PowerType kind, double time, float z)
{
    _held.active = true;
    _held.kind = kind;
    _held.since = time;
    _held.z = z;
}

void LanePlanner::FollowPower(bool breaker, float speed, double now)
{
    if (_held.active) {
        // Over when its time is up, or as soon as the runner is back to normal (the ram ends after its hops).
        const PowerTraits traits = PowerTraits::Of(_held.kind);
        const double age = now - _held.since;
        if (age > traits.seconds + SCALE_AFTER || (age > FLAG_SETTLE && traits.breaker && !breaker))
            _held.active = false;
    }
    if (!_held.active && speed > 0.1f)
        _baseSpeed = speed;
}

bool LanePlanner::Leaping(double now) const
{
    return _held.active && PowerTraits::Leaping(_held.kind, static_cast<float>(now - _held.since));
}

void LanePlanner::FillRows(Course& course, const Runner& runner, int firstRow, int rows, float z, double time) const
{
    const PowerTraits traits = course.powered ? PowerTraits::Of(course.kind) : PowerTraits{};
    const double now = runner.time;
    // A pickup's power starts where the runner touches it.
    bool started = course.pickup < 0;
    if (!started && z >= course.fromZ) {
        started = true;
        course.since = time;
    }
    course.rows.assign(static_cast<size_t>(rows) + 1, RowState{});
    auto speedAt = [&](double t) {
        const float age = static_cast<float>(t - course.since);
        if (!course.powered || !started || age < 0.0f || age > traits.seconds)
            return _baseSpeed;
        return PowerTraits::Speed(course.kind, age, _baseSpeed);
    };
    for (int row = course.firstRow; row <= rows; ++row) {
        const float rowZ = static_cast<float>(firstRow + row) * ROW_STEP;
        // Run on to the row in short steps: the powers change the speed as they go.
        while (z < rowZ - 1e-4f) {
            float target = rowZ;
            if (!started && course.fromZ > z)
                target = std::min(target, course.fromZ);
            const float speed = std::max(speedAt(time), MIN_PLAN_SPEED);
            const float step = std::min(target - z, speed * TIME_STEP);
            z += step;
            time += step / speed;
            if (!started && z >= course.fromZ - 1e-4f) {
                started = true;
                course.since = time;
            }
        }
        RowState& state = course.rows[static_cast<size_t>(row)];
        state.time = time;
        const float speed = std::max(speedAt(time), MIN_PLAN_SPEED);
        state.reach = std::max(1, static_cast<int>(PLAN_SIDE_SPEED * ROW_STEP / speed / LANE_STEP + 1e-3f));
        if (course.powered && started) {
            const float age = static_cast<float>(time - course.since);
            const bool on = age >= 0.0f && age <= traits.seconds - FLAG_END_DOUBT;
            state.breaker = on && traits.breaker;
            state.invincible = on && traits.invincible;
            state.airborne = on && ((traits.hops && PowerTraits::Airborne(age)) || traits.ghost ||
                                    (traits.flies && PowerTraits::HighAbove(course.kind, age)));
            // A glide goes on after the power's end until it lands.
            state.aloft = (traits.flies && PowerTraits::Aloft(course.kind, age)) || (on && traits.swings);
            state.low = on && traits.low;
            state.swimming = on && traits.swims;
            state.light = on && traits.light;
            // Into the next row the runner keeps its lane while a leap holds it.
            const float nextAge = age + ROW_STEP / speed;
            if (PowerTraits::Leaping(course.kind, age) || PowerTraits::Leaping(course.kind, nextAge))
                state.reach = 0;
            state.leaps = on && traits.leaps;
            if (age >= 0.0f && age <= traits.seconds + SCALE_AFTER)
                state.scale = traits.scale;
            if (age >= 0.0f && age <= traits.seconds)
                state.doubt = traits.doubt;
        }
        // A size change under way takes its time.
        if (time - now < SCALE_AFTER)
            state.scale = std::max(state.scale, runner.scale);
    }
}

bool LanePlanner::Breaks(const Course& course, const BreakWall& wall, int firstRow, float halfDepth) const
{
    // Where the runner's front meets the wall's trigger; the runner's size there is that of the row before.
    const float guess = wall.front - halfDepth;
    const int guessRow = static_cast<int>(std::floor(guess / ROW_STEP)) - firstRow;
    const int rows = static_cast<int>(course.rows.size()) - 1;
    const float scale = guessRow >= course.firstRow && guessRow <= rows
                            ? course.rows[static_cast<size_t>(guessRow)].scale
                            : 1.0f;
    const float entry = wall.front - halfDepth * scale;
    const int row = static_cast<int>(std::floor(entry / ROW_STEP)) - firstRow;
    if (row < course.firstRow) {
        // Already reached: it broke then, or it stands.
        return course.pickup < 0 && course.powered && course.fromZ <= entry && !course.rows.empty() &&
               course.rows[static_cast<size_t>(course.firstRow)].breaker;
    }
    if (row + 1 > rows)
        return false;
    return course.rows[static_cast<size_t>(row)].breaker && course.rows[static_cast<size_t>(row) + 1].breaker;
}

bool LanePlanner::Refused(const Course& course, const Pickup& pickup, int firstRow) const
{
    if (!course.powered)
        return false;
    const int row = static_cast<int>(std::lround(pickup.position.z / ROW_STEP)) - firstRow;
    if (row < course.firstRow || row >= static_cast<int>(course.rows.size()))
        return false;
    return course.rows[static_cast<size_t>(row)].time - course.since < POWER_REFUSE_SECONDS;
}

LanePlanner::Reach LanePlanner::ReachOf(const Pickup& pickup, int row, int lane, int firstRow, float scale,
                                        const Vector3& half) const
{
    const float dz = std::fabs(static_cast<float>(firstRow + row) * ROW_STEP - pickup.position.z);
    const float dx = std::fabs(LaneX(lane) - pickup.position.x);
    const float alongFar = pickup.radius + half.z * scale + PICKUP_MISS_MARGIN;
    const float sideFar = pickup.radius + half.x * scale + PICKUP_MISS_MARGIN;
    if (dz >= alongFar || dx > sideFar)
        return Reach::Out;
    const int nearest = static_cast<int>(std::lround(pickup.position.z / ROW_STEP)) - firstRow;
    if (row == nearest && dx <= pickup.radius + half.x * scale - PICKUP_TAKE_MARGIN)
        return Reach::Take;
    return row <= nearest ? Reach::Before : Reach::After;
}

void LanePlanner::FillClear(Course& course, const Runner& runner, int firstRow, int rows)
{
    const uint32_t ground = runner.ground;
    const Vector3 half = runner.half;
    course.clear.assign(static_cast<size_t>(rows + 1) * LANES, false);
    auto at = [](int row, int lane) { return static_cast<size_t>(row * LANES + lane); };
    for (int row = course.firstRow; row <= rows; ++row) {
        const RowState& state = course.rows[static_cast<size_t>(row)];
        if (state.airborne) {
            for (int lane = 0; lane < LANES; ++lane)
                course.clear[at(row, lane)] = true;
            continue;
        }
        // A bigger body: what stands within the extra half width or depth counts too.
        const int wide = std::max(0, static_cast<int>(std::ceil(half.x * (state.scale - 1.0f) / LANE_STEP - 0.01f)));
        const int deep = std::max(0, static_cast<int>(std::ceil(half.z * (state.scale - 1.0f) / ROW_STEP - 0.01f)));
        bool wallsOpen = state.invincible;
        if (!wallsOpen && state.breaker) {
            wallsOpen = true;
            const float z = static_cast<float>(firstRow + row) * ROW_STEP;
            const float room = CLEARANCE + half.z * (state.scale - 1.0f) + ROW_STEP;
            for (const BreakWall& wall : _walls)
                if (z >= wall.nearZ - room && z <= wall.farZ + room && !Breaks(course, wall, firstRow, half.z))
                    wallsOpen = false;
        }
        for (int lane = 0; lane < LANES; ++lane) {
            if ((Cell(lane, firstRow + row, ground, runner.heavy) & HOLE) && !state.aloft && !state.swimming)
                continue;
            uint8_t solid = 0;
            for (int dr = -deep; dr <= deep; ++dr)
                for (int dl = -wide; dl <= wide; ++dl)
                    solid |= Cell(lane + dl, firstRow + row + dr, ground, runner.heavy);
            // A wolf leaps what its look-ahead meets low down, however high it reaches; a bar with nothing below
            // it goes unseen.
            const bool leapt = state.leaps && (solid & OBSTACLE);
            const bool overhead = (solid & OVERHEAD) && !state.low && !leapt;
            if (((solid & ICE) && !state.light) || ((solid & OBSTACLE) && !state.invincible && !leapt) ||
                (overhead && !state.invincible) ||
                ((solid & WALL) && !wallsOpen))
                continue;
            course.clear[at(row, lane)] = true;
        }
    }
    // Pickups in reach: a course that has not taken one keeps its cells for the course that takes it, and stays
    // out of where the runner might just touch it; the course of a pickup begins in its reach, where it is sure
    // to take it.
    for (size_t index = 0; index < _pickups.size(); ++index) {
        const Pickup& pickup = _pickups[index];
        const int nearest = static_cast<int>(std::lround(pickup.position.z / ROW_STEP)) - firstRow;
        if (nearest < -PICKUP_ROWS || nearest > ROWS_AHEAD)
            continue; // passed, or not in view yet (planned once it is)
        const bool own = course.pickup == static_cast<int>(index);
        if (!own && Refused(course, pickup, firstRow))
            continue; // taken then, it changes nothing
        // Row 0 is where the runner already is.
        for (int row = std::max({course.firstRow, nearest - PICKUP_ROWS, 1}); row <= std::min(rows, nearest + PICKUP_ROWS);
             ++row) {
            const float scale = course.rows[static_cast<size_t>(row)].scale;
            for (int lane = 0; lane < LANES; ++lane) {
                const Reach reach = ReachOf(pickup, row, lane, firstRow, scale, half);
                if (own) {
                    if ((row < nearest && reach == Reach::Out) || (row == nearest && reach != Reach::Take))
                        course.clear[at(row, lane)] = false;
                } else if (reach != Reach::Out) {
                    // Told to keep off pickups, it would rather lose the run than touch one where there is no
                    // other way; otherwise a pickup it does not plan to take is like any hazard.
                    if (takePickups)
                        course.clear[at(row, lane)] = false;
                    else
                        course.risk[at(row, lane)] = TOUCH_COST / ROW_STEP;
                }
            }
        }
    }
}

float LanePlanner::PlanTarget(GameObject* map, const Runner& runner, const MoverPredictor& movers)
{
    const Vector3 position = runner.position;
    // Row 0 is the one at or just behind the runner: its clearance reaches back over the runner's heels.
    const int firstRow = static_cast<int>(std::floor(position.z / ROW_STEP));
    const ObjectId mapId = map ? map->Id() : ObjectId{};
    if (!(mapId == _mapId) || firstRow < _rowOrigin || runner.heavy != _cellsHeavy)
        Reset(map, firstRow);
    else
        RefreshMovedObstacles();
    _cellsHeavy = runner.heavy;
    const double now = runner.time;
    auto at = [](int row, int lane) { return static_cast<size_t>(row * LANES + lane); };

    // The runner as it is, and one course for each pickup in view the bot knows the power of.
    std::vector<Course> courses(1);
    {
        Course& here = courses[0];
        here.powered = _held.active && PowerTraits::Of(_held.kind).seconds > 0.0f;
        here.kind = _held.kind;
        here.since = _held.since;
        here.fromZ = _held.z;
    }
    int rows = ROWS_AHEAD;
    FillRows(courses[0], runner, firstRow, MAX_ROWS, position.z, now);
    if (takePickups) {
        const Vector3 half = runner.half;
        for (size_t index = 0; index < _pickups.size() && courses.size() <= MAX_PICKUP_COURSES; ++index) {
            const Pickup& pickup = _pickups[index];
            const int nearest = static_cast<int>(std::lround(pickup.position.z / ROW_STEP)) - firstRow;
            const PowerTraits traits = PowerTraits::Of(pickup.kind);
            if (nearest < 1 || nearest > ROWS_AHEAD || traits.seconds <= 0.0f || Refused(courses[0], pickup, firstRow))
                continue;
            Course course;
            course.pickup = static_cast<int>(index);
            course.firstRow = std::max(1, nearest - PICKUP_ROWS);
            course.powered = true;
            course.kind = pickup.kind;
            course.fromZ = pickup.position.z - pickup.radius - half.z;
            const RowState& start = courses[0].rows[static_cast<size_t>(course.firstRow)];
            FillRows(course, runner, firstRow, MAX_ROWS, static_cast<float>(firstRow + course.firstRow) * ROW_STEP,
                     start.time);
            // Planned as far as the power carries, and a little beyond, to see what it leads into.
            int end = course.firstRow;
            while (end < MAX_ROWS && course.rows[static_cast<size_t>(end)].time - course.since <
                                         traits.seconds + SCALE_AFTER)
                ++end;
            rows = std::max(rows, std::min(MAX_ROWS, end + ROWS_AFTER_POWER));
            courses.push_back(std::move(course));
        }
    }
    for (Course& course : courses) {
        course.rows.resize(static_cast<size_t>(rows) + 1);
        course.risk.assign(static_cast<size_t>(rows + 1) * LANES, 0.0f);
        FillClear(course, runner, firstRow, rows);
        AddMovers(runner, movers, firstRow, course);
        course.cost.assign(course.clear.size(), BLOCKED);
        course.way.assign(course.clear.size(), -1);
    }
    std::vector<float> reward(courses[0].clear.size(), 0.0f);
    AddDiamonds(firstRow, rows, reward);

    // Where the runner enters a pickup course: the cells of a course before and at its pickup's row.
    const Vector3 half = runner.half;
    auto enters = [&](int from, int row, int lane) {
        for (size_t k = 1; k < courses.size(); ++k) {
            const Course& course = courses[k];
            if (static_cast<int>(k) == from || row < course.firstRow || !course.clear[at(row, lane)])
                continue;
            const Pickup& pickup = _pickups[static_cast<size_t>(course.pickup)];
            const int nearest = static_cast<int>(std::lround(pickup.position.z / ROW_STEP)) - firstRow;
            if (row > nearest || Refused(courses[static_cast<size_t>(from)], pickup, firstRow))
                continue;
            const float scale = courses[static_cast<size_t>(from)].rows[static_cast<size_t>(row)].scale;
            if (ReachOf(pickup, row, lane, firstRow, scale, half) != Reach::Out)
                return static_cast<int>(k);
        }
        return from;
    };

    // The cheapest way from each cell to the end of the plan, worked out from the far end back: the cost, and
    // the cell of the next row that way goes to. A way that runs into a dead end costs the more, the sooner.
    auto moveCost = [](int row, int steps) {
        return MOVE_COST * LANE_STEP * static_cast<float>(steps) * (1.0f + LATE_MOVE_COST * static_cast<float>(row));
    };
    for (Course& course : courses)
        for (int lane = 0; lane < LANES; ++lane)
            if (course.clear[at(rows, lane)])
                course.cost[at(rows, lane)] = 0.0f;
    for (int row = rows - 1; row >= 0; --row) {
        for (size_t c = 0; c < courses.size(); ++c) {
            Course& course = courses[c];
            if (row < course.firstRow)
                continue;
            const int reach = course.rows[static_cast<size_t>(row)].reach;
            for (int lane = 0; lane < LANES; ++lane) {
                if (!course.clear[at(row, lane)])
                    continue;
                float best = BLOCKED;
                int to = -1;
                // Straight on, or sideways into the next row with every lane on the way open (entering a
                // pickup's course on the way takes the pickup).
                auto consider = [&](int next, int into, int steps) {
                    const Course& target = courses[static_cast<size_t>(into)];
                    float total = target.cost[at(row + 1, next)] + moveCost(row, steps);
                    if (into != static_cast<int>(c))
                        total += PICKUP_COST;
                    if (total < best) {
                        best = total;
                        to = next;
                    }
                };
                {
                    int into = static_cast<int>(c);
                    if (!courses[c].clear[at(row + 1, lane)])
                        into = enters(into, row + 1, lane);
                    if (courses[static_cast<size_t>(into)].clear[at(row + 1, lane)])
                        consider(lane, into, 0);
                }
                for (int dir : {-1, 1}) {
                    int into = static_cast<int>(c);
                    for (int step = 1; step <= reach; ++step) {
                        const int next = lane + dir * step;
                        if (next < 0 || next >= LANES)
                            break;
                        if (!courses[static_cast<size_t>(into)].clear[at(row + 1, next)])
                            into = enters(into, row + 1, next);
                        if (!courses[static_cast<size_t>(into)].clear[at(row + 1, next)])
                            break;
                        consider(next, into, step);
                    }
                }
                if (to < 0)
                    best = DEAD_END_COST * static_cast<float>(rows - row);
                const bool beside =
                    (lane > 0 && !course.clear[at(row, lane - 1)]) || (lane + 1 < LANES && !course.clear[at(row, lane + 1)]);
                course.cost[at(row, lane)] = best + (beside ? BESIDE_COST * ROW_STEP : 0.0f) +
                                             course.risk[at(row, lane)] * ROW_STEP +
                                             EDGE_COST * ROW_STEP * std::fabs(LaneX(lane)) / Player::MAX_X -
                                             reward[at(row, lane)];
                course.way[at(row, lane)] = to;
            }
        }
    }

    // From the lane the runner is in (whatever its own row holds), the first lane of the cheapest way.
    const Course& course = courses[0];
    const int reach = course.rows[0].reach;
    const int here = std::clamp(static_cast<int>(std::lround((position.x + Player::MAX_X) / LANE_STEP)), 0, LANES - 1);
    int lane = -1;
    float best = BLOCKED;
    for (int candidate = std::max(0, here - reach); candidate <= std::min(LANES - 1, here + reach); ++candidate) {
        bool reachable = course.clear[at(0, candidate)];
        for (int between = std::min(here, candidate); reachable && between <= std::max(here, candidate); ++between)
            reachable = course.clear[at(0, between)] || between == here;
        if (!reachable)
            continue;
        const float total = course.cost[at(0, candidate)] + moveCost(0, std::abs(candidate - here));
        if (total < best) {
            best = total;
            lane = candidate;
        }
    }
    if (lane < 0) {
        // Boxed in where it stands: head for the lane that stays clear the longest.
        int longest = -1;
        for (int candidate = 0; candidate < LANES; ++candidate) {
            int clearRows = 0;
            while (clearRows <= rows && course.clear[at(clearRows, candidate)])
                ++clearRows;
            if (clearRows > longest || (clearRows == longest && std::abs(candidate - here) < std::abs(lane - here))) {
                longest = clearRows;
                lane = candidate;
            }
        }
        return LaneX(lane);
    }
    // Toward the lane the way takes into the next row: moving later than that is what the plan ruled out.
    if (course.way[at(0, lane)] >= 0)
        lane = course.way[at(0, lane)];
    return LaneX(lane);
}

void LanePlanner::AddDiamonds(int firstRow, int rows, std::vector<float>& reward)
{
    // Collected ones are gone from the list as soon as they are on their way out.
    std::erase_if(_gems, [](const Gem& gem) { return !gem.object || gem.object->IsDestroyRequested(); });
    for (const Gem& gem : _gems) {
        const int row = static_cast<int>(std::lround(gem.position.z / ROW_STEP)) - firstRow;
        if (row < 1 || row > rows)
            continue;
        for (int lane = 0; lane < LANES; ++lane)
            if (std::fabs(LaneX(lane) - gem.position.x) <= GEM_REACH)
                reward[static_cast<size_t>(row * LANES + lane)] = GEM_VALUE;
    }
}

void LanePlanner::AddMovers(const Runner& runner, const MoverPredictor& movers, int firstRow, Course& course) const
{
    if (movers.Movers().empty())
        return;
    // The runner's body, from its trigger box; a cell stands for half a row either side of its centre line.
    const float bodyY = runner.bodyY;
    const Vector3 base = runner.half;
    const Vector3 position = runner.position;
    const int rows = static_cast<int>(course.rows.size()) - 1;
    for (const MoverPredictor::Mover& mover : movers.Movers()) {
        if (!mover.collider || mover.history.empty())
            continue;
        const float reachZ = (base.z + BODY_ROOM_ALONG) * 3.0f + ROW_STEP * 0.5f; // the largest body there is
        const int from = std::max(course.firstRow,
                                  static_cast<int>(std::floor((mover.low.z - reachZ) / ROW_STEP)) - firstRow);
        const int to = std::min(rows, static_cast<int>(std::ceil((mover.high.z + reachZ) / ROW_STEP)) - firstRow);
        for (int row = from; row <= to; ++row) {
            const RowState& state = course.rows[static_cast<size_t>(row)];
            if (state.invincible || state.airborne)
                continue;
            const Vector3 half = base * state.scale + Vector3(0.0f, BODY_ROOM_ABOVE, ROW_STEP * 0.5f + BODY_ROOM_ALONG);
            const Vector3 must = half + Vector3(MOVER_MARGIN, 0.0f, 0.0f);
            const Vector3 safe = half + Vector3(MOVER_SAFE_MARGIN, 0.0f, 0.0f);
            const Vector3 wide = half + Vector3(MOVER_WIDE_MARGIN, 0.0f, 0.0f);
            const float z = static_cast<float>(firstRow + row) * ROW_STEP;
            if (z + half.z < mover.low.z || z - half.z > mover.high.z)
                continue;
            for (int lane = 0; lane < LANES; ++lane) {
                const size_t cell = static_cast<size_t>(row * LANES + lane);
                if (!course.clear[cell])
                    continue;
                const Vector3 centre(LaneX(lane), position.y + bodyY * state.scale, z);
                if (!MoverPredictor::Blocks(mover, centre, wide, state.time, MOVER_WIDE_SLACK, state.doubt))
                    continue;
                if (MoverPredictor::Blocks(mover, centre, must, state.time, MOVER_SLACK, state.doubt))
                    course.clear[cell] = false;
                else if (course.risk[cell] < RISK_COST)
                    course.risk[cell] = MoverPredictor::Blocks(mover, centre, safe, state.time, MOVER_SAFE_SLACK,
                                                               state.doubt)
                                            ? RISK_COST
                                            : NEAR_COST;
            }
        }
    }
}

} // namespace Quorvel
