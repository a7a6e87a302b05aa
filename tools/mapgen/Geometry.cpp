// Where things are on the track, as boxes, and the overlap tests the checks are made of.

#include "Mapgen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace MapGen {

namespace {

float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// The breakable walls (Prefabs/Breakables): the narrow ones two units wide, the full ones four (past both
// edges of the track), their trigger reaching this far in front of them.
constexpr V3 WALL_HALF{1.0f, 0.9f, 0.25f};
constexpr float FULL_WALL_HALF_WIDTH = 2.0f;
constexpr float WALL_TRIGGER_REACH = 3.0f;

} // namespace

V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Box Aligned(V3 centre, V3 half) { return {centre, {{half.x, 0, 0}, {0, half.y, 0}, {0, 0, half.z}}}; }

/// A direction turned by `roll` degrees about z (x toward y), then by `yaw` about y (z toward x), which is how
/// the engine composes Euler angles (0, yaw, roll).
V3 Turn(V3 v, float yaw, float roll)
{
    const float r = roll * PI / 180.0f;
    const V3 rolled{v.x * std::cos(r) - v.y * std::sin(r), v.x * std::sin(r) + v.y * std::cos(r), v.z};
    const float y = yaw * PI / 180.0f;
    return {rolled.x * std::cos(y) + rolled.z * std::sin(y), rolled.y,
            -rolled.x * std::sin(y) + rolled.z * std::cos(y)};
}

/// A box whose own axes are turned like Turn.
Box Turned(V3 centre, V3 half, float yaw, float roll)
{
    return {centre,
            {Turn({half.x, 0, 0}, yaw, roll), Turn({0, half.y, 0}, yaw, roll), Turn({0, 0, half.z}, yaw, roll)}};
}

float ProjectedRadius(const Box& b, V3 axis)
{
    return std::fabs(Dot(b.a[0], axis)) + std::fabs(Dot(b.a[1], axis)) + std::fabs(Dot(b.a[2], axis));
}

/// Separating axes: the boxes overlap unless one of the fifteen candidate axes parts them.
bool Overlap(const Box& p, const Box& q)
{
    const V3 d = q.c - p.c;
    V3 axes[15];
    int n = 0;
    for (int i = 0; i < 3; ++i) {
        axes[n++] = p.a[i];
        axes[n++] = q.a[i];
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            axes[n++] = Cross(p.a[i], q.a[j]);
    for (const V3& axis : axes) {
        if (Dot(axis, axis) < 1e-12f)
            continue;
        if (std::fabs(Dot(d, axis)) > ProjectedRadius(p, axis) + ProjectedRadius(q, axis))
            return false;
    }
    return true;
}

float MinZ(const Box& b) { return b.c.z - ProjectedRadius(b, {0, 0, 1}); }
float MaxZ(const Box& b) { return b.c.z + ProjectedRadius(b, {0, 0, 1}); }

// ---------------------------------------------------------------------------------------------------------
// Where things are.

namespace {

constexpr Kind KINDS[] = {
    {"Block", {0.45f, 0.5f, 0.45f}},  {"Crate", {0.45f, 0.45f, 0.45f}}, {"Cone", {0.275f, 0.4f, 0.275f}},
    {"Pillar", {0.3f, 1.0f, 0.3f}},   {"Barrier", {0.8f, 0.45f, 0.2f}}, {"Wall", {1.2f, 0.6f, 0.25f}},
};

} // namespace

const Kind* KindOf(const std::string& prefab)
{
    for (const Kind& kind : KINDS)
        if (prefab == kind.prefab)
            return &kind;
    return nullptr;
}

Box ObstacleBox(const Obstacle& o)
{
    const V3 half = KindOf(o.prefab)->half;
    return Aligned({o.x, half.y, o.z}, half);
}

Box WallBox(const BreakWall& w)
{
    return Aligned({w.x, WALL_HALF.y, w.z}, {w.full ? FULL_WALL_HALF_WIDTH : WALL_HALF.x, WALL_HALF.y, WALL_HALF.z});
}
Box WallTrigger(const BreakWall& w)
{
    const float reach = WALL_TRIGGER_REACH;
    return Aligned({w.x, WALL_HALF.y, w.z - reach * 0.5f},
                   {w.full ? FULL_WALL_HALF_WIDTH : WALL_HALF.x, WALL_HALF.y, WALL_HALF.z + reach * 0.5f});
}
const char* WallPrefab(const BreakWall& w)
{
    if (w.full)
        return w.diamonds > 0 ? "Breakables/DiamondWall" : "Breakables/BreakableWall";
    return w.diamonds > 0 ? "Breakables/DiamondWallNarrow" : "Breakables/BreakableWallNarrow";
}

float IceLength(const IceLane& ice) { return ice.shortSheet ? 6.0f : 12.0f; }
// The sheet lies on the track: its top is 0.02 above it, which is where the runner's feet touch it.
Box IceBox(const IceLane& ice)
{
    return Aligned({ice.x, -0.08f, ice.z0 + IceLength(ice) * 0.5f}, {ICE_HALF_WIDTH, 0.1f, IceLength(ice) * 0.5f});
}
const char* IcePrefab(const IceLane& ice) { return ice.shortSheet ? "Breakables/IceLaneShort" : "Breakables/IceLane"; }

const char* MoverPrefab(Motion kind)
{
    switch (kind) {
    case Motion::Crusher: return "Crusher";
    case Motion::SlidingBar: return "SlidingBar";
    case Motion::RotatingPaddle: return "RotatingPaddle";
    case Motion::SwingingHammer: return "SwingingHammer";
    }
    return "";
}

namespace {
float InOutSine(float u) { return (1.0f - std::cos(PI * u)) * 0.5f; }
float OutExpo(float u) { return u >= 1.0f ? 1.0f : 1.0f - std::exp2(-10.0f * u); }
} // namespace

/// Seconds after which a mover repeats its motion.
float Period(const Mover& m)
{
    switch (m.kind) {
    case Motion::Crusher: return m.duration + CRUSHER_REST + CRUSHER_SHAKE + CRUSHER_DOWN + CRUSHER_REST;
    case Motion::SlidingBar: return 4.0f * m.duration;
    case Motion::RotatingPaddle: return m.duration; // the blade looks the same after half a turn
    case Motion::SwingingHammer: return 2.0f * m.duration;
    }
    return 1.0f;
}

/// The mover's collider `t` seconds after its map appeared, as the components move it.
Box MoverBox(const Mover& m, float t)
{
    switch (m.kind) {
    case Motion::Crusher: {
        // Placed lowered: rises, rests, trembles, slams down, rests.
        const float u = std::fmod(t, Period(m));
        const float top = m.duration + CRUSHER_REST;
        float height = 0.0f;
        bool shaking = false;
        if (u < m.duration)
            height = m.reach * u / m.duration;
        else if (u < top + CRUSHER_SHAKE) {
            height = m.reach;
            shaking = u >= top;
        } else if (u < top + CRUSHER_SHAKE + CRUSHER_DOWN)
            height = m.reach * (1.0f - OutExpo((u - top - CRUSHER_SHAKE) / CRUSHER_DOWN));
        const float extra = shaking ? CRUSHER_SHAKE_REACH : 0.0f;
        return Aligned({m.x, height + 0.6f, m.z}, {0.65f + extra, 0.6f + extra, 0.65f + extra});
    }
    case Motion::SlidingBar: {
        // Out to +reach, then from side to side, 4 x duration a round.
        const float d = m.duration;
        float s = 0.0f;
        if (t < d) {
            s = m.reach * InOutSine(t / d);
        } else {
            const float u = std::fmod(t - d, 4.0f * d);
            s = u < 2.0f * d ? m.reach - 2.0f * m.reach * InOutSine(u / (2.0f * d))
                             : -m.reach + 2.0f * m.reach * InOutSine((u - 2.0f * d) / (2.0f * d));
        }
        return Aligned({m.x + (m.reversed ? -s : s), 0.5f, m.z}, {0.6f, 0.5f, 0.2f});
    }
    case Motion::RotatingPaddle: {
        const float angle = m.angle + 180.0f * std::fmod(t, m.duration) / m.duration;
        return Turned({m.x, PADDLE_HUB_HEIGHT, m.z}, {1.2f, 0.15f, 0.15f}, m.yaw, angle);
    }
    case Motion::SwingingHammer: {
        const float u = std::fmod(t, 2.0f * m.duration) / m.duration;
        const float angle = m.angle + m.reach * InOutSine(u <= 1.0f ? u : 2.0f - u);
        const V3 pivot{m.x, HAMMER_PIVOT_HEIGHT, m.z};
        return Turned(pivot + Turn({0, -HAMMER_ARM, 0}, m.yaw, angle), {0.6f, 0.35f, 0.35f}, m.yaw, angle);
    }
    }
    return Aligned({m.x, 0, m.z}, {0, 0, 0});
}

/// The runner's body with the room it is owed, at one step of the search (which stands for STEP of running).
Box RunnerBox(float x, float z)
{
    return Aligned({x, RUNNER_HEIGHT * 0.5f, z}, {RUNNER_HALF_WIDTH + MARGIN_X, RUNNER_HEIGHT * 0.5f + MARGIN_Y,
                                                  RUNNER_HALF_DEPTH + STEP * 0.5f + MARGIN_Z});
}

Box DiamondBox(float x, float z)
{
    return Aligned({x, DIAMOND_HEIGHT, z}, {DIAMOND_RADIUS * 0.7f, DIAMOND_RADIUS * 0.7f, DIAMOND_RADIUS * 0.7f});
}

std::vector<V3> DiamondPositions(const Layout& layout)
{
    std::vector<V3> out;
    for (const Gems& g : layout.diamonds) {
        for (int i = 0; i < g.count; ++i) {
            const float u = g.count == 1 ? 0.0f : static_cast<float>(i) / static_cast<float>(g.count - 1);
            const float x = g.x0 + (g.x1 - g.x0) * u + g.bulge * std::sin(PI * u);
            out.push_back({x, 0.0f, g.z0 + (g.z1 - g.z0) * u});
        }
    }
    return out;
}

std::vector<Thing> StandingThings(const Layout& layout)
{
    std::vector<Thing> out;
    for (const Obstacle& o : layout.obstacles)
        if (KindOf(o.prefab))
            out.push_back({std::string(o.prefab) + " at z " + std::to_string(static_cast<int>(o.z)), ObstacleBox(o)});
    for (const BreakWall& w : layout.walls)
        out.push_back({std::string(w.full ? "full " : "") + (w.diamonds > 0 ? "diamond wall" : "breakable wall") +
                           " at z " +
                           std::to_string(static_cast<int>(w.z)),
                       WallBox(w)});
    for (const IceLane& ice : layout.ice)
        out.push_back({"ice from z " + std::to_string(static_cast<int>(ice.z0)), IceBox(ice)});
    return out;
}

/// The posts a hammer swinging across the track hangs from, where they stand on the track (the gantry of one
/// swinging along it stands in the sea and hangs high above everything).
std::vector<Thing> FrameThings(const Layout& layout)
{
    std::vector<Thing> out;
    for (const Mover& m : layout.movers)
        if (m.kind == Motion::SwingingHammer && m.yaw == 0.0f)
            for (float side : {-BRACKET_POST_Z, BRACKET_POST_Z})
                out.push_back({"frame of the hammer at z " + std::to_string(static_cast<int>(m.z)),
                               Aligned({m.x, HAMMER_PIVOT_HEIGHT * 0.5f, m.z + side},
                                       {0.11f, HAMMER_PIVOT_HEIGHT * 0.5f, 0.11f})});
    return out;
}

std::string MoverName(const Mover& m)
{
    return std::string(MoverPrefab(m.kind)) + " at z " + std::to_string(static_cast<int>(m.z));
}

bool OverHole(const Layout& layout, float x0, float x1, float z0, float z1)
{
    for (const Hole& h : layout.holes)
        if (x1 > h.x0 && x0 < h.x1 && z1 > h.z0 && z0 < h.z1)
            return true;
    return false;
}

bool SphereTouches(V3 centre, float radius, const Box& b)
{
    // Distance from the centre to the box, along the box's own axes.
    const V3 d = centre - b.c;
    float squared = 0.0f;
    for (const V3& axis : b.a) {
        const float half = std::sqrt(Dot(axis, axis));
        if (half < 1e-6f)
            continue;
        const float along = std::fabs(Dot(d, axis) / half);
        if (along > half)
            squared += (along - half) * (along - half);
    }
    return squared < radius * radius;
}

V3 PickupCentre(float x, float z) { return {x, PICKUP_HEIGHT, z}; }

float LaneX(int lane) { return -STEER_LIMIT + static_cast<float>(lane) * LANE_STEP; }

std::string Show(float z)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(z));
    return text;
}

} // namespace MapGen
