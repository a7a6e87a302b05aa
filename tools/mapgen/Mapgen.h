// The map generator's shared parts: the track and the runner as the game has them (Game.cpp reads them from its
// content), what a layout is made of, and the steps the tool is built from (geometry, the powers' motion, the
// proof, the output).

#pragma once

#include "game/player/Player.h"

#include "engine/base/AnimationCurve.h"
#include "engine/base/Math.h"
#include "engine/physics/WorldShape.h"

#include <cstdint>
#include <string>
#include <vector>

namespace MapGen {

using V3 = Engine::Vector3;
/// A placed box: centre, unit axes and half sizes, as the engine's physics keeps a collider.
using Box = Engine::WorldShape;

// ---------------------------------------------------------------------------------------------------------
// The game as it is: what its content says (read once through the engine's templates, see Game.cpp).

/// A standing obstacle's collider, as its prefab has it: centre above the spot it is placed on, half size.
struct Kind {
    std::string prefab; // under Prefabs/Obstacles/
    V3 centre;
    V3 half;
};

/// A collider of a prefab in the prefab's own space (its root's pose left out: the map places the root).
struct LocalBox {
    V3 centre;
    V3 half;
};

/// The tuned values of one power, from the power components on the runners' template.
struct PowerTuning {
    float speedFactor; // speed = runner speed x this on use
    float duration;    // seconds until the scheduled clear
    float scale;       // the body's size while it lasts
    float height;      // the body's height while it lasts, as a part of its own (the snake halves it)
};

struct GameFacts {
    // The runner (Skins/Skin0): its speed and its trigger body, which stands on the track.
    float runnerSpeed;
    float runnerHalfWidth;
    float runnerHeight;
    float runnerHalfDepth;
    std::vector<Kind> kinds;
    // The moving obstacles' colliders; the paddle's hub and the hammer's pivot are where their prefabs hang.
    LocalBox crusher;
    LocalBox bar;
    LocalBox paddleBlade;
    LocalBox hammerHead;
    float paddleHubHeight;
    float hammerPivotHeight;
    LocalBox bracketPost; // Track/HammerBracket's back post; the front one mirrors it
    // Breakable walls (obstacle box and trigger, narrow and full) and ice sheets (long and short lanes, and
    // the sheet across the whole track).
    LocalBox wall[2], wallTrigger[2];
    LocalBox ice[3];
    // Trigger spheres: the diamond's and a power pickup's (a decoy's is the same).
    float diamondHeight, diamondRadius;
    float pickupHeight, pickupRadius;
    // The powers, in the order of PowerKind.
    PowerTuning powers[24];
    Engine::AnimationCurve rhinoCurve;       // the rhino's ramp of speed over its use
    Engine::AnimationCurve ramRise, ramFall; // the ram's hop, height fraction over time fraction
    int ramHops;
    float ramAcceleration;
    // The bear's walk clip: its loop and its push-off and heavy-step events, in clip time.
    float bearClip, bearAccelerate, bearSlowDown;
    // The rope's trigger, in its own space: the monkey's look-ahead meets it.
    LocalBox rope;
    // The wolf's leap clip: the runner's height over the clip, and how long it lasts.
    Engine::AnimationCurve wolfLeap;
    float wolfLeapClip;
};
/// Loaded on first use; the tool stops with a message when the content does not say what it needs.
const GameFacts& Game();

constexpr float PI = Engine::Math::PI;

// The track, as the maps build it, and the runner's steering limit, as the player has it.
constexpr float TRACK_HALF_WIDTH = 1.8f;  // the track spans x from -1.8 to 1.8
constexpr float STEER_LIMIT = Quorvel::Player::MAX_X; // the runner's centre stays within this of the middle
constexpr float TILE = 3.0f;              // track pieces are this long; holes start and end on piece borders
constexpr float TRACK_START = -12.0f;     // behind the camera at the start
constexpr float AFTER_FINISH = 24.0f;     // track beyond the finish line
constexpr float MIN_SECONDS_AHEAD = 2.0f; // nothing stands closer to the start than this much running
constexpr float MIN_RUN_SECONDS = 25.0f;
constexpr float MAX_RUN_SECONDS = 40.0f;
constexpr float SEA_PATCH = 80.0f;

// The way through is searched on a grid of lanes across and steps along, for a player who steers at most
// SIDE_SPEED sideways: one lane per step at the running speed.
constexpr float LANE_STEP = 0.125f;
constexpr float STEP = 0.25f;
constexpr float SIDE_SPEED = 3.0f;
constexpr int LANES = static_cast<int>(2.0f * STEER_LIMIT / LANE_STEP + 0.5f) + 1;
static_assert(LANES <= 32, "the lanes of a step fit in one mask");
/// Lanes the runner may move across in one step at the running speed.
int SideReach();
// Room kept around the runner's body: a passing that needs less is not fair.
constexpr float MARGIN_X = 0.14f;
constexpr float MARGIN_Y = 0.1f;
constexpr float MARGIN_Z = 0.1f;
constexpr float TIME_SLACK = 0.08f;  // a moving obstacle keeps clear of a lane this long before and after
constexpr float HOLE_MARGIN = 0.15f; // the ground under the runner's centre holds it; holes' edges kept this far
constexpr float OVERHANG = 0.1f;     // how far a thing standing beside a hole may reach over it
// Start times tried, in seconds after the map appeared.
constexpr float PHASE_STEP = 0.05f;
constexpr float PHASE_SPAN = 30.0f;

// Diamonds: how near a lane must pass to collect one, and how far apart they lie.
constexpr float DIAMOND_REACH = 0.55f;
constexpr float DIAMOND_MIN_GAP = 0.8f;

// The crusher's timing the maps write into each one (its rests are the component's own).
constexpr float CRUSHER_SHAKE = 1.0f;
constexpr float CRUSHER_DOWN = 0.5f;
// The camera follows the runner down the middle of the track at this height (it does not follow it sideways):
// what reaches up there must keep this far from the middle or the camera passes through it. A crusher's shaft
// reaches it at rest, risen its body too; a hammer swinging along the track has its pivot there.
constexpr float CAMERA_HEIGHT = 4.2f;
constexpr float CRUSHER_OFF_MIDDLE = 0.95f;
constexpr float HAMMER_OFF_MIDDLE = 0.6f;

// Power pickups: the lanes that surely take or surely miss one (see PickupLanes).
constexpr float TAKE_REACH = 0.7f;  // a lane this near the pickup at its step takes it, steering or not
constexpr float MISS_REACH = 0.9f;  // a lane at least this far at every step around it misses it
// The character drops an unforced power change this soon after the last accepted one (its own delay is
// private to it).
constexpr float POWER_REFUSAL = 0.5f;
constexpr float FRAME = 1.0f / 60.0f;
// The search steps by this much time while a power drives the runner: one lane of steering.
constexpr float TICK = LANE_STEP / SIDE_SPEED;

// ---------------------------------------------------------------------------------------------------------
// What a layout is made of.

struct Obstacle {
    const char* prefab; // under Prefabs/Obstacles/
    float x;
    float z;
};

/// A missing part of the track: from x0 to x1 across, from z0 to z1 along.
struct Hole {
    float x0, x1, z0, z1;
};

enum class Motion { Crusher, SlidingBar, RotatingPaddle, SwingingHammer };

/// An obstacle that moves by itself from the moment its map appears.
struct Mover {
    Motion kind;
    float x, z;
    float duration; // seconds: to rise (crusher), per unit of travel (bar), per half turn, per swing
    float reach;    // units the crusher rises, half the bar's travel, degrees the hammer swings
    float angle;    // degrees about its own z the paddle's blade or the hammer's arm starts at
    float yaw;      // degrees about y: 90 turns a paddle or a hammer to swing along the track
    bool reversed;  // the bar first slides toward -x
};

inline Mover Crusher(float x, float z, float rise = 2.0f) { return {Motion::Crusher, x, z, rise, 3.0f, 0, 0, false}; }
/// A bar sliding from side to side about x, `halfTravel` each way; `reversed` starts toward -x.
inline Mover Bar(float x, float z, float halfTravel, float duration = 1.0f, bool reversed = false)
{
    return {Motion::SlidingBar, x, z, duration, halfTravel, 0, 0, reversed};
}
inline Mover Paddle(float x, float z, float startAngle = 0.0f, float halfTurn = 1.5f)
{
    return {Motion::RotatingPaddle, x, z, halfTurn, 0, startAngle, 0, false};
}
/// A hammer hanging over x that swings across the track from `from` to `to` degrees (0 hangs straight down,
/// positive puts the head toward +x) and back.
inline Mover HammerAcross(float x, float z, float from, float to, float swing = 1.2f)
{
    return {Motion::SwingingHammer, x, z, swing, to - from, from, 0, false};
}
/// A hammer over x swinging along the track, 45 degrees to either side: it keeps to its own lane.
inline Mover HammerAlong(float x, float z, float swing = 1.2f)
{
    return {Motion::SwingingHammer, x, z, swing, 90.0f, -45.0f, 90.0f, false};
}

/// A breakable wall two units wide; with diamonds > 0 a diamond wall that pays them to a breaker. A full one
/// spans the whole track (x is then 0): only a breaker gets past it.
struct BreakWall {
    float x, z;
    int diamonds;
    bool full = false;
};

inline BreakWall FullWall(float z, int diamonds = 0) { return {0.0f, z, diamonds, true}; }

/// An ice lane two units wide lying on the track from z0, twelve units long (or six); a full sheet spans the
/// whole track (x is then 0), twelve long: only a light runner gets across it.
struct IceLane {
    float x, z0;
    bool shortSheet;
    bool full = false;
};

inline IceLane FullIce(float z0) { return {0.0f, z0, false, true}; }

/// Water from z0 to z1 across the whole track, where the track gives way: only a swimmer gets across. Its ends
/// lie on piece borders, like a hole's.
struct Water {
    float z0, z1;
};

/// Diamonds from (x0, z0) to (x1, z1), evenly spaced; `bulge` bows the line sideways by that much mid-way.
struct Gems {
    float x0, z0, x1, z1;
    int count;
    float bulge;
};

inline Gems Line(float x, float z0, float z1, int count) { return {x, z0, x, z1, count, 0.0f}; }
inline Gems Slant(float x0, float z0, float x1, float z1, int count) { return {x0, z0, x1, z1, count, 0.0f}; }
inline Gems Arc(float x0, float z0, float x1, float z1, int count, float bulge)
{
    return {x0, z0, x1, z1, count, bulge};
}
inline Gems Single(float x, float z) { return {x, z, x, z, 1, 0.0f}; }

/// Diamonds high over the middle of the track, from z0 to z1 at `height`: out of a runner's reach, where the
/// dragon's flame sweeps while it hovers.
struct HighGems {
    float z0, z1;
    int count;
    float height;
};

/// The animals a pickup gives, as the game names them.
enum class PowerKind {
    Taurus, TaurusGold, Rhino, Bear, BearGold, Ram,
    Eagle, EagleGold, Beetle, BeetleGold, Dragon, Bats, BatsGold,
    Leopard, LeopardGold, Snake,
    Shark, SharkGold, Squid, Penguin,
    Wolf, WolfGold, Monkey, Kangaroo,
};

/// A power pickup: running into it turns the runner into its animal.
struct Pickup {
    PowerKind kind;
    float x, z;
};

/// A rope hanging over the track, for a monkey to swing on.
struct RopeAt {
    float x, z;
};

/// A sheep grazing on the track: it flees down the track when the runner comes near, and a gold wolf catches it.
struct SheepAt {
    float x, z;
};

/// A decoy that looks like a pickup and gives nothing.
struct Decoy {
    float x, z;
};

struct Layout {
    const char* name;
    float finishZ;
    uint32_t scenerySeed;
    std::vector<Obstacle> obstacles;
    std::vector<Hole> holes;
    std::vector<Mover> movers;
    std::vector<BreakWall> walls;
    std::vector<IceLane> ice;
    std::vector<Water> water;
    std::vector<Gems> diamonds;
    std::vector<HighGems> highDiamonds;
    std::vector<Pickup> pickups; // the first is the map's own power
    std::vector<Decoy> decoys;
    std::vector<RopeAt> ropes;
    std::vector<SheepAt> sheep;
    /// A bonus map, chosen on the home screen instead of a level: written to Maps/BonusMaps/, no chest.
    bool bonusMap = false;
    /// A map that introduces an animal the way does not need (its speed or size never opens a way): proven with
    /// every pickup taken and with every one kept out of.
    bool introduction = false;
    /// Level bonuses the home screen must not offer before this map, by the game's names.
    std::vector<const char*> excludedBonus;
};

/// The resource path a layout is written to: "Maps/Map3", "Maps/BonusMaps/Ram".
std::string MapPath(const Layout& layout);
/// Every map that introduces a power ends at a chest, this far past the finish line: from the first power
/// level on, a chest always has a power level behind it to count its gauge from.
constexpr float CHEST_AFTER_FINISH = 5.0f;
bool HasChest(const Layout& layout);

// ---------------------------------------------------------------------------------------------------------
// Geometry.

Box Aligned(V3 centre, V3 half);
Box Turned(V3 centre, V3 half, const Engine::Quaternion& rotation);
float ProjectedRadius(const Box& b, V3 axis);
bool Overlap(const Box& p, const Box& q);
/// The sphere touches the box (its distance to the box is below the radius).
bool SphereTouches(V3 centre, float radius, const Box& b);
float MinZ(const Box& b);
float MaxZ(const Box& b);

const Kind* KindOf(const std::string& prefab);
Box ObstacleBox(const Obstacle& o);
Box WallBox(const BreakWall& w);
/// The wall's trigger: it reaches 3 units in front of the wall, where a breaker smashes it.
Box WallTrigger(const BreakWall& w);
const char* WallPrefab(const BreakWall& w);
float IceHalfWidth(const IceLane& ice);
float IceLength(const IceLane& ice);
Box IceBox(const IceLane& ice);
const char* IcePrefab(const IceLane& ice);
const char* MoverPrefab(Motion kind);
float Period(const Mover& m);
Box MoverBox(const Mover& m, float t);
Box RunnerBox(float x, float z);
Box DiamondBox(float x, float z);
Box RopeBox(const RopeAt& rope);
std::vector<V3> DiamondPositions(const Layout& layout);
std::vector<V3> HighDiamondPositions(const Layout& layout);
V3 PickupCentre(float x, float z);

/// Something the runner must keep out of, for the messages.
struct Thing {
    std::string name;
    Box box;
};
std::vector<Thing> StandingThings(const Layout& layout);
std::vector<Thing> FrameThings(const Layout& layout);
std::string MoverName(const Mover& m);
bool OverHole(const Layout& layout, float x0, float x1, float z0, float z1);
std::string Show(float z);

float LaneX(int lane);
constexpr uint32_t ALL_LANES = (1u << LANES) - 1u;

// ---------------------------------------------------------------------------------------------------------
// The powers.

/// A pickup's power as the runner's components carry it out.
struct PowerProfile {
    PowerKind kind;
    const char* name;  // as the game names the kind
    float speedFactor; // as tuned on the runners (GameFacts::powers)
    float duration;
    float scale;
    float height; // of the body, as a part of its own
    bool breaker;
    bool invincible;
    bool flies; // leaps and stays up: no ground needed while flying (or too high for the ground test)
    bool ghost; // touches nothing while in use: obstacles, walls, ice, pickups; no ground needed either
    bool swims; // no fall where there is no ground, water included
    bool light; // ice holds it
};
PowerProfile Profile(PowerKind kind);
/// Whether the kind may carry the runner across a chasm that spans the whole track.
bool CrossesChasms(PowerKind kind);
std::string PickupPrefab(PowerKind kind);
constexpr const char* DECOY_PREFAB = "Pickups/PowerFake";

/// One frame of a power's motion, counted from the contact with the pickup.
struct PowerFrame {
    float t;       // seconds since the contact
    float z;       // distance run since the contact
    float y;       // height of the runner's feet
    float speed;
    float scale;   // the largest the body may be (the tween counted as done from its start)
    float height;  // the body's height as a part of its own: below 1 while the snake is in use
    bool breaker;
    bool invincible;
    bool inUse;    // the power has not been cleared yet
    bool flying = false;   // needs no ground whatever its height (the eagle's and the beetle's glide, the bats)
    bool ghost = false;    // touches nothing
    bool steer = true;     // false during a leap: the jump holds the runner's place across
    bool swimming = false; // needs no ground
    bool light = false;    // ice holds it
    bool grab = false;     // a monkey takes a rope here: it must be in the rope's reach, and is pulled to it
    float ropeX = 0.0f;    // that rope's place across
};

/// The runner's motion from the contact until it is back to normal and its size settled (plus a little), at 60
/// frames a second. `clipOffset` delays the bear's walk clip (its lunges) by that much.
std::vector<PowerFrame> SimulatePower(PowerKind kind, float clipOffset);
/// The clip delays to try for a kind: the bear's lunges start a little after the pickup, the wolf's leap a frame
/// after its sighting; other kinds have none.
std::vector<float> ClipOffsets(PowerKind kind);
/// Whether the kind is a wolf, which leaps by itself what its look-ahead sees: its motion depends on the layout.
bool IsWolf(PowerKind kind);
/// The wolf's motion from a contact with its pickup at `contactZ` on `layout`: it runs at its pace and leaps each
/// obstacle across the whole track that its look-ahead meets while no leap is under way, `clipOffset` after the
/// sighting.
std::vector<PowerFrame> SimulateWolf(const Layout& layout, PowerKind kind, float contactZ, float clipOffset);
/// The monkey's flight from a contact with its pickup at (`contactX`, `contactZ`) on `layout`: its jump, its fall
/// under growing gravity, each rope its look-ahead meets (the pull to it, the swing and the burst after), and the
/// landing or its two seconds without a rope.
std::vector<PowerFrame> SimulateMonkey(const Layout& layout, float contactX, float contactZ);
/// Whether the kind's motion follows the layout (the wolf's leaps, the monkey's ropes).
bool FollowsLayout(PowerKind kind);
/// Rope reach: the monkey's look-ahead meets a rope whose trigger is this near across.
float RopeHalfWidth();
/// Whether an obstacle spans the runner's whole steering range, so that the wolf's look-ahead meets it in every
/// lane at the same moment.
bool AcrossTheWay(const Box& box);
// The wolf's look-ahead, as WolfPower casts it: from this far up and ahead of the runner, this long; every
// physics step.
constexpr float WOLF_LOOK_UP = 0.6f;
constexpr float WOLF_LOOK_AHEAD = 2.0f;
constexpr float PHYSICS_STEP = 0.02f;

// ---------------------------------------------------------------------------------------------------------
// The search grid.

/// The track on the search grid: per step, the lanes that standing things, holes and ice leave open, and the
/// movers to ask about there.
struct Grid {
    std::vector<uint32_t> open;
    std::vector<std::vector<int>> movers;
    int Steps() const { return static_cast<int>(open.size()); }
    static float Z(int step) { return static_cast<float>(step) * STEP; }
};
/// `exact` leaves out the room kept around the runner: the body itself, for showing a way is shut.
Grid BuildGrid(const Layout& layout, bool exact = false);
bool MoverHits(const Mover& m, const Box& body, float t);

// ---------------------------------------------------------------------------------------------------------
// The steps of the tool.

std::vector<Layout> Layouts();
/// The problems of a layout, one per line; empty when it can be written. `notes` gets what the proof found
/// worth saying about a layout that passes (where the way needs its power).
std::string Check(const Layout& layout, std::string* notes = nullptr);
std::string Generate(const Layout& layout);
std::string Draw(const Layout& layout);
std::string Timeline(const Layout& layout, float z);
std::string PowerMotion(PowerKind kind);

} // namespace MapGen
