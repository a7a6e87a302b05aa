// The proof: a layout is written only when its things stand where they may and a player steering at a human
// pace has a way through it, whenever they set off and whatever powers the way needs.

#include "Mapgen.h"

#include "game/powers/DragonPower.h"
#include "game/powers/Sheep.h"
#include "game/powers/WolfPower.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <tuple>

namespace MapGen {

// ---------------------------------------------------------------------------------------------------------
// The way through.

Grid BuildGrid(const Layout& layout, bool exact)
{
    Grid grid;
    const std::vector<Thing> things = StandingThings(layout);
    const int steps = static_cast<int>(layout.finishZ / STEP) + 1;
    grid.open.assign(static_cast<size_t>(steps), ALL_LANES);
    grid.movers.assign(static_cast<size_t>(steps), {});
    for (int step = 0; step < steps; ++step) {
        const float z = Grid::Z(step);
        uint32_t open = 0;
        for (int lane = 0; lane < LANES; ++lane) {
            const float x = LaneX(lane);
            const Box body = exact ? Aligned({x, Game().runnerHeight * 0.5f, z},
                                             {Game().runnerHalfWidth, Game().runnerHeight * 0.5f, Game().runnerHalfDepth})
                                   : RunnerBox(x, z);
            const float holeMargin = exact ? 0.0f : HOLE_MARGIN;
            bool clear = !OverHole(layout, x - holeMargin, x + holeMargin, z - STEP * 0.5f, z + STEP * 0.5f);
            for (size_t i = 0; clear && i < things.size(); ++i)
                clear = !Overlap(body, things[i].box);
            if (clear)
                open |= 1u << lane;
        }
        grid.open[static_cast<size_t>(step)] = open;
    }
    // A mover is asked about at every step its swept box can reach.
    for (size_t i = 0; i < layout.movers.size(); ++i) {
        const Mover& m = layout.movers[i];
        float z0 = 1e9f;
        float z1 = -1e9f;
        for (float t = 0.0f; t < Period(m) + 1.0f; t += 0.05f) {
            const Box box = MoverBox(m, t);
            z0 = std::min(z0, MinZ(box));
            z1 = std::max(z1, MaxZ(box));
        }
        const float reach = Game().runnerHalfDepth + STEP * 0.5f + MARGIN_Z;
        const int from = std::max(0, static_cast<int>(std::floor((z0 - reach) / STEP)));
        const int to = std::min(steps - 1, static_cast<int>(std::ceil((z1 + reach) / STEP)));
        for (int step = from; step <= to; ++step)
            grid.movers[static_cast<size_t>(step)].push_back(static_cast<int>(i));
    }
    return grid;
}

bool MoverHits(const Mover& m, const Box& body, float t)
{
    for (float dt : {-TIME_SLACK, 0.0f, TIME_SLACK})
        if (Overlap(body, MoverBox(m, std::max(0.0f, t + dt))))
            return true;
    return false;
}

/// How far along z a runner gets that sets off `phase` seconds after the map appeared, steering the best way
/// it can; with `movers` false the moving obstacles are left out. The whole way: the finish.
namespace {

float Reach(const Layout& layout, const Grid& grid, float phase, bool movers, int* stuckAt)
{
    uint32_t reached = 1u << (LANES / 2); // the middle
    for (int step = 1; step < grid.Steps(); ++step) {
        uint32_t next = reached;
        for (int shift = 1; shift <= SideReach(); ++shift)
            next |= (reached << shift) | (reached >> shift);
        next &= grid.open[static_cast<size_t>(step)];
        if (movers && next) {
            const float z = Grid::Z(step);
            const float t = phase + z / Game().runnerSpeed;
            for (int lane = 0; lane < LANES; ++lane) {
                if (!(next & (1u << lane)))
                    continue;
                const Box body = RunnerBox(LaneX(lane), z);
                for (int index : grid.movers[static_cast<size_t>(step)])
                    if (MoverHits(layout.movers[static_cast<size_t>(index)], body, t)) {
                        next &= ~(1u << lane);
                        break;
                    }
            }
        }
        if (!next) {
            if (stuckAt)
                *stuckAt = step;
            return Grid::Z(step - 1);
        }
        reached = next;
    }
    return layout.finishZ;
}


// ---------------------------------------------------------------------------------------------------------
// The way through with powers.
//
// A runner who comes to a pickup either takes it or keeps out of its reach. Taking it, the pickup's power
// drives the runner for a while: its speed, size, height and what it may break or ignore follow from the
// moment of the contact, which is not known to the frame (the trigger meets the pickup's sphere up to 0.8
// in front of it, and the physics sees positions a frame late), and for the bear from when its walk clip
// starts. Each such variant is simulated at 60 frames a second; while the power lasts the search steps by
// TICK (one lane of steering) and a lane counts as open only when it is open in every variant, so the
// steering found works whichever happens. When the power is over and the body back to its size, the
// runner goes on at the normal pace from one lane, which must lead to the finish in every variant.

uint32_t Expand(uint32_t lanes, int reach)
{
    uint32_t out = lanes;
    for (int shift = 1; shift <= reach; ++shift)
        out |= (lanes << shift) | (lanes >> shift);
    return out & ALL_LANES;
}

// Steps around a pickup where the runner's body (scale 1) may touch its sphere.
float PickupZone() { return Game().runnerHalfDepth + Game().pickupRadius + 0.25f; }
// Earliest and latest contact, in seconds from the moment the runner passes the pickup's step in a taking
// lane: the trigger may meet the sphere 0.8 in front of that step (plus half a step), and the physics step
// that reports it comes at most one physics step and a frame after the first overlap.
float ContactEarliest()
{
    return -(Game().runnerHalfDepth + Game().pickupRadius + STEP * 0.5f) / Game().runnerSpeed - FRAME;
}
constexpr float CONTACT_LATEST = 0.02f + FRAME;
constexpr float CONTACT_STEP = 0.01f;
// Nothing may stand this near in front of or behind a pickup: in the last steps before the pickup's own the
// runner may already be grown and faster, which the normal grid does not know.
constexpr float PICKUP_CLEAR_BEFORE = 2.5f;
constexpr float PICKUP_CLEAR_AFTER = 1.0f;

struct Window {
    int first, last, decision;
    uint32_t take, avoid;
};

Window PickupWindow(float px, float pz)
{
    Window w{};
    w.first = static_cast<int>(std::ceil((pz - PickupZone()) / STEP));
    w.last = static_cast<int>(std::floor((pz + PickupZone()) / STEP));
    w.decision = static_cast<int>(std::lround(pz / STEP));
    for (int lane = 0; lane < LANES; ++lane) {
        const float d = std::fabs(LaneX(lane) - px);
        if (d <= TAKE_REACH)
            w.take |= 1u << lane;
        if (d >= MISS_REACH)
            w.avoid |= 1u << lane;
    }
    return w;
}

/// A power's run after one contact time (and clip delay), on the clock that starts when the runner passes
/// the pickup's step.
struct Variant {
    float delta; // the contact, seconds after passing the step (negative: before)
    std::vector<PowerFrame> frames;
    float endTime; // when the power was cleared, on the contact's clock
    float zAtStep; // how far before the step the contact was

    /// Distance since the step at time t.
    float Z(float t) const
    {
        const float u = t - delta;
        if (u <= 0.0f)
            return Game().runnerSpeed * t;
        const float before = delta > 0.0f ? Game().runnerSpeed * delta : -zAtStep;
        return before + Run(u);
    }
    float Run(float u) const
    {
        const float at = u / FRAME;
        const size_t n = static_cast<size_t>(at);
        if (n + 1 >= frames.size())
            return frames.back().z + Game().runnerSpeed * (u - frames.back().t);
        const float f = at - static_cast<float>(n);
        return frames[n].z + (frames[n + 1].z - frames[n].z) * f;
    }
};

/// What the runner is over one tick of one variant, taken over its frames and one frame either side.
struct TickState {
    float zLo, zHi;   // distance since the step at the tick's start and end
    float scale;      // largest
    float height;     // the body's height as a part of its own, largest
    float yLo, yHi;
    bool breaker;     // through the whole tick
    bool invincible;  // through the whole tick
    bool ground;      // some frame needs ground under the centre
    float groundLo, groundHi;
    float since;      // seconds since the contact at the tick's start
    bool ghost = true; // touches nothing through the whole tick
    bool steer = true; // may steer through the whole tick (not held by a leap)
    bool light = true; // ice holds it through the whole tick
    bool grab = false; // a monkey takes a rope in it
    float ropeX = 0.0f;
};

TickState StateAt(const Variant& v, int tick)
{
    const float t0 = static_cast<float>(tick - 1) * TICK;
    const float t1 = static_cast<float>(tick) * TICK;
    TickState s{v.Z(t0), v.Z(t1), 1.0f, 0.0f, 1e9f, -1e9f, true, true, false, 1e9f, -1e9f, t0 - v.delta};
    const int first = static_cast<int>(std::floor((t0 - v.delta) / FRAME)) - 1;
    const int last = static_cast<int>(std::ceil((t1 - v.delta) / FRAME)) + 1;
    for (int n = first; n <= last; ++n) {
        const float u = static_cast<float>(n) * FRAME;
        PowerFrame f{u, 0.0f, 0.0f, Game().runnerSpeed, 1.0f, 1.0f, false, false, false}; // before the contact
        if (n >= 0 && static_cast<size_t>(n) < v.frames.size())
            f = v.frames[static_cast<size_t>(n)];
        else if (n >= 0)
            f = {u, 0.0f, v.frames.back().y, Game().runnerSpeed, 1.0f, 1.0f, false, false, false};
        s.scale = std::max(s.scale, f.scale);
        s.height = std::max(s.height, f.height);
        s.yLo = std::min(s.yLo, f.y);
        s.yHi = std::max(s.yHi, f.y);
        s.breaker = s.breaker && f.breaker;
        s.invincible = s.invincible && f.invincible;
        s.ghost = s.ghost && f.ghost;
        s.steer = s.steer && f.steer;
        // The grab is the tick's own frame's: the neighbours only widen what the body may touch.
        if (f.grab && u >= t0 - v.delta - 1e-5f && u < t1 - v.delta - 1e-5f) {
            s.grab = true;
            s.ropeX = f.ropeX;
        }
        s.light = s.light && f.light;
        // The character only looks for ground this low, never while it flies, and a swimmer not at all.
        if (f.y <= 0.5f && !f.flying && !f.swimming) {
            const float z = v.Z(std::clamp(u + v.delta, t0 - FRAME, t1 + FRAME));
            s.ground = true;
            s.groundLo = std::min(s.groundLo, z);
            s.groundHi = std::max(s.groundHi, z);
        }
    }
    return s;
}

/// The end of one variant's stretch: where and when the runner is back to normal, and a clear of the same
/// kind that is still to come then (a ram's scheduled end outlives its hops).
struct Handoff {
    bool won;
    float z;        // since the step
    float pendingZ; // since the step: until here a new pickup of the kind would be cut short
};

/// A pickup's powered stretch: the same whatever lanes the runner comes in on, so built once.
struct Stretch {
    std::vector<uint32_t> open; // per tick, 1..ticks (0 unused)
    std::vector<bool> steer;    // per tick: the runner may change lanes (no leap holds it in any variant)
    std::vector<uint32_t> pull; // per tick: a monkey's rope pulls the runner into these lanes (0: none)
    std::vector<float> zAt;     // the least distance since the step at each tick, for messages
    std::vector<Handoff> ends;  // per variant
    float reach = 0.0f;         // the farthest any variant gets before it is normal again, since the step
};

Stretch BuildStretch(const Layout& layout, size_t index, uint32_t disabled)
{
    const Pickup& p = layout.pickups[index];
    const PowerProfile& profile = Profile(p.kind);
    const float zStep = Grid::Z(PickupWindow(p.x, p.z).decision);
    std::vector<Variant> variants;
    for (float clip : ClipOffsets(p.kind)) {
        const std::vector<PowerFrame> frames = SimulatePower(p.kind, clip);
        float endTime = frames.back().t;
        for (const PowerFrame& f : frames)
            if (!f.inUse) {
                endTime = f.t;
                break;
            }
        for (float delta = ContactEarliest(); delta <= CONTACT_LATEST + 1e-4f; delta += CONTACT_STEP) {
            Variant v{delta, frames, endTime, 0.0f};
            // The wolf's leaps follow from where it meets what it leaps: its run from this contact.
            if (FollowsLayout(p.kind)) {
                const float contactZ = zStep + Game().runnerSpeed * delta;
                v.frames = IsWolf(p.kind) ? SimulateWolf(layout, p.kind, contactZ, clip)
                                          : SimulateMonkey(layout, p.x, contactZ);
                v.endTime = v.frames.back().t;
                for (const PowerFrame& f : v.frames)
                    if (!f.inUse) {
                        v.endTime = f.t;
                        break;
                    }
            }
            // Until the contact the runner is still at its own pace, whatever the power then does.
            v.zAtStep = delta < 0.0f ? Game().runnerSpeed * -delta : 0.0f;
            variants.push_back(std::move(v));
        }
    }
    // Until every variant is normal again: power over, size settled.
    float settled = 0.0f;
    for (const Variant& v : variants)
        settled = std::max(settled, v.delta + v.endTime + 0.25f + 2.0f * FRAME);
    const int ticks = static_cast<int>(std::ceil(settled / TICK));

    Stretch s;
    s.open.assign(static_cast<size_t>(ticks) + 1, ALL_LANES);
    s.steer.assign(static_cast<size_t>(ticks) + 1, true);
    s.pull.assign(static_cast<size_t>(ticks) + 1, 0u);
    s.zAt.assign(static_cast<size_t>(ticks) + 1, 1e9f);
    for (const Variant& v : variants) {
        std::vector<TickState> states(static_cast<size_t>(ticks) + 1);
        for (int k = 1; k <= ticks; ++k)
            states[static_cast<size_t>(k)] = StateAt(v, k);
        // A wall breaks when a breaker first meets its trigger. Counted broken only when the runner is a
        // breaker over every tick in which that first meeting may fall (a narrow one: all the time the body
        // may be in its trigger, since it may first come in sideways).
        std::vector<bool> broken(layout.walls.size(), false);
        for (size_t i = 0; i < layout.walls.size(); ++i) {
            const BreakWall& w = layout.walls[i];
            const Box trigger = WallTrigger(w);
            const float entry = MinZ(trigger) - zStep;
            const float exit = MaxZ(trigger) - zStep;
            if (Game().runnerHalfDepth * states[1].scale + MARGIN_Z >= entry)
                continue; // met (or passed) before the contact may have happened
            int from = -1;
            int to = -1;
            for (int k = 1; k <= ticks; ++k) {
                const TickState& st = states[static_cast<size_t>(k)];
                if (from < 0 && st.zHi + Game().runnerHalfDepth * st.scale + MARGIN_Z >= entry)
                    from = k;
                const bool surelyIn = st.zLo + Game().runnerHalfDepth >= entry;
                const bool out = st.zLo - Game().runnerHalfDepth * st.scale - MARGIN_Z > exit;
                if (to < 0 && (w.full ? surelyIn : out))
                    to = k + 1;
            }
            if (from < 0 || to < 0 || to > ticks)
                continue;
            bool always = true;
            for (int k = from; k <= to; ++k)
                always = always && states[static_cast<size_t>(k)].breaker;
            broken[i] = always;
        }
        bool won = false;
        for (int k = 1; k <= ticks; ++k) {
            const TickState& st = states[static_cast<size_t>(k)];
            s.zAt[static_cast<size_t>(k)] = std::min(s.zAt[static_cast<size_t>(k)], st.zLo);
            if (!st.steer)
                s.steer[static_cast<size_t>(k)] = false;
            // A rope is taken only by a monkey in its reach, and pulls it across to itself.
            if (st.grab) {
                uint32_t reach = 0;
                for (int lane = 0; lane < LANES; ++lane)
                    if (std::fabs(LaneX(lane) - st.ropeX) <= RopeHalfWidth() - LANE_STEP)
                        reach |= 1u << lane;
                s.open[static_cast<size_t>(k)] &= reach;
                const int at = std::clamp(static_cast<int>(std::lround((st.ropeX + STEER_LIMIT) / LANE_STEP)), 0, LANES - 1);
                s.pull[static_cast<size_t>(k)] |= 1u << at;
            }
            if (won || zStep + st.zHi >= layout.finishZ) {
                won = true;
                continue;
            }
            const float zLo = zStep + st.zLo;
            const float zHi = zStep + st.zHi;
            const float halfDepth = (zHi - zLo) * 0.5f + Game().runnerHalfDepth * st.scale + MARGIN_Z;
            const float height = st.yHi + Game().runnerHeight * st.scale * st.height - st.yLo;
            uint32_t open = 0;
            for (int lane = 0; lane < LANES; ++lane) {
                const float x = LaneX(lane);
                const Box body = Aligned({x, st.yLo + height * 0.5f, (zLo + zHi) * 0.5f},
                                         {Game().runnerHalfWidth * st.scale + MARGIN_X, height * 0.5f + MARGIN_Y,
                                          halfDepth});
                bool clear = !st.ground || !OverHole(layout, x - HOLE_MARGIN, x + HOLE_MARGIN,
                                                     zStep + st.groundLo - HOLE_MARGIN,
                                                     zStep + st.groundHi + HOLE_MARGIN);
                // Touching nothing, it meets no obstacle, wall, ice or pickup.
                if (clear && st.ghost) {
                    open |= 1u << lane;
                    continue;
                }
                // Standing things (ice included: it breaks under anyone heavy) unless invincible; broken walls
                // are gone; a light runner crosses ice.
                for (size_t i = 0; clear && i < layout.obstacles.size(); ++i)
                    clear = st.invincible || !Overlap(body, ObstacleBox(layout.obstacles[i]));
                for (size_t i = 0; clear && i < layout.walls.size(); ++i)
                    clear = st.invincible || broken[i] || !Overlap(body, WallBox(layout.walls[i]));
                for (size_t i = 0; clear && !st.light && i < layout.ice.size(); ++i)
                    clear = !Overlap(body, IceBox(layout.ice[i]));
                // Another pickup: taken half a second or more after this one it would change the power,
                // which the search does not follow, so then the way keeps out of its reach.
                for (size_t j = 0; clear && j < layout.pickups.size(); ++j) {
                    if (j == index || (disabled & (1u << j)))
                        continue;
                    const Pickup& q = layout.pickups[j];
                    const float reach = Game().runnerHalfDepth * st.scale + Game().pickupRadius + MARGIN_Z;
                    if (st.since + TICK < POWER_REFUSAL - 0.05f || q.z < zLo - reach || q.z > zHi + reach)
                        continue;
                    clear = std::fabs(x - q.x) >= Game().runnerHalfWidth * st.scale + Game().pickupRadius + 0.05f + LANE_STEP;
                }
                if (clear)
                    open |= 1u << lane;
            }
            s.open[static_cast<size_t>(k)] &= open;
        }
        const TickState& last = states[static_cast<size_t>(ticks)];
        const float now = static_cast<float>(ticks) * TICK;
        const float pending = v.delta + profile.duration; // the scheduled clear, which a ram's hops may outlive
        s.ends.push_back({won, last.zHi,
                          pending > now ? last.zHi + (pending - now) * Game().runnerSpeed + 1.0f : -1e9f});
        s.reach = std::max(s.reach, last.zHi);
    }
    return s;
}

struct Chain {
    int kind = -1;          // a pickup of this kind would be cut short...
    float untilZ = -1e9f;   // ...until here
};

/// The search of one start time (or of none, without the moving obstacles), with some pickups left out.
class PowerSearch {
public:
    PowerSearch(const Layout& layout, const Grid& grid, bool movers, uint32_t disabled,
                std::vector<Stretch>& stretches)
        : _layout(layout), _grid(grid), _movers(movers), _disabled(disabled), _stretches(stretches)
    {
        for (const Pickup& p : layout.pickups)
            _windows.push_back(PickupWindow(p.x, p.z));
        for (int step = 0; step < grid.Steps(); ++step)
            if (!grid.movers[static_cast<size_t>(step)].empty())
                _lastMoverStep = step;
    }

    /// From the start, set off `phase` seconds after the map appeared.
    bool Run(float phase)
    {
        return Forward(1, 1u << (LANES / 2), phase + Grid::Z(1) / Game().runnerSpeed, Chain{});
    }
    int Stuck() const { return _stuck; }
    /// Every pickup is taken (`take`) or kept out of (not `take`), instead of whichever leads through.
    void Force(bool take)
    {
        _forced = true;
        _take = take;
    }

private:
    uint32_t Movers(uint32_t lanes, int step, float t) const
    {
        if (!_movers || !lanes)
            return lanes;
        const float z = Grid::Z(step);
        for (int lane = 0; lane < LANES; ++lane) {
            if (!(lanes & (1u << lane)))
                continue;
            const Box body = RunnerBox(LaneX(lane), z);
            for (int index : _grid.movers[static_cast<size_t>(step)])
                if (MoverHits(_layout.movers[static_cast<size_t>(index)], body, t)) {
                    lanes &= ~(1u << lane);
                    break;
                }
        }
        return lanes;
    }

    /// On from `from` at the normal pace, `reached` being the lanes the runner may be in just before it and
    /// `time` the clock at `from`.
    bool Forward(int from, uint32_t reached, float time, Chain chain)
    {
        // Past the last mover the clock no longer matters, and the same start gives the same answer.
        const bool timeless = !_movers || from > _lastMoverStep;
        const auto key = std::make_tuple(from, reached, chain.kind,
                                         chain.kind < 0 ? 0L : std::lround(chain.untilZ / STEP));
        if (timeless) {
            const auto found = _memo.find(key);
            if (found != _memo.end())
                return found->second;
        }
        const bool result = Walk(from, reached, time, chain);
        if (timeless)
            _memo.emplace(key, result);
        return result;
    }

    bool Walk(int from, uint32_t reached, float time, Chain chain)
    {
        int active = -1;
        uint32_t taking = 0;
        for (int step = from; step < _grid.Steps(); ++step) {
            const float t = time + (Grid::Z(step) - Grid::Z(from)) / Game().runnerSpeed;
            const uint32_t open = _grid.open[static_cast<size_t>(step)];
            // Coming into a pickup's reach (or starting inside it: then it can only be kept out of).
            for (size_t p = 0; p < _windows.size(); ++p)
                if (!(_disabled & (1u << p)) && step == std::max(_windows[p].first, from) && step <= _windows[p].last) {
                    active = static_cast<int>(p);
                    taking = step <= _windows[p].decision ? reached : 0u;
                }
            uint32_t next = Movers(Expand(reached, SideReach()) & open, step, t);
            bool takingAlive = false;
            if (active >= 0) {
                const Window& w = _windows[static_cast<size_t>(active)];
                if (step <= w.decision) {
                    taking = Movers(Expand(taking, SideReach()) & open, step, t);
                    takingAlive = taking != 0 && step < w.decision;
                }
                if (step == w.decision) {
                    const uint32_t take = taking & w.take;
                    taking = 0;
                    const Pickup& p = _layout.pickups[static_cast<size_t>(active)];
                    const bool cutShort = chain.kind == static_cast<int>(p.kind) && Grid::Z(step) <= chain.untilZ;
                    if (take && !cutShort && (!_forced || _take) && Powered(static_cast<size_t>(active), take, t))
                        return true;
                    if (_forced && _take)
                        next = 0; // it had to be taken
                }
                next &= w.avoid;
                if (step >= w.last)
                    active = -1;
            }
            if (!next && !takingAlive) {
                _stuck = std::max(_stuck, step);
                return false;
            }
            reached = next;
        }
        return true;
    }

    /// The pickup taken at its step in one of `lanes`, the clock there at `time`.
    bool Powered(size_t index, uint32_t lanes, float time)
    {
        if (_stretches[index].open.empty())
            _stretches[index] = BuildStretch(_layout, index, _disabled);
        const Stretch& s = _stretches[index];
        const float zStep = Grid::Z(_windows[index].decision);
        for (size_t k = 1; k < s.open.size(); ++k) {
            lanes = Expand(lanes, s.steer[k] ? 1 : 0) & s.open[k];
            if (s.pull[k] && lanes)
                lanes = s.pull[k];
            if (!lanes) {
                _stuck = std::max(_stuck, static_cast<int>((zStep + s.zAt[k]) / STEP));
                return false;
            }
        }
        const float now = static_cast<float>(s.open.size() - 1) * TICK;
        for (int lane = 0; lane < LANES; ++lane) {
            if (!(lanes & (1u << lane)))
                continue;
            bool every = true;
            for (size_t v = 0; every && v < s.ends.size(); ++v) {
                const Handoff& end = s.ends[v];
                if (end.won)
                    continue;
                const float z = zStep + end.z;
                const int step = static_cast<int>(std::ceil(z / STEP - 1e-3f));
                if (step >= _grid.Steps())
                    continue;
                const Chain chain{static_cast<int>(_layout.pickups[index].kind), zStep + end.pendingZ};
                every = Forward(step, 1u << lane, time + now + (Grid::Z(step) - z) / Game().runnerSpeed, chain);
            }
            if (every)
                return true;
        }
        return false;
    }

    const Layout& _layout;
    const Grid& _grid;
    bool _movers;
    uint32_t _disabled;
    std::vector<Stretch>& _stretches;
    std::vector<Window> _windows;
    int _lastMoverStep = -1;
    int _stuck = 0;
    bool _forced = false;
    bool _take = false;
    std::map<std::tuple<int, uint32_t, int, long>, bool> _memo;
};

/// Where a runner without any power gets stuck on the exact grid, going on from `from` in `lanes`; -1 when it
/// reaches `until`.
int StuckWithoutPower(const Grid& exact, int from, uint32_t lanes, int until)
{
    for (int step = from; step <= until && step < exact.Steps(); ++step) {
        lanes = Expand(lanes, SideReach()) & exact.open[static_cast<size_t>(step)];
        if (!lanes)
            return step;
    }
    return -1;
}

constexpr float PICKUP_APART = 3.0f;

std::string PickupName(const Pickup& p) { return std::string(Profile(p.kind).name) + " pickup at z " + Show(p.z); }

/// The checks of a layout with power pickups, once everything stands where it may: a way with the powers for
/// every start time, and a way that needs them.
std::string CheckPowers(const Layout& layout, const Grid& grid, std::string* notes)
{
    std::ostringstream problems;
    const size_t count = layout.pickups.size();
    std::vector<Stretch> stretches(count);
    {
        PowerSearch search(layout, grid, false, 0u, stretches);
        if (!search.Run(0.0f))
            problems << "no way past z " << Show(Grid::Z(search.Stuck()))
                     << ": the rows there leave no lane a player can reach, powers and all\n";
    }

    // Where each power may carry the runner. Moving obstacles keep out of there: the powered search does not
    // follow them at the power's pace.
    std::vector<std::pair<float, float>> zones;
    for (size_t i = 0; i < count; ++i) {
        if (stretches[i].open.empty())
            stretches[i] = BuildStretch(layout, i, 0u);
        const Pickup& p = layout.pickups[i];
        const float zStep = Grid::Z(PickupWindow(p.x, p.z).decision);
        zones.emplace_back(p.z - PICKUP_CLEAR_BEFORE - 0.5f, zStep + stretches[i].reach + 1.0f);
    }
    // The wolf leaps by itself what its look-ahead meets: only what spans the whole way, so that every lane meets
    // it at the same moment, seen clear of anything else on the look-ahead's layer (diamonds, pickups), and far
    // enough from the pickup and from the last leap for its clip to carry the runner over.
    const std::vector<V3> gems = DiamondPositions(layout);
    for (size_t i = 0; i < count; ++i) {
        const Pickup& p = layout.pickups[i];
        if (!IsWolf(p.kind))
            continue;
        const std::string wolf = PickupName(p);
        const float from = p.z;
        const float to = zones[i].second;
        for (const BreakWall& w : layout.walls)
            if (MaxZ(WallBox(w)) > from && MinZ(WallBox(w)) < to)
                problems << "the wall at z " << Show(w.z) << " stands where the " << wolf << " would leap it\n";
        for (const Obstacle& o : layout.obstacles) {
            const Box box = ObstacleBox(o);
            if (MaxZ(box) <= from || MinZ(box) >= to)
                continue;
            const std::string name = std::string(o.prefab) + " at z " + Show(o.z);
            if (!AcrossTheWay(box)) {
                problems << "the " << name << " stands where the " << wolf
                         << " would leap it in some lanes only: keep its stretch to what spans the whole way\n";
                continue;
            }
            const float sight = MinZ(box) - WOLF_LOOK_AHEAD - Quorvel::WolfPower::LOOK_DISTANCE - 0.5f;
            for (const V3& d : gems)
                if (d.z + Game().diamondRadius > sight && d.z - Game().diamondRadius < MinZ(box))
                    problems << "the diamond at x " << Show(d.x) << ", z " << Show(d.z) << " hides the " << name
                             << " from the " << wolf << "'s look-ahead\n";
            for (size_t j = 0; j < count; ++j)
                if (j != i && layout.pickups[j].z + Game().pickupRadius > sight && layout.pickups[j].z < MinZ(box))
                    problems << "the " << PickupName(layout.pickups[j]) << " hides the " << name << " from the "
                             << wolf << "'s look-ahead\n";
            const float zStep = Grid::Z(PickupWindow(p.x, p.z).decision);
            bool cleared = true;
            for (float clip : ClipOffsets(p.kind))
                for (float delta = ContactEarliest(); cleared && delta <= CONTACT_LATEST + 1e-4f; delta += CONTACT_STEP) {
                    const float contactZ = zStep + Game().runnerSpeed * delta;
                    for (const PowerFrame& f : SimulateWolf(layout, p.kind, contactZ, clip)) {
                        const Box body = Aligned({0.0f, f.y + Game().runnerHeight * 0.5f, contactZ + f.z},
                                                 {Game().runnerHalfWidth, Game().runnerHeight * 0.5f + MARGIN_Y,
                                                  Game().runnerHalfDepth + MARGIN_Z});
                        if (Overlap(body, box)) {
                            cleared = false;
                            break;
                        }
                    }
                }
            if (!cleared)
                problems << "the " << name << " comes where the " << wolf
                         << " cannot leap it: too soon after the pickup or after its last leap\n";
        }
    }
    // Each sheep the gold wolf catches makes it faster, which the proof does not follow: from the first sheep in
    // its stretch on, and as far as a wolf sped up by every sheep may get, nothing stands in the way.
    for (size_t i = 0; i < count; ++i) {
        const Pickup& p = layout.pickups[i];
        if (p.kind != PowerKind::WolfGold || layout.sheep.empty())
            continue;
        float first = 1e9f;
        for (const SheepAt& sh : layout.sheep)
            if (sh.z > p.z && sh.z < zones[i].second)
                first = std::min(first, sh.z - Quorvel::Sheep::RUN_AWAY_DIST);
        if (first > 1e8f)
            continue;
        const float until = zones[i].second + static_cast<float>(layout.sheep.size()) * Quorvel::WolfPower::BOOST_SPEED *
                                                  Profile(p.kind).duration;
        for (const Obstacle& o : layout.obstacles)
            if (o.z > first && o.z < until)
                problems << "the " << o.prefab << " at z " << Show(o.z) << " stands where the " << PickupName(p)
                         << " runs faster for its catches than the proof follows (z " << Show(first) << " to "
                         << Show(until) << ")\n";
        for (const Hole& h : layout.holes)
            if (h.z1 > first && h.z0 < until)
                problems << "the hole at z " << Show(h.z0) << " lies where the " << PickupName(p)
                         << " runs faster for its catches than the proof follows\n";
        for (const BreakWall& w : layout.walls)
            if (w.z > first && w.z < until)
                problems << "the wall at z " << Show(w.z) << " stands where the " << PickupName(p)
                         << " runs faster for its catches than the proof follows\n";
    }
    // Where the way is shut, what the wolf checks found says why.
    if (!problems.str().empty())
        return problems.str();

    for (const Mover& m : layout.movers) {
        float z0 = 1e9f;
        float z1 = -1e9f;
        for (float t = 0.0f; t < Period(m) + 1.0f; t += 0.05f) {
            z0 = std::min(z0, MinZ(MoverBox(m, t)) - Game().bracketPost.centre.z);
            z1 = std::max(z1, MaxZ(MoverBox(m, t)) + Game().bracketPost.centre.z);
        }
        for (size_t i = 0; i < count; ++i) {
            const Pickup& p = layout.pickups[i];
            if (z1 > zones[i].first && z0 < zones[i].second)
                problems << "the " << MoverName(m) << " moves where the " << PickupName(p)
                         << " may carry the runner (z " << Show(zones[i].first) << " to " << Show(zones[i].second)
                         << ")\n";
            else if (p.kind == PowerKind::Ram && z1 > zones[i].first)
                problems << "the " << MoverName(m) << " comes after the " << PickupName(p)
                         << ", whose last hop leaves the runner a little above the track\n";
        }
    }
    // A decoy is a harmless surprise: never where the way needs a power, nor just before such a stretch.
    for (const Decoy& d : layout.decoys)
        for (size_t i = 0; i < count; ++i)
            if (d.z > layout.pickups[i].z - MIN_SECONDS_AHEAD * Game().runnerSpeed && d.z < zones[i].second)
                problems << "the decoy at z " << Show(d.z) << " stands where the way needs the "
                         << PickupName(layout.pickups[i]) << " (z " << Show(zones[i].second)
                         << " is the end of its stretch)\n";

    // The way needs its powers: without them even the bare body, without the room the proof keeps, finds no
    // way to the finish, and no pickup's stretch can be run without its own power.
    const Grid exact = BuildGrid(layout, true);
    const int last = exact.Steps() - 1;
    const int end = StuckWithoutPower(exact, 1, 1u << (LANES / 2), last);
    if (layout.introduction) {
        // The animal shows what it does where the way does not need it: a way with every pickup taken, and one
        // keeping out of every pickup.
        for (bool take : {true, false}) {
            PowerSearch search(layout, grid, false, 0u, stretches);
            search.Force(take);
            if (!search.Run(0.0f))
                problems << "the introduction has no way " << (take ? "with its pickups taken" : "past its pickups")
                         << ": stuck at z " << Show(Grid::Z(search.Stuck())) << "\n";
        }
        if (notes && problems.str().empty())
            *notes += "an introduction: a way with its pickups and one without";
    } else if (end < 0)
        problems << "the way does not need a power: without the pickups a runner gets to the finish\n";
    else if (notes)
        *notes += "without its pickups the way ends at z " + Show(Grid::Z(end));
    for (size_t i = 0; i < count && !layout.introduction; ++i) {
        const Pickup& p = layout.pickups[i];
        const int from = PickupWindow(p.x, p.z).decision;
        const int until = std::min(last, static_cast<int>(zones[i].second / STEP));
        if (StuckWithoutPower(exact, from, ALL_LANES, until) < 0)
            problems << "the " << PickupName(p) << " is not needed: a runner without it gets from there to z "
                     << Show(zones[i].second) << ", the end of its stretch\n";
    }
    if (!problems.str().empty())
        return problems.str();

    int failures = 0;
    for (float phase = 0.0f; !layout.movers.empty() && phase < PHASE_SPAN; phase += PHASE_STEP) {
        PowerSearch search(layout, grid, true, 0u, stretches);
        if (search.Run(phase))
            continue;
        if (++failures <= 3)
            problems << "a run started " << phase << " s after the map appeared is stuck at z "
                     << Show(Grid::Z(search.Stuck())) << "\n";
    }
    if (failures > 3)
        problems << "... and " << failures - 3 << " more start times\n";
    return problems.str();
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// The dragon's flame.

// Where the runners' Powers template puts the flame's origin (at the dragon's mouth, from the runner's feet) and
// the centre of its collecting sphere (along its aim).
namespace {

const V3 FIRE_MOUTH{0.0f, 1.5f, 1.0f};
constexpr float FIRE_REACH = 4.0f;
constexpr float FIRE_ROOM = 0.3f; // a diamond must lie this far inside the sphere

/// Whether every dragon of the layout that comes before `d` sweeps its flame through it, in every lane the
/// runner may fly in and for every contact time; at least one dragon must.
bool FlameReaches(const Layout& layout, const V3& d)
{
    // The dragon taken last before the diamond is the one flying there: an earlier one has landed long since.
    const Pickup* last = nullptr;
    for (const Pickup& p : layout.pickups)
        if (p.kind == PowerKind::Dragon && p.z <= d.z && (!last || p.z > last->z))
            last = &p;
    bool any = false;
    for (const Pickup* taken : {last}) {
        if (!taken)
            continue;
        const Pickup& p = *taken;
        const std::vector<PowerFrame> frames = SimulatePower(p.kind, 0.0f);
        bool everyLane = true;
        for (float x = -STEER_LIMIT; everyLane && x <= STEER_LIMIT + 1e-4f; x += 4.0f * LANE_STEP) {
            bool swept = false;
            // The contact falls up to a body's depth and a pickup's radius before the pickup.
            for (float shift : {-(Game().runnerHalfDepth + Game().pickupRadius), 0.0f}) {
                swept = false;
                for (const PowerFrame& f : frames) {
                    if (!f.inUse)
                        break;
                    const V3 runner{x, f.y, p.z + shift + f.z};
                    const V3 mouth = runner + FIRE_MOUTH;
                    const V3 aim = V3(-runner.x, 0.0f, runner.z + Quorvel::DragonPower::AIM_AHEAD) - mouth;
                    const V3 hit = mouth + aim * (FIRE_REACH / glm::length(aim));
                    if (glm::length(hit - d) < Quorvel::DragonPower::FIRE_RADIUS - FIRE_ROOM) {
                        swept = true;
                        break;
                    }
                }
                if (!swept)
                    break;
            }
            everyLane = swept;
        }
        if (!everyLane)
            return false;
        any = true;
    }
    return any;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// The checks.

/// The problems of a layout, one per line; empty when it can be written.
std::string Check(const Layout& layout, std::string* notes)
{
    std::ostringstream problems;
    const float seconds = layout.finishZ / Game().runnerSpeed;
    if (seconds < MIN_RUN_SECONDS || seconds > MAX_RUN_SECONDS)
        problems << "the run to the finish takes " << seconds << " s (keep it between " << MIN_RUN_SECONDS
                 << " and " << MAX_RUN_SECONDS << ")\n";
    const float firstAllowed = MIN_SECONDS_AHEAD * Game().runnerSpeed;
    const float lastAllowed = layout.finishZ - 4.0f;
    auto pickupPlacement = [&](const std::string& what, float x, float z) {
        if (std::fabs(x) > STEER_LIMIT)
            problems << "the " << what << " stands where the runner cannot go\n";
        if (z < firstAllowed)
            problems << "the " << what << " is less than " << MIN_SECONDS_AHEAD << " s from the start\n";
        if (z > lastAllowed)
            problems << "the " << what << " stands in front of the finish\n";
        if (OverHole(layout, x - 0.3f, x + 0.3f, z - 0.3f, z + 0.3f))
            problems << "the " << what << " stands over a hole\n";
    };
    auto placement = [&](const std::string& what, float x0, float x1, float z0, float z1) {
        if (x0 < -TRACK_HALF_WIDTH - 0.15f || x1 > TRACK_HALF_WIDTH + 0.15f)
            problems << what << " stands off the track\n";
        if (z0 < firstAllowed)
            problems << what << " is less than " << MIN_SECONDS_AHEAD << " s from the start\n";
        if (z1 > lastAllowed)
            problems << what << " stands in front of the finish\n";
        // An edge may overhang the water a little; more and it would float.
        if (OverHole(layout, x0 + OVERHANG, x1 - OVERHANG, z0 + OVERHANG, z1 - OVERHANG))
            problems << what << " stands over a hole\n";
    };
    for (const Obstacle& o : layout.obstacles) {
        const Kind* kind = KindOf(o.prefab);
        if (!kind) {
            problems << "unknown obstacle kind " << o.prefab << "\n";
            continue;
        }
        placement(std::string(o.prefab) + " at z " + Show(o.z), o.x - kind->half.x, o.x + kind->half.x,
                  o.z - kind->half.z, o.z + kind->half.z);
    }
    for (const BreakWall& w : layout.walls) {
        // A full wall reaches past both edges of the track on purpose.
        const Box box = WallBox(w);
        const float half = w.full ? TRACK_HALF_WIDTH : ProjectedRadius(box, {1, 0, 0});
        placement("the wall at z " + Show(w.z), w.x - half, w.x + half, MinZ(box), MaxZ(box));
        if (w.full && w.x != 0.0f)
            problems << "the full wall at z " << Show(w.z) << " does not stand in the middle\n";
    }
    for (const IceLane& ice : layout.ice) {
        // A full sheet reaches past both edges of the track on purpose.
        const float half = ice.full ? TRACK_HALF_WIDTH : IceHalfWidth(ice);
        placement("the ice from z " + Show(ice.z0), ice.x - half, ice.x + half, ice.z0, ice.z0 + IceLength(ice));
        if (ice.full && ice.x != 0.0f)
            problems << "the full ice at z " << Show(ice.z0) << " does not lie in the middle\n";
    }
    for (const Hole& h : layout.holes) {
        const float step = (h.z0 - TRACK_START) / TILE;
        const float stepEnd = (h.z1 - TRACK_START) / TILE;
        if (std::fabs(step - std::round(step)) > 1e-4f || std::fabs(stepEnd - std::round(stepEnd)) > 1e-4f ||
            h.z1 <= h.z0)
            problems << "the hole from z " << h.z0 << " to " << h.z1 << " does not start and end on piece borders\n";
        if (h.z0 < firstAllowed)
            problems << "the hole at z " << h.z0 << " is less than " << MIN_SECONDS_AHEAD << " s from the start\n";
        if (h.x0 >= h.x1)
            problems << "the hole at z " << h.z0 << " has no width\n";
        // The runner's centre must find ground somewhere across at every z of the hole.
        // A chasm across the whole track is for the ram to jump, a flyer to cross or the bats to pass over.
        const bool crosserBefore = std::any_of(layout.pickups.begin(), layout.pickups.end(), [&h](const Pickup& p) {
            return CrossesChasms(p.kind) && p.z < h.z0;
        });
        if (h.x0 <= -STEER_LIMIT && h.x1 >= STEER_LIMIT && !crosserBefore)
            problems << "the hole at z " << h.z0 << " leaves no way across\n";
    }
    for (const Water& w : layout.water) {
        const float a = (w.z0 - TRACK_START) / TILE;
        const float b = (w.z1 - TRACK_START) / TILE;
        if (std::fabs(a - std::round(a)) > 1e-3f || std::fabs(b - std::round(b)) > 1e-3f)
            problems << "the water from z " << w.z0 << " to " << w.z1 << " does not start and end on piece borders\n";
        if (w.z0 < MIN_SECONDS_AHEAD * Game().runnerSpeed)
            problems << "the water at z " << w.z0 << " is less than " << MIN_SECONDS_AHEAD << " s from the start\n";
        if (w.z1 <= w.z0)
            problems << "the water at z " << w.z0 << " has no length\n";
        for (const Hole& h : layout.holes)
            if (h.z1 > w.z0 - TILE && h.z0 < w.z1 + TILE)
                problems << "the hole at z " << h.z0 << " runs into the water at z " << w.z0 << "\n";
        if (w.z1 > layout.finishZ - TILE)
            problems << "the water at z " << w.z0 << " reaches the finish\n";
    }
    // Pickups and decoys: where a runner can reach them, on ground, apart.
    for (size_t i = 0; i < layout.pickups.size(); ++i) {
        const Pickup& p = layout.pickups[i];
        pickupPlacement(PickupName(p), p.x, p.z);
        for (size_t j = 0; j < i; ++j)
            if (std::fabs(layout.pickups[j].z - p.z) < PICKUP_APART)
                problems << "the " << PickupName(p) << " is less than " << PICKUP_APART << " from the "
                         << PickupName(layout.pickups[j]) << "\n";
    }
    for (const RopeAt& r : layout.ropes) {
        if (std::fabs(r.x) > STEER_LIMIT)
            problems << "the rope at z " << Show(r.z) << " hangs where the runner cannot go\n";
        if (r.z < firstAllowed || r.z > lastAllowed)
            problems << "the rope at z " << Show(r.z) << " hangs off the way\n";
        const bool monkeyBefore = std::any_of(layout.pickups.begin(), layout.pickups.end(),
                                              [&r](const Pickup& p) { return p.kind == PowerKind::Monkey && p.z < r.z; });
        if (!monkeyBefore)
            problems << "the rope at z " << Show(r.z) << " has no monkey before it\n";
    }
    // Sheep flee down the track in front of the runner once it comes near: in front of a hurdle they would hide
    // it from a wolf's look-ahead, so they graze past the last one.
    for (const SheepAt& sh : layout.sheep) {
        const std::string name = "the sheep at z " + Show(sh.z);
        if (std::fabs(sh.x) > STEER_LIMIT)
            problems << name << " grazes where the runner cannot go\n";
        if (sh.z < firstAllowed || sh.z > lastAllowed)
            problems << name << " grazes off the way\n";
        if (OverHole(layout, sh.x - 0.35f, sh.x + 0.35f, sh.z - 0.45f, sh.z + 0.45f))
            problems << name << " stands over a hole\n";
        for (const Obstacle& o : layout.obstacles)
            if (KindOf(o.prefab) && AcrossTheWay(ObstacleBox(o)) && o.z > sh.z - Quorvel::Sheep::RUN_AWAY_DIST)
                problems << name << " would flee in front of the " << o.prefab << " at z " << Show(o.z)
                         << " and hide it from a wolf's look-ahead\n";
    }
    for (const Decoy& d : layout.decoys) {
        pickupPlacement("decoy at z " + Show(d.z), d.x, d.z);
        for (const Pickup& p : layout.pickups)
            if (std::hypot(p.x - d.x, p.z - d.z) < 2.0f * Game().pickupRadius + 0.4f)
                problems << "the decoy at z " << Show(d.z) << " touches the " << PickupName(p) << "\n";
    }
    if (!problems.str().empty())
        return problems.str(); // the rest builds on things being where they may be

    // Nothing stands in anything else, and the movers sweep past what stands without touching it.
    const std::vector<Thing> things = StandingThings(layout);
    std::vector<Thing> everything = things;
    for (const Thing& frame : FrameThings(layout))
        everything.push_back(frame);
    for (size_t i = 0; i < everything.size(); ++i)
        for (size_t j = i + 1; j < everything.size(); ++j)
            if (Overlap(everything[i].box, everything[j].box))
                problems << "the " << everything[i].name << " and the " << everything[j].name
                         << " stand in each other\n";
    for (size_t i = 0; i < layout.movers.size(); ++i) {
        const Mover& m = layout.movers[i];
        const std::string name = MoverName(m);
        if (m.duration <= 0.0f)
            problems << "the " << name << " has no duration\n";
        // Crushers and bars stand on the track; paddles and hammers hang over it and may swing out past its edge.
        const Box placed = MoverBox(m, 0.0f);
        const bool standing = m.kind == Motion::Crusher || m.kind == Motion::SlidingBar;
        const float half = standing ? ProjectedRadius(placed, {1, 0, 0}) : 0.0f;
        const float x = standing ? placed.center.x : m.x;
        placement("the " + name, x - half, x + half, MinZ(placed), MaxZ(placed));
        if ((m.kind == Motion::Crusher && std::fabs(m.x) < CRUSHER_OFF_MIDDLE) ||
            (m.kind == Motion::SwingingHammer && std::fabs(m.x) < HAMMER_OFF_MIDDLE))
            problems << "the " << name << " reaches " << CAMERA_HEIGHT
                     << " up too near the middle: the camera would pass through it\n";
        if (m.kind == Motion::SlidingBar) {
            const float far = std::fabs(m.reach) + 0.6f;
            if (m.x - far < -TRACK_HALF_WIDTH - 0.15f || m.x + far > TRACK_HALF_WIDTH + 0.15f)
                problems << "the " << name << " slides off the track\n";
            if (OverHole(layout, m.x - far, m.x + far, m.z - 0.2f, m.z + 0.2f))
                problems << "the " << name << " slides over a hole\n";
        }
        const float period = Period(m);
        for (float t = 0.0f; t < period + 1.0f; t += 0.05f) {
            const Box box = MoverBox(m, t);
            bool hit = false;
            for (const Thing& thing : everything)
                if (Overlap(box, thing.box)) {
                    problems << "the " << name << " runs into the " << thing.name << "\n";
                    hit = true;
                    break;
                }
            if (hit)
                break;
        }
        for (size_t j = i + 1; j < layout.movers.size(); ++j) {
            for (float t = 0.0f; t < PHASE_SPAN; t += 0.05f)
                if (Overlap(MoverBox(m, t), MoverBox(layout.movers[j], t))) {
                    problems << "the " << name << " runs into the " << MoverName(layout.movers[j]) << "\n";
                    break;
                }
        }
    }

    // Pickups stand in nothing, and nothing stands just before or after a power pickup: there the runner
    // may already have its power's size and speed, which the normal grid does not know.
    std::vector<std::pair<std::string, V3>> spheres;
    for (const Pickup& p : layout.pickups)
        spheres.emplace_back(PickupName(p), PickupCentre(p.x, p.z));
    for (const Decoy& d : layout.decoys)
        spheres.emplace_back("decoy at z " + Show(d.z), PickupCentre(d.x, d.z));
    for (const auto& [name, centre] : spheres) {
        for (const Thing& thing : everything)
            if (SphereTouches(centre, Game().pickupRadius, thing.box))
                problems << "the " << name << " stands in the " << thing.name << "\n";
        for (const Mover& m : layout.movers)
            for (float t = 0.0f; t < Period(m) + 1.0f; t += 0.05f)
                if (SphereTouches(centre, Game().pickupRadius, MoverBox(m, t))) {
                    problems << "the " << MoverName(m) << " runs into the " << name << "\n";
                    break;
                }
    }
    for (const Pickup& p : layout.pickups)
        for (const Thing& thing : things)
            if (MaxZ(thing.box) > p.z - PICKUP_CLEAR_BEFORE && MinZ(thing.box) < p.z + PICKUP_CLEAR_AFTER)
                problems << "the " << thing.name << " stands too near the " << PickupName(p)
                         << ": keep " << PICKUP_CLEAR_BEFORE << " in front of it and " << PICKUP_CLEAR_AFTER
                         << " behind it clear\n";

    // Diamonds: on the track, in nothing, over ground, apart, and where a lane can collect them.
    const Grid grid = BuildGrid(layout);
    const std::vector<V3> diamonds = DiamondPositions(layout);
    for (size_t i = 0; i < diamonds.size(); ++i) {
        const V3 d = diamonds[i];
        const std::string name = "the diamond at x " + Show(d.x) + ", z " + Show(d.z);
        if (std::fabs(d.x) > STEER_LIMIT + 0.3f || d.z < 4.0f || d.z > layout.finishZ - 2.0f) {
            problems << name << " lies off the way\n";
            continue;
        }
        const Box gem = DiamondBox(d.x, d.z);
        for (const Thing& thing : things)
            if (Overlap(gem, thing.box))
                problems << name << " lies in the " << thing.name << "\n";
        for (const Mover& m : layout.movers)
            if (Overlap(gem, MoverBox(m, 0.0f)))
                problems << name << " lies in the " << MoverName(m) << "\n";
        for (const auto& [what, centre] : spheres)
            if (SphereTouches(centre, Game().pickupRadius + 0.1f, gem))
                problems << name << " lies in the " << what << "\n";
        if (OverHole(layout, d.x - 0.15f, d.x + 0.15f, d.z - 0.15f, d.z + 0.15f))
            problems << name << " floats over a hole\n";
        for (const IceLane& ice : layout.ice)
            if (std::fabs(d.x - ice.x) < IceHalfWidth(ice) && d.z > ice.z0 && d.z < ice.z0 + IceLength(ice))
                problems << name << " lies on the ice from z " << Show(ice.z0)
                         << ": a heavy runner cannot take it\n";
        for (size_t j = i + 1; j < diamonds.size(); ++j)
            if (std::hypot(diamonds[j].x - d.x, diamonds[j].z - d.z) < DIAMOND_MIN_GAP)
                problems << name << " touches the one at x " << Show(diamonds[j].x) << ", z "
                         << Show(diamonds[j].z) << "\n";
        // Some lane near enough must be open, at least now and then where obstacles move.
        const int step = std::clamp(static_cast<int>(std::lround(d.z / STEP)), 0, grid.Steps() - 1);
        bool collectable = false;
        for (int lane = 0; lane < LANES && !collectable; ++lane) {
            if (!(grid.open[static_cast<size_t>(step)] & (1u << lane)) || std::fabs(LaneX(lane) - d.x) > DIAMOND_REACH)
                continue;
            const Box body = RunnerBox(LaneX(lane), Grid::Z(step));
            for (float t = 0.0f; t < PHASE_SPAN && !collectable; t += PHASE_STEP) {
                collectable = true;
                for (int index : grid.movers[static_cast<size_t>(step)])
                    collectable = collectable && !MoverHits(layout.movers[static_cast<size_t>(index)], body, t);
            }
        }
        if (!collectable)
            problems << name << " cannot be collected: no open lane passes it\n";
    }
    // Diamonds high in the air are the dragon's: its flame must sweep through each, whatever lane it flies in.
    for (const V3& d : HighDiamondPositions(layout)) {
        const std::string name = "the high diamond at z " + Show(d.z);
        if (!FlameReaches(layout, d))
            problems << name << " lies where no dragon's flame sweeps\n";
        for (const Thing& thing : things)
            if (SphereTouches(d, Game().diamondRadius, thing.box))
                problems << name << " lies in the " << thing.name << "\n";
    }
    if (!problems.str().empty())
        return problems.str();

    if (!layout.pickups.empty())
        return CheckPowers(layout, grid, notes);

    // A way through what stands, then for every start time a way past what moves as well.
    int stuck = 0;
    if (Reach(layout, grid, 0.0f, false, &stuck) < layout.finishZ) {
        problems << "no way past z " << Show(Grid::Z(stuck))
                 << ": the rows there leave no lane a player can reach\n";
        return problems.str();
    }
    int failures = 0;
    for (float phase = 0.0f; !layout.movers.empty() && phase < PHASE_SPAN; phase += PHASE_STEP) {
        if (Reach(layout, grid, phase, true, &stuck) >= layout.finishZ)
            continue;
        if (++failures <= 3) {
            problems << "a run started " << phase << " s after the map appeared is stuck at z "
                     << Show(Grid::Z(stuck));
            std::string near;
            for (int index : grid.movers[static_cast<size_t>(stuck)])
                near += (near.empty() ? " (" : ", ") + MoverName(layout.movers[static_cast<size_t>(index)]);
            problems << (near.empty() ? "" : near + ")") << "\n";
        }
    }
    if (failures > 3)
        problems << "... and " << failures - 3 << " more start times\n";
    return problems.str();
}

} // namespace MapGen
