// Writes the level maps (Src/Resources/Maps/Map<N>.json) from the layouts below.
//
// A layout lists what is on the track, along z: standing obstacles by prefab and x, moving ones with their
// timing, breakable walls, ice lanes, holes in the track and the diamonds. The generator cuts the track into
// pieces around the holes, paints hazard stripes at their edges, puts the finish at the end and scatters the
// islands and trees beside the track, so every map has the same construction and a layout reads like the level
// it is.
//
// It checks each layout before writing it and refuses a bad one: things off the track, too near the start or
// the finish, standing in each other or over a hole; diamonds inside something, over the water or out of
// reach; and above all a track without a way through. Moving obstacles start when the map appears and the
// player sets off whenever they like, so the way is searched for every start time: whatever phase the
// obstacles are in when the runner gets there, a player steering at a human pace must find a lane.
//
//   mapgen [resource folder]     write every map (default Src/Resources, run from the repository root)
//   mapgen --draw Map3           print a layout as text, the start at the top
//   mapgen --timeline Map3 74    print the lanes open at z 74 over time, as the moving obstacles pass
//
// The generated files are committed; run this again after changing a layout.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr float PI = 3.14159265358979f;

// The track and the runner, as the game has them (the runner's body is the trigger box of Skins/Skin0).
constexpr float TRACK_HALF_WIDTH = 1.8f;  // the track spans x from -1.8 to 1.8
constexpr float STEER_LIMIT = 1.25f;      // the runner's centre stays within this distance of the middle
constexpr float RUNNER_SPEED = 6.0f;      // world units per second
constexpr float RUNNER_HALF_WIDTH = 0.3f;
constexpr float RUNNER_HEIGHT = 1.7f;
constexpr float RUNNER_HALF_DEPTH = 0.25f;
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
constexpr int SIDE_REACH = static_cast<int>(SIDE_SPEED * STEP / RUNNER_SPEED / LANE_STEP + 0.5f); // lanes a step
static_assert(LANES <= 32, "the lanes of a step fit in one mask");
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

// Diamonds: the gem's trigger, and how near a lane must pass to collect one.
constexpr float DIAMOND_HEIGHT = 0.5f;
constexpr float DIAMOND_RADIUS = 0.4f;
constexpr float DIAMOND_REACH = 0.55f;
constexpr float DIAMOND_MIN_GAP = 0.8f;

// The moving obstacles' prefabs, as far as the checks need them.
constexpr float CRUSHER_REST = 1.0f;        // ObstacleFall rests this long at the top and at the bottom
constexpr float CRUSHER_SHAKE = 1.0f;
constexpr float CRUSHER_DOWN = 0.5f;
constexpr float CRUSHER_SHAKE_REACH = 0.1f; // how far the tremble moves it
constexpr float PADDLE_HUB_HEIGHT = 1.2f;
constexpr float HAMMER_PIVOT_HEIGHT = 4.0f;
constexpr float HAMMER_ARM = 3.3f;          // pivot to the centre of the head
constexpr float BRACKET_POST_Z = 0.8f;      // Track/HammerBracket: its posts, in front of and behind the swing
// The camera follows the runner down the middle of the track at this height (it does not follow it sideways):
// what reaches up there must keep this far from the middle or the camera passes through it. A crusher's shaft
// reaches it at rest, risen its body too; a hammer swinging along the track has its pivot there.
constexpr float CAMERA_HEIGHT = 4.2f;
constexpr float CRUSHER_OFF_MIDDLE = 0.95f;
constexpr float HAMMER_OFF_MIDDLE = 0.6f;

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

Mover Crusher(float x, float z, float rise = 2.0f) { return {Motion::Crusher, x, z, rise, 3.0f, 0, 0, false}; }
/// A bar sliding from side to side about x, `halfTravel` each way; `reversed` starts toward -x.
Mover Bar(float x, float z, float halfTravel, float duration = 1.0f, bool reversed = false)
{
    return {Motion::SlidingBar, x, z, duration, halfTravel, 0, 0, reversed};
}
Mover Paddle(float x, float z, float startAngle = 0.0f, float halfTurn = 1.5f)
{
    return {Motion::RotatingPaddle, x, z, halfTurn, 0, startAngle, 0, false};
}
/// A hammer hanging over x that swings across the track from `from` to `to` degrees (0 hangs straight down,
/// positive puts the head toward +x) and back.
Mover HammerAcross(float x, float z, float from, float to, float swing = 1.2f)
{
    return {Motion::SwingingHammer, x, z, swing, to - from, from, 0, false};
}
/// A hammer over x swinging along the track, 45 degrees to either side: it keeps to its own lane.
Mover HammerAlong(float x, float z, float swing = 1.2f)
{
    return {Motion::SwingingHammer, x, z, swing, 90.0f, -45.0f, 90.0f, false};
}

/// A breakable wall two units wide; with diamonds > 0 a diamond wall that pays them to a breaker.
struct BreakWall {
    float x, z;
    int diamonds;
};

/// An ice lane two units wide lying on the track from z0, twelve units long (or six).
struct IceLane {
    float x, z0;
    bool shortSheet;
};

/// Diamonds from (x0, z0) to (x1, z1), evenly spaced; `bulge` bows the line sideways by that much mid-way.
struct Gems {
    float x0, z0, x1, z1;
    int count;
    float bulge;
};

Gems Line(float x, float z0, float z1, int count) { return {x, z0, x, z1, count, 0.0f}; }
Gems Slant(float x0, float z0, float x1, float z1, int count) { return {x0, z0, x1, z1, count, 0.0f}; }
Gems Arc(float x0, float z0, float x1, float z1, int count, float bulge) { return {x0, z0, x1, z1, count, bulge}; }
Gems Single(float x, float z) { return {x, z, x, z, 1, 0.0f}; }

struct Layout {
    const char* name;
    float finishZ;
    uint32_t scenerySeed;
    std::vector<Obstacle> obstacles;
    std::vector<Hole> holes;
    std::vector<Mover> movers;
    std::vector<BreakWall> walls;
    std::vector<IceLane> ice;
    std::vector<Gems> diamonds;
};

// ---------------------------------------------------------------------------------------------------------
// The maps.

// Map0: one thing at a time, rows 14 to 16 units apart (well over two seconds), one small hole; diamond lines
// show the way round each row.
Layout FirstSteps()
{
    Layout l{"Map0", 168.0f, 11u};
    l.obstacles = {
        {"Block", 0.0f, 18.0f},
        {"Cone", -1.1f, 34.0f},
        {"Cone", 1.1f, 34.0f},
        {"Barrier", -0.9f, 50.0f},
        {"Block", -1.1f, 66.0f},
        {"Crate", 1.1f, 66.0f},
        {"Block", 0.0f, 96.0f},
        {"Barrier", 0.9f, 110.0f},
        {"Cone", -1.1f, 126.0f},
        {"Cone", 0.0f, 126.0f},
        {"Pillar", -1.1f, 142.0f},
        {"Pillar", 1.1f, 142.0f},
        {"Block", 0.0f, 156.0f},
    };
    l.holes = {
        {-TRACK_HALF_WIDTH, -0.2f, 78.0f, 84.0f},
    };
    l.diamonds = {
        Line(-1.05f, 5.0f, 21.0f, 9), Slant(-0.8f, 23.0f, 0.0f, 28.0f, 3), Line(0.0f, 30.0f, 38.0f, 5),
        Slant(0.3f, 41.0f, 1.0f, 45.0f, 3), Line(1.0f, 47.0f, 53.0f, 4), Slant(0.8f, 56.0f, 0.0f, 60.0f, 3),
        Line(0.0f, 62.0f, 70.0f, 5),
        // Beside the hole, nearer its edge than it needs to be.
        Slant(0.1f, 73.0f, 0.3f, 76.0f, 2), Line(0.3f, 78.0f, 84.0f, 4), Slant(0.5f, 87.0f, 1.0f, 91.0f, 3),
        Line(1.0f, 93.0f, 99.0f, 4), Slant(0.6f, 101.0f, -0.9f, 106.0f, 4), Line(-0.9f, 108.0f, 112.0f, 3),
        Slant(-0.6f, 115.0f, 0.95f, 121.0f, 5), Line(0.95f, 123.0f, 129.0f, 4), Slant(0.7f, 131.0f, 0.0f, 136.0f, 3),
        Line(0.0f, 138.0f, 146.0f, 5), Arc(0.0f, 148.0f, 0.0f, 164.0f, 9, -1.05f),
    };
    return l;
}

// Map1: rows about 11 units apart, walls that leave one edge, holes on either side and in the middle.
Layout Crossings()
{
    Layout l{"Map1", 198.0f, 23u};
    l.obstacles = {
        {"Barrier", 0.0f, 16.0f},
        {"Block", -1.1f, 27.0f},
        {"Block", 0.0f, 27.0f},
        {"Wall", -0.7f, 50.0f},
        {"Cone", 0.0f, 61.0f},
        {"Crate", 0.0f, 72.0f},
        {"Crate", 1.1f, 72.0f},
        {"Barrier", 0.9f, 96.0f},
        {"Block", -1.1f, 107.0f},
        {"Pillar", 1.1f, 107.0f},
        {"Cone", 1.1f, 120.0f},
        {"Wall", 0.7f, 132.0f},
        {"Block", 0.0f, 143.0f},
        {"Cone", -1.1f, 155.0f},
        {"Cone", 0.0f, 155.0f},
        {"Block", -1.1f, 168.0f},
        {"Barrier", 0.0f, 180.0f},
        {"Crate", -1.1f, 190.0f},
        {"Crate", 1.1f, 190.0f},
    };
    l.holes = {
        {0.2f, TRACK_HALF_WIDTH, 36.0f, 42.0f},
        {-0.6f, 0.6f, 81.0f, 87.0f},
        {-TRACK_HALF_WIDTH, -0.2f, 117.0f, 123.0f},
        {0.3f, TRACK_HALF_WIDTH, 165.0f, 171.0f},
    };
    l.diamonds = {
        Line(0.0f, 5.0f, 9.0f, 3), Slant(0.35f, 10.5f, 1.05f, 13.5f, 3), Line(1.05f, 15.0f, 30.0f, 8),
        Slant(0.7f, 32.0f, -0.5f, 35.0f, 3), Line(-0.5f, 36.5f, 41.5f, 3), Slant(-0.2f, 43.5f, 1.05f, 47.5f, 4),
        Line(1.05f, 49.0f, 52.0f, 2), Slant(0.7f, 54.0f, -1.0f, 60.0f, 5), Line(-1.0f, 62.0f, 74.0f, 7),
        // Along the middle hole, closer to it than the wide side would be.
        Line(-0.85f, 77.0f, 91.0f, 8), Line(-0.85f, 93.0f, 98.0f, 3), Slant(-0.6f, 100.0f, 0.05f, 104.0f, 3),
        Line(0.05f, 105.5f, 108.5f, 3), Line(0.15f, 111.0f, 125.0f, 8), Slant(-0.2f, 126.5f, -1.05f, 129.5f, 3),
        Line(-1.05f, 131.0f, 146.0f, 8), Slant(-0.75f, 148.0f, 0.95f, 152.5f, 4), Line(0.95f, 154.0f, 157.0f, 2),
        Slant(0.7f, 159.0f, -0.05f, 163.0f, 3), Line(-0.05f, 164.5f, 171.5f, 5),
        // The barrier leaves only the very edge: the diamonds there are for the bold.
        Arc(-0.05f, 173.0f, -0.05f, 187.0f, 8, 1.25f), Line(0.0f, 188.5f, 193.0f, 3),
    };
    return l;
}

// Map2: rows 8 or 9 units apart, walls from side to side, long holes with narrow ways past, and a bridge.
Layout Gauntlet()
{
    Layout l{"Map2", 234.0f, 37u};
    l.obstacles = {
        {"Wall", -0.7f, 14.0f},
        {"Wall", 0.7f, 22.0f},
        {"Cone", 1.15f, 33.0f},
        {"Barrier", -0.9f, 42.0f},
        {"Cone", 1.15f, 42.0f},
        {"Pillar", -1.1f, 51.0f},
        {"Pillar", 0.0f, 51.0f},
        {"Pillar", 0.0f, 60.0f},
        {"Pillar", 1.1f, 60.0f},
        {"Block", -1.1f, 71.0f},
        {"Barrier", 0.0f, 81.0f},
        {"Crate", -1.1f, 90.0f},
        {"Crate", 0.0f, 90.0f},
        {"Crate", 0.0f, 98.0f},
        {"Crate", 1.1f, 98.0f},
        {"Cone", 1.15f, 108.0f},
        {"Wall", -0.7f, 117.0f},
        {"Cone", 1.15f, 128.0f},
        {"Barrier", 0.9f, 138.0f},
        {"Pillar", -1.1f, 146.0f},
        {"Pillar", 0.0f, 146.0f},
        {"Block", 0.0f, 156.0f},
        {"Wall", 0.7f, 165.0f},
        {"Wall", -0.7f, 173.0f},
        {"Cone", 0.0f, 182.0f},
        {"Crate", -1.1f, 203.0f},
        {"Crate", 1.1f, 203.0f},
        {"Barrier", -0.9f, 211.0f},
        {"Barrier", 0.9f, 219.0f},
        {"Block", 0.0f, 227.0f},
    };
    l.holes = {
        {-TRACK_HALF_WIDTH, -0.3f, 30.0f, 36.0f},
        {0.1f, TRACK_HALF_WIDTH, 66.0f, 75.0f},
        {-0.7f, 0.7f, 105.0f, 111.0f},
        {-TRACK_HALF_WIDTH, 0.0f, 123.0f, 132.0f},
        {0.4f, TRACK_HALF_WIDTH, 153.0f, 159.0f},
        {-TRACK_HALF_WIDTH, -0.4f, 189.0f, 195.0f},
        {0.4f, TRACK_HALF_WIDTH, 189.0f, 195.0f},
    };
    // Most of these lie on the only way through, so they also show it; some sit where it is narrowest.
    l.diamonds = {
        Line(0.0f, 4.0f, 8.0f, 3), Slant(0.35f, 9.5f, 1.05f, 11.5f, 2), Line(1.05f, 13.0f, 15.5f, 2),
        Slant(0.7f, 17.0f, -0.7f, 20.0f, 3), Line(-1.05f, 21.5f, 23.5f, 2), Slant(-0.7f, 25.5f, 0.15f, 28.5f, 3),
        Line(0.15f, 30.0f, 36.0f, 4), Line(0.38f, 38.0f, 44.0f, 4), Slant(0.6f, 46.0f, 1.0f, 48.5f, 2),
        Line(1.0f, 50.0f, 53.0f, 3), Slant(0.7f, 55.0f, -0.95f, 58.5f, 3), Line(-0.95f, 60.0f, 61.5f, 2),
        Slant(-0.7f, 63.5f, -0.15f, 65.5f, 2), Line(-0.15f, 67.0f, 75.0f, 5), Slant(-0.45f, 77.0f, -1.0f, 79.5f, 2),
        Single(-1.2f, 81.0f), Slant(-0.9f, 83.0f, 1.0f, 88.0f, 4), Line(1.0f, 89.5f, 91.5f, 2),
        Slant(0.7f, 93.5f, -0.95f, 96.5f, 3), Line(-0.95f, 98.0f, 100.0f, 2), Line(-1.05f, 102.0f, 112.0f, 6),
        Slant(-0.5f, 113.5f, 0.8f, 115.5f, 2), Line(1.05f, 117.0f, 119.0f, 2), Slant(0.8f, 120.5f, 0.3f, 122.0f, 2),
        Line(0.3f, 123.5f, 132.0f, 5), Slant(0.1f, 134.0f, -0.6f, 137.0f, 3), Line(-0.6f, 138.5f, 140.0f, 2),
        Slant(-0.3f, 141.5f, 0.95f, 145.0f, 3), Line(0.95f, 146.5f, 148.0f, 2),
        Slant(0.5f, 150.0f, -0.95f, 154.0f, 3), Line(-0.95f, 155.5f, 159.5f, 3), Line(-1.05f, 161.0f, 166.0f, 3),
        Slant(-0.6f, 168.0f, 1.0f, 172.0f, 3), Line(1.05f, 173.5f, 175.0f, 2), Line(1.0f, 177.0f, 183.0f, 4),
        Slant(0.8f, 184.5f, 0.1f, 187.5f, 3), Line(0.0f, 189.0f, 195.0f, 4), Line(0.0f, 197.0f, 205.0f, 5),
        Slant(0.2f, 207.0f, 0.8f, 209.5f, 2), Line(0.8f, 211.0f, 212.5f, 2), Slant(0.4f, 214.5f, -0.8f, 217.0f, 3),
        Line(-0.8f, 219.0f, 220.5f, 2), Line(-1.0f, 223.0f, 230.0f, 4),
    };
    return l;
}

// Map3: the moving obstacles one at a time, each with room to read it, between a first wall and ice lanes.
Layout MovingParts()
{
    Layout l{"Map3", 198.0f, 53u};
    l.obstacles = {
        {"Block", 0.0f, 14.0f}, {"Barrier", 0.0f, 186.0f},
    };
    l.walls = {
        {-0.8f, 24.0f, 0},
        {0.8f, 62.0f, 5},
        {0.8f, 164.0f, 0},
    };
    l.ice = {
        {0.8f, 34.0f, false},
        {-0.8f, 130.0f, true},
    };
    l.movers = {
        Bar(0.0f, 52.0f, 0.7f),
        HammerAlong(0.8f, 74.0f),
        Crusher(-1.0f, 96.0f),
        Bar(0.0f, 108.0f, 0.7f, 1.0f, true),
        Paddle(1.0f, 118.0f),
        Bar(0.3f, 142.0f, 0.9f),
        HammerAcross(1.8f, 152.0f, 30.0f, -30.0f),
        Crusher(-1.0f, 174.0f),
    };
    l.holes = {
        {0.2f, TRACK_HALF_WIDTH, 84.0f, 90.0f},
    };
    l.diamonds = {
        Line(0.0f, 5.0f, 9.0f, 3), Arc(0.0f, 10.5f, 0.0f, 17.5f, 5, 1.05f), Line(1.05f, 20.0f, 27.0f, 4),
        Slant(0.8f, 29.0f, -0.8f, 32.5f, 3), Line(-0.95f, 34.0f, 46.0f, 7), Line(-1.05f, 48.5f, 50.5f, 2),
        // Where the first bar slides out to: there when it is away.
        Single(-1.2f, 52.0f), Line(-1.0f, 55.0f, 65.0f, 6), Line(-1.05f, 68.0f, 80.0f, 7),
        Line(-0.6f, 82.0f, 91.0f, 5), Line(-1.05f, 93.0f, 99.0f, 4), Single(1.2f, 108.0f),
        Line(-0.9f, 112.0f, 122.0f, 6), Line(0.95f, 125.0f, 138.0f, 7), Line(0.0f, 144.5f, 147.5f, 3),
        Line(-0.9f, 149.0f, 156.0f, 4), Single(0.9f, 152.0f), Line(-1.0f, 158.0f, 166.0f, 5),
        Line(0.9f, 169.0f, 179.0f, 6), Arc(0.5f, 181.0f, 0.5f, 191.0f, 6, 0.75f),
    };
    return l;
}

// Map4: moving obstacles in pairs and quicker, between ice and holes; the diamonds ask for timing.
Layout Timing()
{
    Layout l{"Map4", 216.0f, 71u};
    l.obstacles = {
        {"Cone", -1.1f, 14.0f}, {"Cone", 1.1f, 14.0f}, {"Block", -1.35f, 122.0f}, {"Barrier", 0.0f, 206.0f},
    };
    l.movers = {
        Crusher(1.0f, 22.0f),
        Bar(0.0f, 48.0f, 0.6f, 0.8f),
        Bar(0.0f, 54.0f, 0.6f, 0.8f, true),
        HammerAlong(-0.8f, 76.0f, 1.0f),
        Paddle(-1.0f, 90.0f, 0.0f, 1.2f),
        Paddle(1.0f, 96.0f, 90.0f, 1.2f),
        Crusher(1.0f, 122.0f),
        HammerAcross(-1.8f, 132.0f, -30.0f, 30.0f, 1.0f),
        Bar(-0.3f, 140.0f, 0.9f, 1.2f),
        Crusher(-1.0f, 164.0f, 1.6f),
        Bar(0.0f, 182.0f, 0.7f, 0.9f),
        Paddle(1.0f, 190.0f, 45.0f, 1.2f),
        HammerAlong(-0.8f, 198.0f, 1.0f),
    };
    l.walls = {
        {-0.8f, 84.0f, 10},
        {0.8f, 172.0f, 0},
    };
    l.ice = {
        {-0.8f, 30.0f, false},
        {0.8f, 104.0f, false},
    };
    l.holes = {
        {-0.5f, 0.5f, 63.0f, 69.0f},
        {-TRACK_HALF_WIDTH, -0.4f, 150.0f, 156.0f},
        {0.4f, TRACK_HALF_WIDTH, 150.0f, 156.0f},
    };
    l.diamonds = {
        Line(0.0f, 5.0f, 15.0f, 6), Line(-0.5f, 17.0f, 25.0f, 5), Slant(-0.2f, 26.5f, 0.95f, 29.0f, 2),
        Line(1.0f, 30.5f, 42.0f, 7),
        // Between the two bars, for whoever times them.
        Single(0.0f, 51.0f), Line(-1.05f, 58.0f, 72.0f, 8), Line(1.0f, 74.0f, 86.0f, 7),
        Slant(0.7f, 89.0f, -0.7f, 96.0f, 5), Line(-1.0f, 99.0f, 116.0f, 9), Single(-0.56f, 122.0f),
        Line(1.0f, 127.0f, 135.0f, 5), Line(0.0f, 143.0f, 147.0f, 3), Line(0.0f, 150.0f, 156.0f, 4),
        Line(-1.0f, 159.0f, 175.0f, 9), Single(1.15f, 182.0f), Line(-1.0f, 186.0f, 192.0f, 4),
        Line(1.0f, 198.0f, 202.0f, 3), Line(1.2f, 204.0f, 208.0f, 3),
    };
    return l;
}

// Map5: everything, one thing after another with little room between, and the diamonds where it is tight.
Layout Everything()
{
    Layout l{"Map5", 234.0f, 89u};
    l.obstacles = {
        {"Block", 0.0f, 13.0f}, {"Pillar", -1.1f, 20.0f}, {"Pillar", 1.1f, 20.0f}, {"Wall", 0.7f, 27.0f},
        {"Crate", -1.1f, 98.0f}, {"Cone", -1.2f, 152.0f}, {"Block", 0.0f, 214.0f}, {"Barrier", -0.9f, 222.0f},
    };
    l.movers = {
        Crusher(-1.0f, 36.0f),
        Bar(0.0f, 50.0f, 0.6f, 0.8f),
        HammerAlong(0.8f, 58.0f, 0.9f),
        Bar(0.0f, 66.0f, 0.6f, 0.8f, true),
        Paddle(1.0f, 80.0f, 0.0f, 1.0f),
        Paddle(-1.0f, 86.0f, 90.0f, 1.0f),
        HammerAcross(1.8f, 108.0f, 30.0f, -30.0f, 0.9f),
        Crusher(1.0f, 116.0f, 1.5f),
        Bar(0.3f, 122.0f, 0.9f, 1.2f),
        Crusher(1.0f, 152.0f, 1.5f),
        HammerAlong(-0.8f, 176.0f, 0.9f),
        Bar(0.0f, 184.0f, 0.7f, 0.9f),
        Paddle(-1.0f, 191.0f, 45.0f, 1.0f),
        HammerAcross(-1.8f, 198.0f, -30.0f, 30.0f, 0.9f),
    };
    l.walls = {
        {-0.8f, 44.0f, 0},
        {0.8f, 92.0f, 10},
        {-0.8f, 168.0f, 15},
    };
    l.ice = {
        {0.8f, 130.0f, true},
        {-0.8f, 158.0f, true},
    };
    l.holes = {
        {0.2f, TRACK_HALF_WIDTH, 72.0f, 78.0f},
        {-TRACK_HALF_WIDTH, -0.2f, 99.0f, 105.0f},
        {-0.5f, 0.5f, 141.0f, 147.0f},
        {-TRACK_HALF_WIDTH, -0.4f, 207.0f, 210.0f},
        {0.4f, TRACK_HALF_WIDTH, 207.0f, 210.0f},
    };
    l.diamonds = {
        Line(0.0f, 4.0f, 8.0f, 3), Line(-1.05f, 10.0f, 15.0f, 3), Slant(-0.8f, 16.5f, 0.0f, 19.0f, 2),
        Line(0.0f, 20.5f, 22.0f, 2), Slant(-0.4f, 23.5f, -1.05f, 26.0f, 2), Line(-1.05f, 27.5f, 29.0f, 2),
        Line(0.9f, 31.0f, 40.0f, 5), Line(1.0f, 42.0f, 46.0f, 3), Single(0.0f, 54.0f), Single(1.15f, 66.0f),
        Line(-0.8f, 70.0f, 79.0f, 5), Slant(-0.9f, 81.0f, 0.8f, 85.0f, 4), Line(-0.9f, 89.5f, 93.5f, 3),
        Slant(-0.6f, 95.0f, 0.3f, 97.5f, 2), Line(0.4f, 99.0f, 105.0f, 4), Line(-1.0f, 108.0f, 112.0f, 3),
        Line(-1.0f, 117.0f, 120.0f, 2), Line(-1.0f, 125.0f, 136.0f, 6), Line(-1.0f, 138.0f, 148.0f, 6),
        Line(-0.3f, 150.0f, 154.0f, 3), Line(1.0f, 158.0f, 170.0f, 7), Line(1.0f, 172.0f, 180.0f, 5),
        Single(-1.15f, 184.0f), Line(0.9f, 188.0f, 194.0f, 4), Line(1.0f, 196.0f, 201.0f, 3),
        Line(0.0f, 204.0f, 211.0f, 5), Line(1.0f, 214.0f, 224.0f, 6), Line(0.3f, 227.0f, 231.0f, 3),
    };
    return l;
}

// ---------------------------------------------------------------------------------------------------------
// Geometry for the checks.

struct V3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

/// A box as its centre and its three half axes (direction times half the size).
struct Box {
    V3 c;
    V3 a[3];
};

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

/// A standing obstacle's collider: half size, standing on the track.
struct Kind {
    const char* prefab;
    V3 half;
};
constexpr Kind KINDS[] = {
    {"Block", {0.45f, 0.5f, 0.45f}},  {"Crate", {0.45f, 0.45f, 0.45f}}, {"Cone", {0.275f, 0.4f, 0.275f}},
    {"Pillar", {0.3f, 1.0f, 0.3f}},   {"Barrier", {0.8f, 0.45f, 0.2f}}, {"Wall", {1.2f, 0.6f, 0.25f}},
};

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

constexpr V3 WALL_HALF{1.0f, 0.9f, 0.25f};
Box WallBox(const BreakWall& w) { return Aligned({w.x, WALL_HALF.y, w.z}, WALL_HALF); }
const char* WallPrefab(const BreakWall& w)
{
    return w.diamonds > 0 ? "Breakables/DiamondWallNarrow" : "Breakables/BreakableWallNarrow";
}

constexpr float ICE_HALF_WIDTH = 1.0f;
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

float InOutSine(float u) { return (1.0f - std::cos(PI * u)) * 0.5f; }
float OutExpo(float u) { return u >= 1.0f ? 1.0f : 1.0f - std::exp2(-10.0f * u); }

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

/// Something the runner must keep out of, for the messages.
struct Thing {
    std::string name;
    Box box;
};

std::vector<Thing> StandingThings(const Layout& layout)
{
    std::vector<Thing> out;
    for (const Obstacle& o : layout.obstacles)
        if (KindOf(o.prefab))
            out.push_back({std::string(o.prefab) + " at z " + std::to_string(static_cast<int>(o.z)), ObstacleBox(o)});
    for (const BreakWall& w : layout.walls)
        out.push_back({std::string(w.diamonds > 0 ? "diamond wall" : "breakable wall") + " at z " +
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

// ---------------------------------------------------------------------------------------------------------
// The way through.

float LaneX(int lane) { return -STEER_LIMIT + static_cast<float>(lane) * LANE_STEP; }
constexpr uint32_t ALL_LANES = (1u << LANES) - 1u;

/// The track on the search grid: per step, the lanes that standing things, holes and ice leave open, and the
/// movers to ask about there.
struct Grid {
    std::vector<uint32_t> open;
    std::vector<std::vector<int>> movers;
    int Steps() const { return static_cast<int>(open.size()); }
    static float Z(int step) { return static_cast<float>(step) * STEP; }
};

Grid BuildGrid(const Layout& layout)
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
            const Box body = RunnerBox(x, z);
            bool clear = !OverHole(layout, x - HOLE_MARGIN, x + HOLE_MARGIN, z - STEP * 0.5f, z + STEP * 0.5f);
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
        const float reach = RUNNER_HALF_DEPTH + STEP * 0.5f + MARGIN_Z;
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
float Reach(const Layout& layout, const Grid& grid, float phase, bool movers, int* stuckAt)
{
    uint32_t reached = 1u << (LANES / 2); // the middle
    for (int step = 1; step < grid.Steps(); ++step) {
        uint32_t next = reached;
        for (int shift = 1; shift <= SIDE_REACH; ++shift)
            next |= (reached << shift) | (reached >> shift);
        next &= grid.open[static_cast<size_t>(step)];
        if (movers && next) {
            const float z = Grid::Z(step);
            const float t = phase + z / RUNNER_SPEED;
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
// The checks.

std::string Show(float z)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(z));
    return text;
}

/// The problems of a layout, one per line; empty when it can be written.
std::string Check(const Layout& layout)
{
    std::ostringstream problems;
    const float seconds = layout.finishZ / RUNNER_SPEED;
    if (seconds < MIN_RUN_SECONDS || seconds > MAX_RUN_SECONDS)
        problems << "the run to the finish takes " << seconds << " s (keep it between " << MIN_RUN_SECONDS
                 << " and " << MAX_RUN_SECONDS << ")\n";
    const float firstAllowed = MIN_SECONDS_AHEAD * RUNNER_SPEED;
    const float lastAllowed = layout.finishZ - 4.0f;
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
    for (const BreakWall& w : layout.walls)
        placement("the wall at z " + Show(w.z), w.x - WALL_HALF.x, w.x + WALL_HALF.x, w.z - WALL_HALF.z,
                  w.z + WALL_HALF.z);
    for (const IceLane& ice : layout.ice)
        placement("the ice from z " + Show(ice.z0), ice.x - ICE_HALF_WIDTH, ice.x + ICE_HALF_WIDTH, ice.z0,
                  ice.z0 + IceLength(ice));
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
        if (h.x0 <= -STEER_LIMIT && h.x1 >= STEER_LIMIT)
            problems << "the hole at z " << h.z0 << " leaves no way across\n";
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
        const float x = standing ? placed.c.x : m.x;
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
        if (OverHole(layout, d.x - 0.15f, d.x + 0.15f, d.z - 0.15f, d.z + 0.15f))
            problems << name << " floats over a hole\n";
        for (const IceLane& ice : layout.ice)
            if (std::fabs(d.x - ice.x) < ICE_HALF_WIDTH && d.z > ice.z0 && d.z < ice.z0 + IceLength(ice))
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
    if (!problems.str().empty())
        return problems.str();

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

// ---------------------------------------------------------------------------------------------------------
// Writing.

/// A small deterministic generator, so the scenery comes out the same on every run.
class Shuffle {
public:
    explicit Shuffle(uint32_t seed) : _state(seed * 2654435761u + 1u) {}
    float Range(float lo, float hi)
    {
        _state ^= _state << 13;
        _state ^= _state >> 17;
        _state ^= _state << 5;
        return lo + (hi - lo) * static_cast<float>(_state % 10000u) / 9999.0f;
    }

private:
    uint32_t _state;
};

std::string Num(float v)
{
    if (std::fabs(v) < 0.0005f)
        v = 0.0f;
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(v));
    std::string s = text;
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    return s;
}

std::string Vec(float x, float y, float z)
{
    return "[" + Num(x) + ", " + Num(y) + ", " + Num(z) + "]";
}

struct Writer {
    std::ostringstream out;
    std::vector<std::string> entries;

    void Piece(const std::string& prefab, float x, float y, float z, const std::string& extra = "")
    {
        entries.push_back("{\"template\": \"Prefabs/" + prefab + "\", \"position\": " + Vec(x, y, z) + extra + "}");
    }
    void Group(const char* name, int depth)
    {
        const std::string indent(static_cast<size_t>(depth) * 4, ' ');
        out << indent << "{\"name\": \"" << name << "\", \"children\": [\n";
        for (size_t i = 0; i < entries.size(); ++i)
            out << indent << "    " << entries[i] << (i + 1 < entries.size() ? ",\n" : "\n");
        out << indent << "]}";
        entries.clear();
    }
};

/// The stretches of track across x at one piece's z range, the holes taken out.
std::vector<std::pair<float, float>> FloorSpans(const Layout& layout, float z0, float z1)
{
    std::vector<std::pair<float, float>> spans{{-TRACK_HALF_WIDTH, TRACK_HALF_WIDTH}};
    for (const Hole& hole : layout.holes) {
        if (hole.z1 <= z0 || hole.z0 >= z1)
            continue;
        std::vector<std::pair<float, float>> cut;
        for (const auto& [a, b] : spans) {
            if (hole.x1 <= a || hole.x0 >= b) {
                cut.emplace_back(a, b);
                continue;
            }
            if (hole.x0 > a)
                cut.emplace_back(a, hole.x0);
            if (hole.x1 < b)
                cut.emplace_back(hole.x1, b);
        }
        spans = cut;
    }
    return spans;
}

std::string Overrides(const char* component, const std::string& fields)
{
    return ", \"overrides\": {\"\": {\"" + std::string(component) + "\": {" + fields + "}}}";
}

void WriteMover(Writer& w, const Mover& m)
{
    const std::string prefab = std::string("Obstacles/") + MoverPrefab(m.kind);
    switch (m.kind) {
    case Motion::Crusher:
        w.Piece(prefab, m.x, 0.0f, m.z,
                Overrides("ObstacleFall", "\"_upDuration\": " + Num(m.duration) + ", \"_shakeDuration\": " +
                                              Num(CRUSHER_SHAKE) + ", \"_downDuration\": " + Num(CRUSHER_DOWN) +
                                              ", \"_distance\": " + Num(m.reach)));
        break;
    case Motion::SlidingBar:
        // Turned round, its own right points to -x: it slides the other way first.
        w.Piece(prefab, m.x, 0.0f, m.z,
                (m.reversed ? ", \"rotation\": " + Vec(0.0f, 180.0f, 0.0f) : std::string()) +
                    Overrides("ObstacleMove", "\"_distance\": " + Num(m.reach) + ", \"_duration\": " +
                                                  Num(m.duration) + ", \"_center\": true"));
        break;
    case Motion::RotatingPaddle:
        w.Piece(prefab, m.x, PADDLE_HUB_HEIGHT, m.z,
                ", \"rotation\": " + Vec(0.0f, m.yaw, m.angle) +
                    Overrides("ObstacleRotate", "\"_duration\": " + Num(m.duration)));
        break;
    case Motion::SwingingHammer:
        w.Piece(prefab, m.x, HAMMER_PIVOT_HEIGHT, m.z,
                ", \"rotation\": " + Vec(0.0f, m.yaw, m.angle) +
                    Overrides("ObstacleSwing", "\"_maxAngle\": " + Num(m.reach) + ", \"_duration\": " +
                                                   Num(m.duration)));
        break;
    }
}

std::string Generate(const Layout& layout)
{
    Writer w;
    w.out << "// Generated by tools/mapgen from the layout \"" << layout.name
          << "\"; edit the layout, not this file.\n";
    w.out << "{\n    \"name\": \"" << layout.name << "\",\n";
    w.out << "    \"components\": [{\"Map\": {\"_hasPower\": false, \"Obstacles\": \"Obstacles\"}}],\n";
    w.out << "    \"children\": [\n";

    // Track pieces, alternating in shade, cut around the holes.
    const float trackEnd = layout.finishZ + AFTER_FINISH;
    int index = 0;
    for (float z = TRACK_START; z < trackEnd - 1e-3f; z += TILE, ++index) {
        const float z1 = std::min(z + TILE, trackEnd);
        for (const auto& [a, b] : FloorSpans(layout, z, z1))
            w.Piece(index % 2 == 0 ? "Track/Floor" : "Track/FloorStripe", (a + b) * 0.5f, -0.5f, (z + z1) * 0.5f,
                    ", \"scale\": " + Vec(b - a, 1.0f, z1 - z));
    }
    w.Group("Track", 2);
    w.out << ",\n";

    // Stripes where the track breaks off: across at both ends of a hole, along its open sides.
    for (const Hole& h : layout.holes) {
        const float x0 = std::max(h.x0, -TRACK_HALF_WIDTH);
        const float x1 = std::min(h.x1, TRACK_HALF_WIDTH);
        const std::string across = ", \"scale\": " + Vec(x1 - x0, 1.0f, 0.3f);
        w.Piece("Track/GapEdge", (x0 + x1) * 0.5f, 0.0f, h.z0 - 0.15f, across);
        w.Piece("Track/GapEdge", (x0 + x1) * 0.5f, 0.0f, h.z1 + 0.15f, across);
        const std::string along = ", \"scale\": " + Vec(0.3f, 1.0f, h.z1 - h.z0);
        if (x0 > -TRACK_HALF_WIDTH)
            w.Piece("Track/GapEdge", x0 - 0.15f, 0.0f, (h.z0 + h.z1) * 0.5f, along);
        if (x1 < TRACK_HALF_WIDTH)
            w.Piece("Track/GapEdge", x1 + 0.15f, 0.0f, (h.z0 + h.z1) * 0.5f, along);
    }
    w.Group("Edges", 2);
    w.out << ",\n";

    // The map's obstacle set: what stands, what moves, what breaks.
    for (const Obstacle& o : layout.obstacles)
        w.Piece(std::string("Obstacles/") + o.prefab, o.x, 0.0f, o.z);
    for (const Mover& m : layout.movers)
        WriteMover(w, m);
    for (const BreakWall& wall : layout.walls)
        w.Piece(WallPrefab(wall), wall.x, 0.0f, wall.z,
                wall.diamonds > 0 ? Overrides("DiamondWallPop", "\"_diamondCount\": " + std::to_string(wall.diamonds))
                                  : std::string());
    for (const IceLane& ice : layout.ice)
        w.Piece(IcePrefab(ice), ice.x, 0.0f, ice.z0 + IceLength(ice) * 0.5f);
    w.Group("Obstacles", 2);
    w.out << ",\n";

    // What the hammers hang from, the crushers work from (one gantry for the crushers of a row) and the
    // paddles turn on.
    std::vector<float> crusherRows;
    for (const Mover& m : layout.movers) {
        if (m.kind == Motion::Crusher) {
            if (std::none_of(crusherRows.begin(), crusherRows.end(),
                             [&m](float z) { return std::fabs(z - m.z) < 0.5f; })) {
                crusherRows.push_back(m.z);
                w.Piece("Track/CrusherGantry", 0.0f, 0.0f, m.z);
            }
            w.Piece("Track/CrusherSleeve", m.x, 0.0f, m.z);
            continue;
        }
        if (m.kind == Motion::RotatingPaddle) {
            w.Piece("Track/PaddleStand", m.x, 0.0f, m.z, ", \"rotation\": " + Vec(0.0f, m.yaw, 0.0f));
            continue;
        }
        if (m.kind != Motion::SwingingHammer)
            continue;
        if (m.yaw == 0.0f) {
            w.Piece("Track/HammerBracket", m.x, 0.0f, m.z);
        } else {
            w.Piece("Track/HammerGantry", 0.0f, 0.0f, m.z);
            w.Piece("Track/HammerHanger", m.x, HAMMER_PIVOT_HEIGHT, m.z);
        }
    }
    if (!w.entries.empty()) {
        w.Group("Frames", 2);
        w.out << ",\n";
    }

    if (!layout.diamonds.empty()) {
        for (const V3& d : DiamondPositions(layout))
            w.Piece("Pickups/Diamond", d.x, 0.0f, d.z);
        w.Group("Diamonds", 2);
        w.out << ",\n";
    }

    w.out << "        {\"template\": \"Prefabs/Track/Finish\", \"position\": " << Vec(0.0f, 0.0f, layout.finishZ)
          << "},\n";

    // The sea under everything, islands with trees and rocks on both sides.
    for (float z = TRACK_START; z < trackEnd + SEA_PATCH * 0.5f; z += SEA_PATCH)
        w.Piece("Scenery/Sea", 0.0f, -3.0f, z + SEA_PATCH * 0.5f);
    Shuffle shuffle(layout.scenerySeed);
    const char* planted[] = {"Scenery/Tree", "Scenery/Pine", "Scenery/Rock"};
    for (float z = TRACK_START + 4.0f; z < trackEnd; z += 9.0f) {
        for (float side : {-1.0f, 1.0f}) {
            const float x = side * shuffle.Range(5.5f, 9.0f);
            const float zz = z + shuffle.Range(-2.5f, 2.5f);
            const float y = shuffle.Range(-1.3f, -0.8f);
            w.Piece("Scenery/Island", x, y, zz,
                    ", \"rotation\": " + Vec(0.0f, shuffle.Range(0.0f, 360.0f), 0.0f));
            const int kind = static_cast<int>(shuffle.Range(0.0f, 2.99f));
            const float s = shuffle.Range(0.8f, 1.3f);
            w.Piece(planted[kind], x + shuffle.Range(-0.8f, 0.8f), y, zz + shuffle.Range(-0.8f, 0.8f),
                    ", \"rotation\": " + Vec(0.0f, shuffle.Range(0.0f, 360.0f), 0.0f) + ", \"scale\": " + Num(s));
        }
    }
    w.Group("Scenery", 2);
    w.out << "\n    ]\n}\n";
    return w.out.str();
}

/// The layout as text, one line per unit of z from the start: '#' standing obstacle, 'W' breakable wall,
/// '$' diamond wall, '~' ice, ' ' water, 'M' a mover that is always there, ':' where one passes at times,
/// '*' diamond, '.' open track; the finish line is a row of '='.
std::string Draw(const Layout& layout)
{
    constexpr int COLUMNS = 24;
    constexpr float COLUMN = 2.0f * TRACK_HALF_WIDTH / COLUMNS;
    const std::vector<V3> diamonds = DiamondPositions(layout);
    std::ostringstream out;
    for (float z = 0.0f; z <= layout.finishZ + 0.5f; z += 1.0f) {
        std::string row(COLUMNS, '.');
        for (int c = 0; c < COLUMNS; ++c) {
            const float x0 = -TRACK_HALF_WIDTH + static_cast<float>(c) * COLUMN;
            const Box cell = Aligned({x0 + COLUMN * 0.5f, RUNNER_HEIGHT * 0.5f, z},
                                     {COLUMN * 0.5f, RUNNER_HEIGHT * 0.5f, 0.5f});
            char& mark = row[static_cast<size_t>(c)];
            if (OverHole(layout, x0, x0 + COLUMN, z - 0.5f, z + 0.5f))
                mark = ' ';
            for (const IceLane& ice : layout.ice)
                if (Overlap(Aligned({cell.c.x, 0.0f, z}, {COLUMN * 0.5f, 0.05f, 0.5f}), IceBox(ice)))
                    mark = '~';
            for (const Obstacle& o : layout.obstacles)
                if (KindOf(o.prefab) && Overlap(cell, ObstacleBox(o)))
                    mark = '#';
            for (const BreakWall& w : layout.walls)
                if (Overlap(cell, WallBox(w)))
                    mark = w.diamonds > 0 ? '$' : 'W';
            for (const Mover& m : layout.movers) {
                int hits = 0;
                int samples = 0;
                for (float t = 0.0f; t < Period(m); t += 0.05f, ++samples)
                    hits += Overlap(cell, MoverBox(m, t)) ? 1 : 0;
                if (hits == samples)
                    mark = 'M';
                else if (hits > 0 && mark != 'M')
                    mark = ':';
            }
            for (const V3& d : diamonds)
                if (std::fabs(d.z - z) < 0.5f && d.x >= x0 && d.x < x0 + COLUMN)
                    mark = '*';
        }
        if (std::fabs(z - layout.finishZ) < 0.5f)
            row.assign(COLUMNS, '=');
        char label[16];
        std::snprintf(label, sizeof label, "%5.0f ", static_cast<double>(z));
        out << label << '|' << row << "|\n";
    }
    return out.str();
}

/// The lanes open at one z over time: a line per 0.1 s of the movers' longest period there, 'o' open.
std::string Timeline(const Layout& layout, float z)
{
    const Grid grid = BuildGrid(layout);
    const int step = std::clamp(static_cast<int>(std::lround(z / STEP)), 0, grid.Steps() - 1);
    float period = 1.0f;
    for (int index : grid.movers[static_cast<size_t>(step)])
        period = std::max(period, Period(layout.movers[static_cast<size_t>(index)]));
    std::ostringstream out;
    for (float t = 0.0f; t < period + 1e-3f; t += 0.1f) {
        std::string row;
        for (int lane = 0; lane < LANES; ++lane) {
            bool open = grid.open[static_cast<size_t>(step)] & (1u << lane);
            const Box body = RunnerBox(LaneX(lane), Grid::Z(step));
            for (int index : grid.movers[static_cast<size_t>(step)])
                open = open && !MoverHits(layout.movers[static_cast<size_t>(index)], body, t);
            row += open ? 'o' : '-';
        }
        char label[16];
        std::snprintf(label, sizeof label, "%5.1f ", static_cast<double>(t));
        out << label << row << "\n";
    }
    return out.str();
}

} // namespace

int main(int argc, char** argv)
{
    const Layout layouts[] = {FirstSteps(), Crossings(), Gauntlet(), MovingParts(), Timing(), Everything()};
    if (argc == 4 && std::strcmp(argv[1], "--timeline") == 0) {
        for (const Layout& layout : layouts)
            if (layout.name == std::string(argv[2])) {
                std::fputs(Timeline(layout, std::stof(argv[3])).c_str(), stdout);
                return 0;
            }
        std::fprintf(stderr, "mapgen: no layout called %s\n", argv[2]);
        return 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "--draw") == 0) {
        for (const Layout& layout : layouts)
            if (layout.name == std::string(argv[2])) {
                std::fputs(Draw(layout).c_str(), stdout);
                return 0;
            }
        std::fprintf(stderr, "mapgen: no layout called %s\n", argv[2]);
        return 1;
    }
    const std::string root = argc > 1 ? argv[1] : "Src/Resources";
    int failures = 0;
    for (const Layout& layout : layouts) {
        const std::string problems = Check(layout);
        if (!problems.empty()) {
            std::fprintf(stderr, "mapgen: %s is not written:\n%s", layout.name, problems.c_str());
            ++failures;
            continue;
        }
        const std::string path = root + "/Maps/" + layout.name + ".json";
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << Generate(layout);
        if (!file) {
            std::fprintf(stderr, "mapgen: cannot write %s\n", path.c_str());
            ++failures;
            continue;
        }
        std::printf("mapgen: wrote %s (%.1f s of running, %zu obstacles, %zu moving, %zu walls, %zu ice, %zu holes, "
                    "%zu diamonds)\n",
                    path.c_str(), static_cast<double>(layout.finishZ / RUNNER_SPEED), layout.obstacles.size(),
                    layout.movers.size(), layout.walls.size(), layout.ice.size(), layout.holes.size(),
                    DiamondPositions(layout).size());
    }
    return failures == 0 ? 0 : 1;
}
