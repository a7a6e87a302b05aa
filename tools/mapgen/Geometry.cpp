// Where things are on the track, as boxes, and the overlap tests the checks are made of.

#include "Mapgen.h"

#include "game/obstacles/ObstacleFall.h"
#include "game/obstacles/ObstacleRotate.h"

#include "engine/physics/Geometry.h"
#include "engine/tween/Easing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace MapGen {

Box Aligned(V3 centre, V3 half) { return Box::Box(centre, Engine::Math::Identity(), half); }

/// A box turned by `rotation` about its centre.
Box Turned(V3 centre, V3 half, const Engine::Quaternion& rotation) { return Box::Box(centre, rotation, half); }

/// How far the box reaches from its centre along a unit axis.
float ProjectedRadius(const Box& b, V3 axis)
{
    return std::fabs(glm::dot(b.axes[0], axis)) * b.halfExtents.x + std::fabs(glm::dot(b.axes[1], axis)) * b.halfExtents.y +
           std::fabs(glm::dot(b.axes[2], axis)) * b.halfExtents.z;
}

/// As the physics finds colliders touching: separating axes, touching counts.
bool Overlap(const Box& p, const Box& q) { return Engine::Geometry::Overlaps(p, q); }

bool SphereTouches(V3 centre, float radius, const Box& b) { return Engine::Geometry::OverlapsSphere(b, centre, radius); }

float MinZ(const Box& b)
{
    V3 min, max;
    b.ComputeAabb(min, max);
    return min.z;
}
float MaxZ(const Box& b)
{
    V3 min, max;
    b.ComputeAabb(min, max);
    return max.z;
}

// ---------------------------------------------------------------------------------------------------------
// Where things are.

const Kind* KindOf(const std::string& prefab)
{
    for (const Kind& kind : Game().kinds)
        if (prefab == kind.prefab)
            return &kind;
    return nullptr;
}

namespace {

/// A prefab's collider where the prefab's root is put at `at`, unturned.
Box Placed(const LocalBox& box, V3 at) { return Aligned(at + box.centre, box.half); }

} // namespace

Box ObstacleBox(const Obstacle& o)
{
    const Kind* kind = KindOf(o.prefab);
    return Aligned({o.x + kind->centre.x, kind->centre.y, o.z + kind->centre.z}, kind->half);
}

Box WallBox(const BreakWall& w) { return Placed(Game().wall[w.full ? 1 : 0], {w.x, 0.0f, w.z}); }
Box WallTrigger(const BreakWall& w) { return Placed(Game().wallTrigger[w.full ? 1 : 0], {w.x, 0.0f, w.z}); }
const char* WallPrefab(const BreakWall& w)
{
    if (w.full)
        return w.diamonds > 0 ? "Breakables/DiamondWall" : "Breakables/BreakableWall";
    return w.diamonds > 0 ? "Breakables/DiamondWallNarrow" : "Breakables/BreakableWallNarrow";
}

namespace {
const LocalBox& IceSheet(const IceLane& ice) { return Game().ice[ice.full ? 2 : ice.shortSheet ? 1 : 0]; }
} // namespace

float IceLength(const IceLane& ice) { return IceSheet(ice).half.z * 2.0f; }
float IceHalfWidth(const IceLane& ice) { return IceSheet(ice).half.x; }
// The sheet lies on the track (its top a hair above it, which is where the runner's feet touch it); the
// prefab's root is its middle along z.
Box IceBox(const IceLane& ice) { return Placed(IceSheet(ice), {ice.x, 0.0f, ice.z0 + IceLength(ice) * 0.5f}); }
const char* IcePrefab(const IceLane& ice)
{
    return ice.full ? "Breakables/Ice" : ice.shortSheet ? "Breakables/IceLaneShort" : "Breakables/IceLane";
}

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
// The ease ObstacleMove and ObstacleSwing have and the prefabs keep.
float InOutSine(float u) { return Engine::Easing::Evaluate(Engine::Ease::InOutSine, u); }
} // namespace

/// Seconds after which a mover repeats its motion.
float Period(const Mover& m)
{
    switch (m.kind) {
    case Motion::Crusher:
        return m.duration + Quorvel::ObstacleFall::REST_TIME + CRUSHER_SHAKE + CRUSHER_DOWN +
               Quorvel::ObstacleFall::REST_TIME;
    case Motion::SlidingBar: return 4.0f * m.duration;
    case Motion::RotatingPaddle: return m.duration; // the blade looks the same after half a turn
    case Motion::SwingingHammer: return 2.0f * m.duration;
    }
    return 1.0f;
}

/// The mover's collider `t` seconds after its map appeared, as the components move it.
Box MoverBox(const Mover& m, float t)
{
    const GameFacts& game = Game();
    switch (m.kind) {
    case Motion::Crusher: {
        // Placed lowered: rises, rests, trembles, slams down, rests.
        constexpr float REST = Quorvel::ObstacleFall::REST_TIME;
        const float u = std::fmod(t, Period(m));
        const float top = m.duration + REST;
        float height = 0.0f;
        bool shaking = false;
        if (u < m.duration)
            height = m.reach * u / m.duration;
        else if (u < top + CRUSHER_SHAKE) {
            height = m.reach;
            shaking = u >= top;
        } else if (u < top + CRUSHER_SHAKE + CRUSHER_DOWN)
            height = m.reach *
                     (1.0f - Engine::Easing::Evaluate(Engine::Ease::OutExpo, (u - top - CRUSHER_SHAKE) / CRUSHER_DOWN));
        // The tremble moves it by up to its strength each way: the box grown by that much covers it.
        const float extra = shaking ? Quorvel::ObstacleFall::SHAKE_STRENGTH : 0.0f;
        return Aligned({m.x + game.crusher.centre.x, height + game.crusher.centre.y, m.z + game.crusher.centre.z},
                       game.crusher.half + V3(extra));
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
        return Placed(game.bar, {m.x + (m.reversed ? -s : s), 0.0f, m.z});
    }
    case Motion::RotatingPaddle: {
        // ObstacleRotate turns the placed rotation by a half turn about the own z, over and over.
        const float turned = Quorvel::ObstacleRotate::HALF_TURN * std::fmod(t, m.duration) / m.duration;
        const Engine::Quaternion rotation =
            Engine::Math::Euler(0.0f, m.yaw, m.angle) * Engine::Math::Euler(0.0f, 0.0f, turned);
        const V3 hub{m.x, game.paddleHubHeight, m.z};
        return Turned(hub + rotation * game.paddleBlade.centre, game.paddleBlade.half, rotation);
    }
    case Motion::SwingingHammer: {
        // ObstacleSwing turns the placed rotation about the own z to the swing's end and back.
        const float u = std::fmod(t, 2.0f * m.duration) / m.duration;
        const float swung = m.reach * InOutSine(u <= 1.0f ? u : 2.0f - u);
        const Engine::Quaternion rotation =
            Engine::Math::Euler(0.0f, m.yaw, m.angle) * Engine::Math::Euler(0.0f, 0.0f, swung);
        const V3 pivot{m.x, game.hammerPivotHeight, m.z};
        return Turned(pivot + rotation * game.hammerHead.centre, game.hammerHead.half, rotation);
    }
    }
    return Aligned({m.x, 0, m.z}, {0, 0, 0});
}

/// The runner's body with the room it is owed, at one step of the search (which stands for STEP of running).
Box RunnerBox(float x, float z)
{
    const GameFacts& game = Game();
    return Aligned({x, game.runnerHeight * 0.5f, z},
                   {game.runnerHalfWidth + MARGIN_X, game.runnerHeight * 0.5f + MARGIN_Y,
                    game.runnerHalfDepth + STEP * 0.5f + MARGIN_Z});
}

/// The gem itself, a box inside the diamond's trigger sphere: what must not stand in anything.
Box DiamondBox(float x, float z)
{
    return Aligned({x, Game().diamondHeight, z}, V3(Game().diamondRadius * 0.7f));
}

Box RopeBox(const RopeAt& rope)
{
    return Aligned(V3(rope.x, 0.0f, rope.z) + Game().rope.centre, Game().rope.half);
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

std::vector<V3> HighDiamondPositions(const Layout& layout)
{
    std::vector<V3> out;
    for (const HighGems& g : layout.highDiamonds)
        for (int i = 0; i < g.count; ++i) {
            const float u = g.count == 1 ? 0.0f : static_cast<float>(i) / static_cast<float>(g.count - 1);
            out.push_back({0.0f, g.height, g.z0 + (g.z1 - g.z0) * u});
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
            for (float side : {-1.0f, 1.0f}) {
                const LocalBox& post = Game().bracketPost;
                out.push_back({"frame of the hammer at z " + std::to_string(static_cast<int>(m.z)),
                               Aligned({m.x + post.centre.x, post.centre.y, m.z + side * post.centre.z}, post.half)});
            }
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
    // Water holds nothing up either.
    for (const Water& w : layout.water)
        if (x1 > -TRACK_HALF_WIDTH && x0 < TRACK_HALF_WIDTH && z1 > w.z0 && z0 < w.z1)
            return true;
    return false;
}

V3 PickupCentre(float x, float z) { return {x, Game().pickupHeight, z}; }

float LaneX(int lane) { return -STEER_LIMIT + static_cast<float>(lane) * LANE_STEP; }

std::string Show(float z)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(z));
    return text;
}

} // namespace MapGen
