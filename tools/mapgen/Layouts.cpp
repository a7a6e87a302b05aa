// The level layouts: what stands where on each map's track, and the diamonds that show the way.

#include "Mapgen.h"

namespace MapGen {

namespace {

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

// The charging animals. Each map brings in one: a short warm-up, the pickup where the track funnels so the
// runner comes to it, a stretch that only the animal gets through, and an ordinary run after it. The
// diamonds show the way, and the diamond walls pay the animal that smashes them.

// Map6: the bull breaks full-width walls; later the gold bull, faster and longer, before a second row. A bar
// in the warm-up and a crusher between the two.
Layout Bull()
{
    Layout l{"Map6", 228.0f, 101u};
    l.obstacles = {
        {"Block", 0.0f, 14.0f},    {"Cone", -1.1f, 24.0f},    {"Cone", 1.1f, 24.0f},     {"Crate", 1.1f, 44.0f},
        {"Barrier", 0.9f, 102.0f}, {"Block", -1.1f, 112.0f},  {"Block", 0.0f, 112.0f},
        {"Cone", 1.15f, 128.0f},   {"Block", -1.1f, 158.0f},  {"Block", 1.1f, 170.0f},   {"Barrier", -0.9f, 204.0f},
        {"Pillar", 1.1f, 214.0f},  {"Pillar", 0.0f, 214.0f},
    };
    l.holes = {
        // The bridge to the bull.
        {-TRACK_HALF_WIDTH, -0.55f, 51.0f, 57.0f},
        {0.55f, TRACK_HALF_WIDTH, 51.0f, 57.0f},
        {0.3f, TRACK_HALF_WIDTH, 117.0f, 123.0f},
        // The narrow side that leads to the gold bull.
        {-TRACK_HALF_WIDTH, -0.2f, 132.0f, 141.0f},
    };
    // Out of the bulls' stretches: the proof follows the movers at the normal pace only.
    l.movers = {Bar(0.0f, 34.0f, 0.7f), Crusher(-1.0f, 129.0f)};
    l.walls = {
        FullWall(66.0f), FullWall(71.0f, 5), FullWall(76.0f), FullWall(81.0f, 10), FullWall(86.0f),
        FullWall(149.0f), FullWall(155.0f, 10), FullWall(161.0f), FullWall(167.0f, 15), FullWall(176.0f),
    };
    l.pickups = {{PowerKind::Taurus, 0.0f, 57.0f}, {PowerKind::TaurusGold, 0.6f, 140.0f}};
    l.diamonds = {
        Line(0.0f, 5.0f, 9.0f, 3), Arc(0.0f, 10.5f, 0.0f, 17.5f, 5, 1.05f), Line(0.0f, 20.0f, 28.0f, 5),
        Slant(0.3f, 30.0f, 1.0f, 33.0f, 3), Line(1.0f, 35.0f, 38.0f, 2), Slant(0.8f, 40.0f, -0.9f, 44.0f, 4),
        Slant(-0.6f, 46.0f, 0.0f, 49.0f, 3), Line(0.0f, 51.0f, 55.0f, 3),
        // Behind every wall the bull smashes.
        Line(0.0f, 59.0f, 63.0f, 3), Slant(-0.9f, 68.0f, 0.9f, 70.0f, 3), Slant(0.9f, 73.0f, -0.9f, 75.0f, 3),
        Line(-0.9f, 78.0f, 80.0f, 3), Line(0.9f, 83.0f, 85.0f, 3), Line(0.0f, 87.5f, 93.0f, 4),
        Slant(-0.3f, 95.0f, -1.0f, 99.0f, 3), Line(-1.0f, 101.0f, 104.0f, 2), Slant(-0.6f, 106.0f, 1.0f, 110.0f, 4),
        Line(1.0f, 111.0f, 114.0f, 2), Slant(0.8f, 115.5f, 0.05f, 116.8f, 2), Line(-0.1f, 118.5f, 126.0f, 5),
        Slant(0.0f, 128.0f, 0.6f, 132.0f, 3), Line(0.6f, 133.5f, 138.0f, 3),
        Line(0.6f, 142.0f, 146.0f, 3), Arc(0.0f, 151.0f, 0.0f, 154.0f, 3, 0.8f), Line(0.6f, 157.0f, 160.0f, 3),
        Arc(0.0f, 163.0f, 0.0f, 166.0f, 3, -0.8f), Line(-0.6f, 168.5f, 174.0f, 4), Line(0.0f, 178.0f, 190.0f, 7),
        Slant(-0.3f, 193.0f, 0.9f, 200.0f, 5), Line(0.9f, 202.0f, 207.0f, 3), Slant(0.6f, 209.0f, -1.0f, 214.0f, 4),
        Line(-1.0f, 216.0f, 224.0f, 5),
    };
    return l;
}

// Map7: the rhino speeds up hard and ignores everything: rows of obstacles from edge to edge and walls right in
// front of them, which no other animal gets past. A decoy on the way home.
Layout Rhino()
{
    Layout l{"Map7", 204.0f, 113u};
    l.obstacles = {
        {"Cone", -1.1f, 14.0f},   {"Cone", 0.0f, 14.0f},    {"Block", 1.1f, 24.0f},   {"Wall", -0.7f, 34.0f},
        {"Pillar", 1.1f, 44.0f},  {"Pillar", 0.0f, 44.0f},
        // The rhino's stretch: every row closes the whole track.
        {"Barrier", -0.9f, 64.0f}, {"Barrier", 0.9f, 64.0f}, {"Block", -1.2f, 69.0f}, {"Block", 0.0f, 69.0f},
        {"Block", 1.2f, 69.0f},    {"Crate", -1.2f, 76.5f},  {"Crate", 0.0f, 76.5f},  {"Crate", 1.2f, 76.5f},
        {"Barrier", -0.9f, 82.0f}, {"Barrier", 0.9f, 82.0f}, {"Pillar", -1.2f, 88.5f}, {"Pillar", -0.4f, 88.5f},
        {"Pillar", 0.4f, 88.5f},   {"Pillar", 1.2f, 88.5f},
        {"Block", 0.0f, 102.0f},   {"Barrier", 0.9f, 112.0f}, {"Cone", -1.1f, 124.0f}, {"Cone", 0.0f, 124.0f},
        {"Wall", 0.7f, 136.0f},    {"Block", -1.1f, 160.0f},  {"Crate", 1.1f, 160.0f}, {"Barrier", -0.9f, 172.0f},
        {"Block", 0.0f, 184.0f},   {"Cone", 1.15f, 194.0f},
    };
    l.holes = {
        // The way to the rhino, between the water and the edge.
        {-TRACK_HALF_WIDTH, -0.1f, 48.0f, 57.0f},
        {1.0f, TRACK_HALF_WIDTH, 51.0f, 57.0f},
        {-TRACK_HALF_WIDTH, -0.3f, 141.0f, 147.0f},
    };
    l.walls = {
        // Walls with obstacles right behind them: breaking through is not enough.
        FullWall(75.0f, 10), FullWall(87.0f),
    };
    l.pickups = {{PowerKind::Rhino, 0.45f, 57.0f}};
    l.decoys = {{-1.0f, 152.0f}};
    l.diamonds = {
        Line(1.05f, 5.0f, 12.0f, 4), Line(1.05f, 14.5f, 19.0f, 3), Slant(0.7f, 20.5f, -0.6f, 24.0f, 3),
        Line(-0.6f, 25.5f, 30.0f, 3), Slant(0.0f, 31.5f, 1.0f, 34.0f, 2), Line(1.0f, 35.5f, 40.0f, 3),
        Slant(0.7f, 41.5f, -1.0f, 44.0f, 3), Slant(-0.8f, 45.5f, 0.45f, 47.5f, 3), Line(0.45f, 49.0f, 55.0f, 4),
        // Between the rows, for the rhino to sweep up.
        Line(0.45f, 59.0f, 62.0f, 3), Line(0.0f, 66.0f, 67.0f, 2), Line(-0.6f, 71.5f, 73.0f, 2),
        Line(0.6f, 79.0f, 80.0f, 2), Line(0.0f, 84.5f, 85.5f, 2), Line(0.0f, 91.0f, 99.0f, 5),
        Slant(0.4f, 101.0f, 1.0f, 104.0f, 2), Line(1.0f, 105.5f, 108.0f, 2), Slant(0.6f, 109.5f, -0.6f, 111.5f, 3),
        Line(-0.6f, 113.0f, 119.0f, 4), Slant(-0.2f, 121.0f, 1.1f, 126.0f, 4), Line(1.1f, 127.5f, 130.0f, 2),
        Slant(0.8f, 131.5f, -1.0f, 135.5f, 4), Line(-1.0f, 137.0f, 139.0f, 2), Line(0.4f, 141.0f, 147.0f, 4),
        Slant(0.2f, 149.0f, 0.0f, 155.0f, 3), Line(0.0f, 157.0f, 163.0f, 4), Slant(0.4f, 165.0f, 1.0f, 169.0f, 3),
        Line(1.0f, 170.5f, 175.0f, 3), Slant(0.7f, 177.0f, -1.0f, 182.0f, 4), Line(-1.0f, 183.5f, 186.0f, 2),
        Slant(-0.7f, 188.0f, 0.0f, 192.0f, 3), Line(0.0f, 194.0f, 200.0f, 4),
    };
    return l;
}

// Map8: the bear is three times as wide and stops at each heavy step: a field of walls and nothing else, then
// the gold bear, quicker, for a longer field.
Layout Bear()
{
    Layout l{"Map8", 210.0f, 127u};
    l.obstacles = {
        {"Block", -1.1f, 14.0f},  {"Barrier", 0.9f, 24.0f}, {"Cone", -1.1f, 34.0f},  {"Cone", 0.0f, 34.0f},
        {"Crate", 1.1f, 44.0f},   {"Pillar", -1.1f, 96.0f}, {"Block", 0.0f, 106.0f}, {"Barrier", 0.9f, 116.0f},
        {"Wall", -0.7f, 186.0f},  {"Block", 1.1f, 196.0f},
    };
    l.holes = {
        {-TRACK_HALF_WIDTH, -0.55f, 51.0f, 57.0f},
        {0.55f, TRACK_HALF_WIDTH, 51.0f, 57.0f},
        {-0.5f, 0.5f, 99.0f, 102.0f},
        {0.55f, TRACK_HALF_WIDTH, 120.0f, 126.0f},
        {-TRACK_HALF_WIDTH, -0.55f, 120.0f, 126.0f},
    };
    l.walls = {
        FullWall(64.0f), FullWall(68.0f, 5), FullWall(72.0f), FullWall(76.0f, 10), FullWall(80.0f),
        FullWall(135.0f), FullWall(140.0f, 10), FullWall(145.0f), FullWall(150.0f, 15), FullWall(155.0f),
        FullWall(160.0f, 20), FullWall(165.0f),
    };
    l.pickups = {{PowerKind::Bear, 0.0f, 57.0f}, {PowerKind::BearGold, 0.0f, 126.0f}};
    l.diamonds = {
        Line(0.0f, 5.0f, 11.0f, 4), Slant(0.3f, 12.5f, 0.9f, 16.0f, 3), Line(0.9f, 17.5f, 20.0f, 2),
        Slant(0.5f, 21.5f, -0.6f, 25.0f, 3), Line(-0.6f, 26.5f, 29.0f, 2), Slant(-0.2f, 30.5f, 1.0f, 34.0f, 3),
        Line(1.0f, 35.5f, 38.0f, 2), Slant(0.7f, 40.0f, -0.6f, 44.0f, 3), Slant(-0.4f, 46.0f, 0.0f, 49.0f, 2),
        Line(0.0f, 51.0f, 55.0f, 3),
        // Between the walls the bear smashes; wide as it is, it takes them all.
        Line(0.0f, 59.0f, 62.0f, 3), Line(-0.8f, 66.0f, 66.0f, 1), Line(0.8f, 66.0f, 66.0f, 1),
        Line(0.0f, 70.0f, 70.0f, 1), Line(-0.8f, 74.0f, 74.0f, 1), Line(0.8f, 74.0f, 74.0f, 1),
        Line(0.0f, 78.0f, 78.0f, 1), Line(0.0f, 82.0f, 90.0f, 5), Slant(0.2f, 92.0f, 0.0f, 94.0f, 2),
        Line(0.9f, 95.5f, 107.0f, 6), Slant(0.6f, 109.0f, -0.7f, 112.5f, 3), Line(-0.7f, 114.0f, 117.0f, 2),
        Slant(-0.4f, 118.5f, 0.0f, 120.5f, 2), Line(0.0f, 122.0f, 124.0f, 2),
        Line(0.0f, 128.0f, 132.0f, 3), Line(-0.8f, 137.5f, 137.5f, 1), Line(0.8f, 137.5f, 137.5f, 1),
        Line(0.0f, 142.5f, 142.5f, 1), Line(-0.8f, 147.5f, 147.5f, 1), Line(0.8f, 147.5f, 147.5f, 1),
        Line(0.0f, 152.5f, 152.5f, 1), Line(-0.8f, 157.5f, 157.5f, 1), Line(0.8f, 157.5f, 157.5f, 1),
        Line(0.0f, 162.5f, 162.5f, 1), Line(0.0f, 167.5f, 180.0f, 6), Slant(0.3f, 182.0f, 0.9f, 185.0f, 2),
        Line(0.9f, 186.5f, 190.0f, 2), Slant(0.5f, 192.0f, -0.6f, 196.0f, 3), Line(-0.6f, 197.5f, 206.0f, 4),
    };
    return l;
}

// Map9: the ram bounds along in ever longer hops, through walls and over obstacles, and clears whole chasms
// that nothing else crosses; each landing has solid ground around it.
Layout Ram()
{
    Layout l{"Map9", 198.0f, 131u};
    l.obstacles = {
        {"Barrier", 0.0f, 14.0f}, {"Block", -1.1f, 24.0f}, {"Block", 1.1f, 34.0f}, {"Cone", 0.0f, 44.0f},
        // Where the ram comes down between its hops.
        {"Barrier", -0.9f, 69.0f}, {"Barrier", 0.9f, 69.0f}, {"Block", -1.1f, 83.5f}, {"Block", 1.1f, 83.5f},
        {"Block", 0.0f, 106.0f},
        {"Crate", 1.1f, 120.0f},  {"Barrier", -0.9f, 132.0f}, {"Block", 0.0f, 150.0f}, {"Pillar", -1.1f, 162.0f},
        {"Pillar", 1.1f, 162.0f}, {"Barrier", 0.9f, 176.0f}, {"Block", -1.1f, 188.0f},
    };
    l.holes = {
        {-TRACK_HALF_WIDTH, -0.55f, 48.0f, 54.0f},
        {0.55f, TRACK_HALF_WIDTH, 48.0f, 54.0f},
        // The chasms, under the second, third and fourth hops.
        {-TRACK_HALF_WIDTH, TRACK_HALF_WIDTH, 63.0f, 66.0f},
        {-TRACK_HALF_WIDTH, TRACK_HALF_WIDTH, 72.0f, 81.0f},
        {-TRACK_HALF_WIDTH, TRACK_HALF_WIDTH, 87.0f, 102.0f},
        {-TRACK_HALF_WIDTH, -0.3f, 141.0f, 147.0f},
    };
    l.walls = {FullWall(60.0f, 5), FullWall(85.5f, 10)};
    l.pickups = {{PowerKind::Ram, 0.0f, 56.0f}};
    l.diamonds = {
        Line(0.0f, 5.0f, 10.0f, 3), Arc(0.0f, 11.0f, 0.0f, 17.0f, 4, 1.1f), Slant(0.3f, 19.0f, 0.0f, 21.0f, 2),
        Line(0.0f, 22.5f, 26.0f, 3), Slant(-0.3f, 28.0f, -0.9f, 31.0f, 2), Line(-0.9f, 32.5f, 36.0f, 3),
        Slant(-0.9f, 38.0f, -0.9f, 40.0f, 2), Arc(-0.9f, 41.5f, 0.0f, 47.0f, 4, -0.3f), Line(0.0f, 48.5f, 54.5f, 4),
        Line(0.0f, 67.5f, 70.5f, 2), Line(0.0f, 82.0f, 84.0f, 2), Line(0.0f, 103.5f, 104.5f, 2),
        Line(0.9f, 108.0f, 116.0f, 5), Slant(0.6f, 118.0f, -0.6f, 122.0f, 3), Line(-0.6f, 123.5f, 128.0f, 3),
        Slant(-0.2f, 130.0f, 0.9f, 134.0f, 3), Line(0.6f, 136.0f, 148.0f, 7), Slant(0.9f, 150.0f, -0.4f, 156.0f, 4),
        Line(0.0f, 158.0f, 166.0f, 5), Slant(-0.3f, 168.0f, -0.9f, 174.0f, 3), Line(-0.9f, 175.5f, 180.0f, 3),
        Slant(-0.6f, 182.0f, 0.9f, 187.0f, 3), Line(0.9f, 188.5f, 194.0f, 3),
    };
    return l;
}

// Map10: the eagle leaps and glides down slowly: two chasms across the whole track that only a glide gets over,
// one after the other, and the landing well past the second.
Layout Eagle()
{
    Layout l{"Map10", 174.0f, 137u};
    l.obstacles = {
        {"Block", 0.0f, 14.0f},   {"Cone", -1.1f, 24.0f},  {"Cone", 1.1f, 24.0f},  {"Crate", -1.1f, 36.0f},
        {"Barrier", 0.9f, 46.0f}, {"Block", -1.1f, 116.0f}, {"Block", 1.1f, 128.0f}, {"Barrier", -0.9f, 142.0f},
        {"Pillar", 1.1f, 154.0f}, {"Pillar", 0.0f, 154.0f},
    };
    l.holes = {
        // The bridge to the eagle.
        {-TRACK_HALF_WIDTH, -0.55f, 51.0f, 57.0f},
        {0.55f, TRACK_HALF_WIDTH, 51.0f, 57.0f},
        // The chasms it glides over.
        {-TRACK_HALF_WIDTH, TRACK_HALF_WIDTH, 69.0f, 81.0f},
        {-TRACK_HALF_WIDTH, TRACK_HALF_WIDTH, 87.0f, 99.0f},
        {0.3f, TRACK_HALF_WIDTH, 132.0f, 138.0f},
    };
    l.pickups = {{PowerKind::Eagle, 0.0f, 60.0f}};
    l.diamonds = {
        Line(0.0f, 5.0f, 10.0f, 3), Arc(0.0f, 16.0f, 0.0f, 22.0f, 4, 1.1f), Line(0.0f, 26.0f, 32.0f, 4),
        Slant(0.2f, 34.0f, 0.9f, 38.0f, 3), Slant(0.5f, 40.0f, -0.9f, 44.0f, 3), Slant(-0.6f, 47.0f, 0.0f, 49.5f, 2),
        Line(0.0f, 51.0f, 56.5f, 4),
        // Where it touches down, and on.
        Line(0.0f, 104.0f, 112.0f, 5), Slant(0.3f, 114.0f, 0.0f, 118.0f, 3), Slant(-0.3f, 120.0f, -0.9f, 126.0f, 4),
        Line(-0.9f, 128.0f, 138.0f, 6), Slant(0.0f, 140.0f, 0.9f, 146.0f, 4), Line(-0.9f, 150.0f, 160.0f, 6),
        Line(0.0f, 162.0f, 168.0f, 4),
    };
    return l;
}

// Map11: the beetle glides like the eagle and breaks what it touches: a chasm to cross, then, low at the end of
// its glide, a wall across the whole track that only a breaker gets through.
Layout Beetle()
{
    Layout l{"Map11", 180.0f, 139u};
    l.obstacles = {
        {"Cone", 0.0f, 14.0f},    {"Block", -1.1f, 24.0f},  {"Block", 1.1f, 34.0f},   {"Crate", -1.1f, 40.0f},
        {"Barrier", -0.9f, 108.0f}, {"Block", 1.1f, 120.0f}, {"Cone", -1.15f, 132.0f}, {"Cone", 0.0f, 132.0f},
        {"Barrier", 0.9f, 150.0f}, {"Block", -1.1f, 162.0f},
    };
    l.holes = {
        {-TRACK_HALF_WIDTH, -0.55f, 45.0f, 51.0f},
        {0.55f, TRACK_HALF_WIDTH, 45.0f, 51.0f},
        // The chasm it glides over.
        {-TRACK_HALF_WIDTH, TRACK_HALF_WIDTH, 66.0f, 84.0f},
        {-TRACK_HALF_WIDTH, -0.3f, 138.0f, 144.0f},
    };
    l.walls = {FullWall(92.0f, 10)};
    l.pickups = {{PowerKind::Beetle, 0.0f, 54.0f}};
    l.diamonds = {
        Line(0.0f, 5.0f, 10.0f, 3), Arc(0.0f, 16.0f, 0.0f, 22.0f, 4, -1.0f), Slant(0.3f, 26.0f, 1.1f, 31.0f, 3),
        Line(1.1f, 36.0f, 40.0f, 3), Slant(0.8f, 41.5f, 0.0f, 43.5f, 2), Line(0.0f, 46.0f, 51.5f, 4),
        // Behind the wall it smashes, and on.
        Line(0.0f, 96.0f, 104.0f, 5), Slant(0.3f, 106.0f, 0.9f, 110.0f, 3), Line(0.0f, 113.0f, 118.0f, 3),
        Slant(-0.3f, 122.0f, 0.9f, 128.0f, 4), Line(0.9f, 130.0f, 136.0f, 4), Line(0.6f, 139.0f, 146.0f, 4),
        Slant(0.0f, 152.0f, -0.9f, 158.0f, 4), Line(0.0f, 164.0f, 174.0f, 6),
    };
    return l;
}

// Map12: the dragon leaps high and hovers breathing fire: a long chasm under it, and diamonds high in the air
// over the middle of the track that only its flame collects.
Layout Dragon()
{
    Layout l{"Map12", 186.0f, 149u};
    l.obstacles = {
        {"Block", 0.0f, 14.0f},    {"Crate", -1.1f, 24.0f},  {"Crate", 1.1f, 34.0f},  {"Barrier", 0.0f, 44.0f},
        {"Block", -1.1f, 112.0f},  {"Block", 1.1f, 112.0f},  {"Barrier", 0.9f, 126.0f}, {"Pillar", -1.1f, 140.0f},
        {"Block", 0.0f, 156.0f},   {"Cone", 1.15f, 168.0f},
    };
    l.holes = {
        {-TRACK_HALF_WIDTH, -0.55f, 51.0f, 57.0f},
        {0.55f, TRACK_HALF_WIDTH, 51.0f, 57.0f},
        // The chasm it hovers over.
        {-TRACK_HALF_WIDTH, TRACK_HALF_WIDTH, 66.0f, 96.0f},
        {0.3f, TRACK_HALF_WIDTH, 147.0f, 153.0f},
    };
    l.pickups = {{PowerKind::Dragon, 0.0f, 60.0f}};
    l.highDiamonds = {{80.0f, 94.0f, 8, 3.15f}};
    l.diamonds = {
        Line(0.0f, 5.0f, 10.0f, 3), Slant(0.4f, 16.0f, 1.1f, 20.0f, 3), Slant(0.8f, 26.0f, -0.6f, 30.0f, 3),
        Line(-1.1f, 36.0f, 40.0f, 3), Slant(-0.8f, 46.0f, 0.0f, 49.0f, 2), Line(0.0f, 51.0f, 56.5f, 4),
        // Where it lands, and on.
        Line(0.0f, 104.0f, 109.0f, 3), Slant(0.0f, 115.0f, -0.6f, 120.0f, 3), Line(-0.9f, 122.0f, 134.0f, 7),
        Slant(-0.3f, 136.0f, 0.6f, 142.0f, 4), Line(-0.6f, 146.0f, 153.0f, 4), Slant(0.6f, 158.0f, -0.6f, 164.0f, 4),
        Line(0.0f, 170.0f, 180.0f, 6),
    };
    return l;
}

// Map13: the bats touch nothing: a wall of obstacles across the whole track, row after row, and a chasm in its
// midst, all of which the swarm passes through; it is back on its feet beyond them.
Layout Bats()
{
    Layout l{"Map13", 180.0f, 151u};
    l.obstacles = {
        {"Block", 0.0f, 14.0f},    {"Cone", -1.1f, 24.0f},    {"Block", 1.1f, 34.0f},    {"Crate", -1.1f, 44.0f},
        // The wall of obstacles.
        {"Barrier", -0.82f, 66.0f}, {"Barrier", 0.82f, 66.0f}, {"Block", -1.1f, 70.0f},  {"Block", 0.0f, 70.0f},
        {"Block", 1.1f, 70.0f},     {"Pillar", -1.2f, 73.0f},  {"Pillar", -0.4f, 73.0f}, {"Pillar", 0.4f, 73.0f},
        {"Pillar", 1.2f, 73.0f},    {"Barrier", -0.82f, 84.0f}, {"Barrier", 0.82f, 84.0f},
        {"Crate", 1.1f, 108.0f},   {"Block", -1.1f, 120.0f},  {"Barrier", 0.9f, 132.0f}, {"Pillar", -1.1f, 146.0f},
        {"Pillar", 0.0f, 146.0f},  {"Block", 1.1f, 160.0f},
    };
    l.holes = {
        {-TRACK_HALF_WIDTH, -0.55f, 51.0f, 57.0f},
        {0.55f, TRACK_HALF_WIDTH, 51.0f, 57.0f},
        // The chasm in the midst of the wall.
        {-TRACK_HALF_WIDTH, TRACK_HALF_WIDTH, 75.0f, 81.0f},
    };
    l.pickups = {{PowerKind::Bats, 0.0f, 60.0f}};
    l.diamonds = {
        Line(0.0f, 5.0f, 10.0f, 3), Arc(0.0f, 16.0f, 0.0f, 22.0f, 4, 1.0f), Slant(0.3f, 26.0f, 1.1f, 31.0f, 3),
        Slant(0.8f, 37.0f, -0.6f, 41.0f, 3), Slant(-0.3f, 46.0f, 0.0f, 49.0f, 2), Line(0.0f, 51.0f, 56.5f, 4),
        // Beyond the wall.
        Line(0.0f, 94.0f, 104.0f, 6), Slant(0.3f, 110.0f, 0.6f, 114.0f, 3), Slant(0.0f, 122.0f, -0.9f, 128.0f, 4),
        Line(-0.9f, 130.0f, 140.0f, 6), Slant(-0.3f, 150.0f, 0.6f, 156.0f, 4), Line(0.0f, 164.0f, 174.0f, 6),
    };
    return l;
}

// Map19: rows of bars across the whole track at chest height, which only the snake slithers under; a snake at
// each row, and blocks to steer round between the bars.
Layout Snake()
{
    Layout l{"Map19", 196.0f, 193u};
    l.obstacles = {
        {"Barrier", 0.9f, 14.0f},  {"Block", -1.1f, 24.0f},  {"Cone", 0.0f, 34.0f},    {"Crate", 1.1f, 44.0f},
        {"LowBar", 0.0f, 63.0f},   {"LowBar", 0.0f, 67.0f},  {"Block", 1.1f, 69.0f},   {"LowBar", 0.0f, 71.0f},
        {"Block", -1.1f, 73.0f},   {"LowBar", 0.0f, 75.0f},  {"Pillar", -1.1f, 92.0f}, {"Barrier", -0.9f, 102.0f},
        {"Block", 1.1f, 112.0f},   {"Cone", 0.0f, 120.0f},   {"LowBar", 0.0f, 134.0f}, {"Barrier", -0.9f, 136.0f},
        {"LowBar", 0.0f, 138.0f},  {"LowBar", 0.0f, 142.0f}, {"Barrier", 0.9f, 144.0f}, {"LowBar", 0.0f, 146.0f},
        {"Barrier", 0.9f, 160.0f}, {"Block", -1.1f, 170.0f}, {"Crate", 0.0f, 180.0f},
    };
    l.pickups = {{PowerKind::Snake, 0.0f, 57.0f}, {PowerKind::Snake, 0.0f, 128.0f}};
    l.diamonds = {
        Line(0.0f, 5.0f, 11.0f, 4), Slant(-0.3f, 12.5f, -0.9f, 16.0f, 3), Line(-0.9f, 17.5f, 20.0f, 2),
        Slant(-0.5f, 21.5f, 0.6f, 25.0f, 3), Line(0.6f, 26.5f, 31.0f, 3), Slant(0.9f, 33.0f, 0.9f, 36.0f, 2),
        Slant(0.5f, 38.0f, -0.6f, 44.0f, 4), Slant(-0.4f, 46.0f, 0.0f, 49.0f, 2), Line(0.0f, 51.0f, 55.0f, 3),
        // Under the bars, where only the snake goes.
        Single(0.0f, 59.5f), Single(0.0f, 61.0f), Single(0.0f, 65.0f), Single(0.0f, 69.0f),
        Single(0.0f, 73.0f), Single(0.0f, 77.0f), Line(0.0f, 80.0f, 88.0f, 4), Slant(0.3f, 90.0f, 0.9f, 94.0f, 3),
        Line(0.9f, 95.5f, 100.0f, 3), Slant(0.6f, 104.0f, -0.6f, 108.0f, 3), Line(-0.6f, 109.5f, 116.0f, 4),
        Slant(-0.5f, 118.0f, -0.9f, 121.0f, 2), Slant(-0.6f, 122.5f, 0.0f, 126.0f, 3),
        Single(0.0f, 131.0f), Single(0.0f, 132.5f), Single(0.8f, 136.0f), Single(0.0f, 140.0f),
        Single(-0.8f, 144.0f), Single(0.0f, 148.5f), Line(0.0f, 151.0f, 156.0f, 3), Slant(-0.3f, 158.0f, -0.9f, 162.0f, 3),
        Line(-0.9f, 163.5f, 167.0f, 2), Slant(-0.4f, 172.0f, 0.9f, 176.0f, 3), Line(0.9f, 177.5f, 184.0f, 4),
        Slant(0.6f, 186.0f, 0.0f, 189.0f, 2), Line(0.0f, 190.5f, 193.0f, 2),
    };
    return l;
}

// The warm-up of the water and ice maps: one thing at a time, then the first pickup in the middle at z 54.
void WarmUp(Layout& l)
{
    l.obstacles = {
        {"Block", 0.0f, 14.0f}, {"Cone", -1.1f, 24.0f}, {"Cone", 1.1f, 24.0f}, {"Barrier", -0.9f, 34.0f},
        {"Crate", 1.1f, 44.0f},
    };
    l.diamonds = {
        Line(0.0f, 5.0f, 9.0f, 3), Arc(0.0f, 10.5f, 0.0f, 17.5f, 5, 1.05f), Line(0.0f, 20.0f, 28.0f, 5),
        Slant(0.3f, 30.0f, 0.9f, 33.0f, 3), Line(0.9f, 35.0f, 38.0f, 2), Slant(0.6f, 40.0f, -0.9f, 44.0f, 4),
        Slant(-0.6f, 46.0f, 0.0f, 50.0f, 3),
    };
}

// Map14: the shark dives into a long stretch of water where the track gives way, swims across with its fin
// cutting the surface and leaps out onto the track beyond; later the gold shark, faster and longer, over a
// longer one.
Layout Shark()
{
    Layout l{"Map14", 228.0f, 137u};
    WarmUp(l);
    l.water = {{63.0f, 105.0f}, {144.0f, 189.0f}};
    l.obstacles.insert(l.obstacles.end(), {
        {"Barrier", 0.9f, 126.0f}, {"Block", -1.1f, 134.0f}, {"Pillar", 1.1f, 216.0f}, {"Cone", -1.1f, 222.0f},
    });
    l.pickups = {{PowerKind::Shark, 0.0f, 54.0f}, {PowerKind::SharkGold, 0.0f, 139.0f}};
    l.diamonds.insert(l.diamonds.end(), {
        Line(0.0f, 120.0f, 124.0f, 3), Slant(-0.3f, 126.0f, -1.0f, 130.0f, 3), Slant(-0.6f, 132.0f, 0.0f, 136.0f, 3),
        Line(0.0f, 203.0f, 212.0f, 5), Slant(-0.3f, 214.0f, -0.9f, 218.0f, 3), Slant(-0.6f, 220.0f, 0.9f, 225.0f, 3),
    });
    return l;
}

// Map15: the squid dives into the water, swims across big and quick and jumps out a second before its end,
// twice.
Layout Squid()
{
    Layout l{"Map15", 216.0f, 149u};
    WarmUp(l);
    l.water = {{63.0f, 102.0f}, {144.0f, 183.0f}};
    l.obstacles.insert(l.obstacles.end(), {
        {"Block", 0.0f, 118.0f}, {"Barrier", -0.9f, 126.0f}, {"Crate", 1.1f, 200.0f}, {"Block", -1.1f, 208.0f},
    });
    l.pickups = {{PowerKind::Squid, 0.0f, 54.0f}, {PowerKind::Squid, 0.0f, 135.0f}};
    l.diamonds.insert(l.diamonds.end(), {
        Line(0.9f, 113.0f, 120.0f, 4), Slant(0.6f, 122.0f, 0.9f, 126.0f, 3), Slant(0.6f, 128.0f, 0.0f, 132.0f, 3),
        Line(0.0f, 192.0f, 197.0f, 3), Slant(-0.3f, 199.0f, -1.0f, 203.0f, 3), Slant(-0.6f, 205.0f, 0.9f, 212.0f, 4),
    });
    return l;
}

// Map16: long ice across the whole track: a plain runner breaks it and falls through, the penguin is too
// light to crack it. A lane of ice to steer round first, then two crossings.
Layout Penguin()
{
    Layout l{"Map16", 204.0f, 151u};
    WarmUp(l);
    l.ice = {FullIce(63.0f), FullIce(75.5f), {-0.8f, 103.0f, true}, FullIce(144.0f), FullIce(156.5f)};
    l.obstacles.insert(l.obstacles.end(), {
        {"Block", 0.9f, 96.0f}, {"Barrier", 0.9f, 116.0f}, {"Cone", -1.1f, 126.0f}, {"Pillar", 1.1f, 178.0f},
        {"Block", -1.1f, 190.0f},
    });
    l.pickups = {{PowerKind::Penguin, 0.0f, 54.0f}, {PowerKind::Penguin, 0.0f, 135.0f}};
    l.diamonds.insert(l.diamonds.end(), {
        Line(0.0f, 89.0f, 93.0f, 3), Line(-0.9f, 96.0f, 101.0f, 3), Line(0.9f, 104.0f, 110.0f, 4),
        Slant(0.5f, 113.0f, -0.6f, 118.0f, 3), Line(0.0f, 122.0f, 132.0f, 5),
        Line(0.0f, 170.0f, 174.0f, 3), Slant(-0.3f, 176.0f, -0.9f, 180.0f, 3), Slant(-0.6f, 183.0f, 0.9f, 196.0f, 6),
    });
    return l;
}

// The bonus maps, chosen on the home screen for a video in place of the level (a win on one keeps the level):
// an animal twice over, with more diamonds than a level and a way that only the animal finds.

// Ram: two rams, each bounding over three chasms and through diamond walls; nothing but a ram crosses the walls.
Layout RamBonus()
{
    Layout l{"Ram", 168.0f, 211u};
    l.bonusMap = true;
    l.obstacles = {
        {"Cone", 1.1f, 13.0f},
        {"Barrier", -0.9f, 30.0f}, {"Barrier", 0.9f, 30.0f}, {"Block", -1.1f, 44.5f}, {"Block", 1.1f, 44.5f},
        {"Cone", -1.1f, 72.0f}, {"Cone", 1.1f, 80.0f},
        {"Barrier", -0.9f, 108.0f}, {"Barrier", 0.9f, 108.0f}, {"Block", -1.1f, 122.5f}, {"Block", 1.1f, 122.5f},
        {"Block", 0.0f, 152.0f},
    };
    l.holes = {
        {-TRACK_HALF_WIDTH, TRACK_HALF_WIDTH, 24.0f, 27.0f},
        {-TRACK_HALF_WIDTH, TRACK_HALF_WIDTH, 33.0f, 42.0f},
        {-TRACK_HALF_WIDTH, TRACK_HALF_WIDTH, 48.0f, 63.0f},
        {-TRACK_HALF_WIDTH, TRACK_HALF_WIDTH, 102.0f, 105.0f},
        {-TRACK_HALF_WIDTH, TRACK_HALF_WIDTH, 111.0f, 120.0f},
        {-TRACK_HALF_WIDTH, TRACK_HALF_WIDTH, 126.0f, 141.0f},
    };
    l.walls = {FullWall(21.0f, 10), FullWall(46.5f, 10), FullWall(99.0f, 10), FullWall(124.5f, 10)};
    l.pickups = {{PowerKind::Ram, 0.0f, 17.0f}, {PowerKind::Ram, 0.0f, 95.0f}};
    l.diamonds = {
        Line(0.0f, 5.0f, 9.0f, 3), Arc(0.0f, 11.0f, 0.0f, 16.0f, 3, -1.0f),
        Line(0.0f, 28.5f, 31.5f, 2), Line(0.0f, 43.0f, 45.0f, 2), Line(0.0f, 64.5f, 69.0f, 3),
        Slant(0.0f, 71.0f, 0.0f, 76.0f, 3), Arc(0.0f, 78.0f, 0.0f, 84.0f, 4, -1.0f), Line(0.0f, 86.0f, 93.0f, 5),
        Line(0.0f, 106.5f, 109.5f, 2), Line(0.0f, 121.0f, 123.0f, 2), Line(0.0f, 142.5f, 147.0f, 3),
        Slant(0.0f, 149.0f, 0.9f, 151.0f, 2), Line(0.9f, 152.5f, 156.0f, 3), Slant(0.6f, 158.0f, 0.0f, 162.0f, 3),
        Line(0.0f, 163.5f, 166.0f, 2),
    };
    return l;
}

// Dragon: two dragons, each hovering over a long chasm with a line of diamonds high in the air for its flame.
Layout DragonBonus()
{
    Layout l{"Dragon", 180.0f, 223u};
    l.bonusMap = true;
    l.obstacles = {
        {"Block", 1.1f, 13.0f}, {"Crate", -1.1f, 96.0f}, {"Crate", 1.1f, 96.0f}, {"Barrier", 0.0f, 168.0f},
    };
    l.holes = {
        {-TRACK_HALF_WIDTH, TRACK_HALF_WIDTH, 24.0f, 54.0f},
        {-TRACK_HALF_WIDTH, TRACK_HALF_WIDTH, 111.0f, 141.0f},
    };
    l.pickups = {{PowerKind::Dragon, 0.0f, 18.0f}, {PowerKind::Dragon, 0.0f, 105.0f}};
    l.highDiamonds = {{38.0f, 52.0f, 8, 3.15f}, {125.0f, 139.0f, 8, 3.15f}};
    l.diamonds = {
        Line(0.0f, 5.0f, 9.0f, 3), Slant(-0.3f, 11.0f, -0.9f, 14.0f, 2), Slant(-0.6f, 15.5f, 0.0f, 16.0f, 1),
        Line(0.0f, 59.0f, 66.0f, 4), Slant(0.0f, 68.0f, -0.9f, 74.0f, 4), Line(-0.9f, 76.0f, 84.0f, 5),
        Slant(-0.9f, 86.0f, 0.0f, 92.0f, 4), Line(0.0f, 93.5f, 99.0f, 4), Line(0.0f, 101.0f, 103.0f, 2),
        Line(0.0f, 149.0f, 156.0f, 4), Slant(0.0f, 158.0f, 0.9f, 163.0f, 3), Slant(0.9f, 170.0f, 0.0f, 176.0f, 4),
    };
    return l;
}

// Wolf: a wolf leaps a run of hurdles by itself; then a gold wolf leaps three more and runs down a flock grazing
// past them, for a long stretch of diamonds. Nothing but a wolf gets over the hurdles.
Layout WolfBonus()
{
    Layout l{"Wolf", 234.0f, 239u};
    l.bonusMap = true;
    l.obstacles = {
        {"Block", 1.1f, 13.0f},
        {"Hurdle", 0.0f, 30.0f},  {"Hurdle", 0.0f, 44.0f},  {"Hurdle", 0.0f, 58.0f},
        {"Hurdle", 0.0f, 90.0f},  {"Hurdle", 0.0f, 106.0f}, {"Hurdle", 0.0f, 122.0f},
        {"Block", 1.1f, 206.0f},  {"Barrier", -0.9f, 214.0f}, {"Pillar", 1.1f, 222.0f},
    };
    l.pickups = {{PowerKind::Wolf, 0.0f, 18.0f}, {PowerKind::WolfGold, 0.0f, 80.0f}};
    l.sheep = {{0.0f, 136.0f}, {-0.8f, 140.0f}, {0.7f, 143.0f}, {0.0f, 147.0f}, {-0.6f, 151.0f}, {0.8f, 154.0f}};
    l.diamonds = {
        Line(0.0f, 4.0f, 7.0f, 3), Slant(-0.3f, 8.5f, -0.6f, 11.0f, 2), Slant(-0.4f, 12.5f, 0.0f, 15.0f, 2),
        // Past each hurdle, where the wolf comes down.
        Line(0.0f, 32.0f, 34.5f, 3), Line(0.0f, 46.0f, 48.5f, 3), Line(0.0f, 60.0f, 65.0f, 4),
        Slant(0.3f, 67.0f, 0.6f, 71.0f, 3), Slant(0.4f, 73.0f, 0.0f, 77.0f, 3),
        Line(0.0f, 93.0f, 95.5f, 3), Line(0.0f, 109.0f, 111.5f, 3), Line(0.0f, 125.0f, 130.0f, 4),
        Line(0.0f, 160.0f, 180.0f, 9), Slant(0.3f, 184.0f, 0.9f, 190.0f, 4), Line(0.9f, 192.0f, 202.0f, 5),
        Slant(0.4f, 204.0f, -0.6f, 210.0f, 4), Line(-0.6f, 212.0f, 218.0f, 3), Slant(-0.3f, 220.0f, 0.0f, 226.0f, 3),
        Line(0.0f, 228.0f, 231.0f, 2),
    };
    return l;
}

// Map20: hurdles across the whole track that no runner steers round; a wolf before each run of them leaps them
// by itself, as its look-ahead meets them. Diamonds lie just past each hurdle, never in the wolf's sight of the
// next one.
Layout Wolf()
{
    Layout l{"Map20", 204.0f, 207u};
    l.obstacles = {
        {"Block", 1.1f, 14.0f},    {"Barrier", -0.9f, 24.0f}, {"Cone", 0.0f, 33.0f},     {"Crate", -1.1f, 42.0f},
        {"Hurdle", 0.0f, 62.0f},   {"Hurdle", 0.0f, 76.0f},   {"Hurdle", 0.0f, 90.0f},
        {"Pillar", 1.1f, 112.0f},  {"Barrier", -0.9f, 120.0f},
        {"Hurdle", 0.0f, 140.0f},  {"Hurdle", 0.0f, 154.0f},  {"Hurdle", 0.0f, 168.0f},
        {"Block", -1.1f, 186.0f},  {"Cone", 0.6f, 194.0f},
    };
    l.pickups = {{PowerKind::Wolf, 0.0f, 50.0f}, {PowerKind::Wolf, 0.0f, 128.0f}};
    l.diamonds = {
        Line(0.0f, 5.0f, 11.0f, 4), Slant(-0.3f, 12.5f, -0.9f, 16.0f, 3), Line(-0.9f, 17.5f, 21.0f, 2),
        Slant(-0.4f, 23.0f, 0.9f, 27.0f, 3), Line(0.9f, 28.5f, 35.0f, 4), Slant(0.6f, 37.0f, 0.0f, 41.0f, 3),
        Line(0.0f, 43.0f, 47.0f, 3),
        // Past each hurdle, where the wolf comes down.
        Line(0.0f, 64.0f, 66.5f, 3), Line(0.0f, 78.0f, 80.5f, 3), Line(0.0f, 92.0f, 97.0f, 4),
        Slant(0.3f, 99.0f, 0.9f, 104.0f, 3), Line(0.9f, 105.5f, 110.0f, 3), Slant(0.5f, 114.0f, 0.0f, 118.0f, 3),
        Line(0.0f, 121.0f, 125.0f, 3),
        Line(0.0f, 142.0f, 144.5f, 3), Line(0.0f, 156.0f, 158.5f, 3), Line(0.0f, 170.0f, 175.0f, 4),
        Slant(-0.3f, 177.0f, -0.9f, 181.0f, 3), Line(-0.9f, 182.5f, 184.0f, 2), Slant(-0.5f, 188.0f, 0.0f, 192.0f, 3),
        Line(0.0f, 196.0f, 201.0f, 3),
    };
    return l;
}

// Map22: chasms across the whole track with a chain of ropes over each; a monkey before each flips up, swings
// from rope to rope and lands on the far side.
Layout Monkey()
{
    // The second monkey comes after the first one's scheduled end: taken sooner, that end would cut its flight.
    Layout l{"Map22", 222.0f, 229u};
    l.obstacles = {
        {"Block", -1.1f, 14.0f},  {"Barrier", 0.9f, 24.0f}, {"Crate", 0.0f, 34.0f},    {"Cone", -1.0f, 44.0f},
        {"Pillar", 1.1f, 110.0f}, {"Barrier", -0.9f, 120.0f}, {"Block", 1.1f, 130.0f}, {"Cone", 0.0f, 140.0f},
        {"Block", 1.1f, 204.0f},  {"Cone", -0.6f, 212.0f},
    };
    l.holes = {{-TRACK_HALF_WIDTH, TRACK_HALF_WIDTH, 63.0f, 99.0f}, {-TRACK_HALF_WIDTH, TRACK_HALF_WIDTH, 156.0f, 189.0f}};
    // Half a unit off the middle, where the camera runs: it passes beside each cord, not through it.
    l.ropes = {{0.5f, 69.0f}, {0.5f, 77.0f}, {0.5f, 85.0f}, {0.5f, 93.0f}, {0.5f, 162.0f}, {0.5f, 170.0f}, {0.5f, 178.0f}};
    l.pickups = {{PowerKind::Monkey, 0.5f, 60.0f}, {PowerKind::Monkey, 0.5f, 153.0f}};
    l.diamonds = {
        Line(0.0f, 5.0f, 11.0f, 4), Slant(0.3f, 12.5f, 0.9f, 16.0f, 3), Line(0.9f, 17.5f, 21.0f, 2),
        Slant(0.4f, 23.0f, -0.9f, 27.0f, 3), Line(-0.9f, 28.5f, 32.0f, 3), Slant(-0.6f, 36.0f, 0.6f, 40.0f, 3),
        Slant(0.4f, 46.0f, 0.5f, 50.0f, 3), Line(0.5f, 52.0f, 56.0f, 3),
        Line(0.0f, 104.0f, 106.0f, 2), Slant(-0.3f, 107.5f, -0.9f, 111.0f, 3), Line(-0.9f, 112.5f, 116.0f, 3),
        Slant(-0.4f, 118.0f, 0.9f, 122.0f, 3), Line(0.9f, 123.5f, 127.0f, 3), Slant(0.6f, 132.0f, -0.6f, 137.0f, 3),
        Slant(-0.6f, 142.0f, 0.5f, 146.0f, 3), Line(0.5f, 147.5f, 150.0f, 2),
        Line(0.0f, 196.0f, 200.0f, 3), Slant(-0.3f, 202.0f, -0.9f, 206.0f, 3), Slant(-0.6f, 208.0f, 0.6f, 216.0f, 4),
        Line(0.0f, 218.0f, 220.0f, 2),
    };
    return l;
}

// Map21: a gold wolf leaps three hurdles across the whole track, then runs into a flock of sheep grazing past
// them, which flee down the track and are caught one by one.
Layout GoldWolf()
{
    Layout l{"Map21", 204.0f, 211u};
    l.obstacles = {
        {"Barrier", 0.9f, 14.0f}, {"Block", -1.1f, 24.0f}, {"Crate", 1.1f, 33.0f},  {"Cone", 0.0f, 42.0f},
        {"Hurdle", 0.0f, 60.0f},  {"Hurdle", 0.0f, 76.0f}, {"Hurdle", 0.0f, 92.0f},
        {"Block", 1.1f, 176.0f},  {"Barrier", -0.9f, 184.0f}, {"Pillar", 1.1f, 192.0f},
    };
    l.pickups = {{PowerKind::WolfGold, 0.0f, 50.0f}};
    l.sheep = {{0.0f, 106.0f}, {-0.8f, 110.0f}, {0.7f, 113.0f}, {0.0f, 117.0f}, {-0.6f, 121.0f}, {0.8f, 124.0f}};
    l.diamonds = {
        Line(0.0f, 5.0f, 11.0f, 4), Slant(-0.3f, 12.5f, -0.9f, 16.0f, 3), Line(-0.9f, 17.5f, 20.0f, 2),
        Slant(-0.4f, 22.0f, 0.6f, 26.0f, 3), Line(0.6f, 27.5f, 30.0f, 2), Slant(0.3f, 35.0f, -0.6f, 39.0f, 3),
        Slant(-0.4f, 44.0f, 0.0f, 47.0f, 2),
        // Past each hurdle, where the wolf comes down.
        Line(0.0f, 63.0f, 65.5f, 3), Line(0.0f, 79.0f, 81.5f, 3), Line(0.0f, 95.0f, 100.0f, 4),
        Line(0.0f, 130.0f, 150.0f, 9), Slant(0.3f, 154.0f, 0.9f, 160.0f, 4), Line(0.9f, 162.0f, 172.0f, 5),
        Slant(0.4f, 174.0f, -0.6f, 180.0f, 4), Line(-0.6f, 182.0f, 188.0f, 3), Slant(-0.3f, 190.0f, 0.0f, 196.0f, 3),
        Line(0.0f, 198.0f, 201.0f, 2),
    };
    return l;
}

// The run up to an introduction's pickup in the middle at z 60: cones on both sides funnel the runner to it, and
// a runner who would rather not turn steers out round it.
void Funnel(Layout& l, float z)
{
    l.obstacles.push_back({"Cone", -1.05f, z - 5.0f});
    l.obstacles.push_back({"Cone", 1.05f, z - 5.0f});
}

// Map17: the leopard's sprint down a long straight lined with diamonds; later the gold leopard, faster and
// longer, down another. Speed never opens a way: the map introduces them, and a runner who keeps out of their
// pickups gets through as well.
Layout Leopard()
{
    Layout l{"Map17", 210.0f, 173u};
    l.introduction = true;
    l.obstacles = {
        {"Block", 1.1f, 14.0f}, {"Barrier", -0.9f, 24.0f}, {"Crate", 0.0f, 33.0f}, {"Cone", 1.1f, 42.0f},
        {"Pillar", -1.1f, 110.0f}, {"Barrier", 0.9f, 118.0f}, {"Block", -1.1f, 126.0f},
        {"Crate", 1.1f, 196.0f}, {"Cone", -0.6f, 204.0f},
    };
    Funnel(l, 60.0f);
    Funnel(l, 136.0f);
    l.pickups = {{PowerKind::Leopard, 0.0f, 60.0f}, {PowerKind::LeopardGold, 0.0f, 136.0f}};
    l.diamonds = {
        Line(0.0f, 5.0f, 11.0f, 4), Slant(-0.3f, 12.5f, -0.9f, 16.0f, 3), Line(-0.9f, 17.5f, 20.0f, 2),
        Slant(-0.4f, 22.0f, 0.9f, 26.0f, 3), Line(0.9f, 27.5f, 31.0f, 3), Slant(0.6f, 35.0f, -0.5f, 39.0f, 3),
        Slant(-0.3f, 44.0f, 0.0f, 48.0f, 3), Line(0.0f, 50.0f, 53.0f, 3),
        // The straights, three rows of diamonds down each.
        Line(0.0f, 63.0f, 100.0f, 25), Line(-0.9f, 64.0f, 99.0f, 15), Line(0.9f, 64.0f, 99.0f, 15),
        Slant(0.3f, 103.0f, -0.6f, 108.0f, 3), Slant(-0.3f, 112.0f, 0.4f, 116.0f, 3), Slant(0.0f, 120.0f, 0.3f, 124.0f, 2),
        Line(0.0f, 128.0f, 129.5f, 2),
        Line(0.0f, 139.0f, 188.0f, 33), Line(-0.9f, 140.0f, 187.0f, 20), Line(0.9f, 140.0f, 187.0f, 20),
        Slant(-0.3f, 191.0f, -0.6f, 194.0f, 2), Slant(-0.3f, 198.0f, 0.4f, 202.0f, 3), Line(0.0f, 205.5f, 207.0f, 2),
    };
    return l;
}

// Map18: the kangaroo bounds, twice the runner's size, across a wide-open stretch with arcs of diamonds to
// either side. Its size never opens a way: the map introduces it, and a runner who keeps out of its pickup gets
// through as well.
Layout Kangaroo()
{
    Layout l{"Map18", 192.0f, 181u};
    l.introduction = true;
    l.obstacles = {
        {"Barrier", 0.9f, 14.0f}, {"Block", -1.1f, 24.0f}, {"Crate", 1.1f, 33.0f}, {"Cone", 0.0f, 42.0f},
        {"Pillar", 1.1f, 112.0f}, {"Barrier", -0.9f, 122.0f}, {"Block", 1.1f, 132.0f}, {"Crate", -1.1f, 142.0f},
        {"Cone", 0.0f, 152.0f}, {"Barrier", 0.9f, 162.0f}, {"Block", -1.1f, 172.0f}, {"Crate", 1.1f, 182.0f},
    };
    Funnel(l, 60.0f);
    l.pickups = {{PowerKind::Kangaroo, 0.0f, 60.0f}};
    l.diamonds = {
        Line(0.0f, 5.0f, 11.0f, 4), Slant(-0.3f, 12.5f, -0.9f, 16.0f, 3), Line(-0.9f, 17.5f, 21.0f, 2),
        Slant(-0.4f, 23.0f, 0.9f, 27.0f, 3), Line(0.9f, 28.5f, 31.0f, 2), Slant(0.6f, 35.0f, -0.5f, 39.0f, 3),
        Slant(-0.3f, 44.0f, 0.0f, 48.0f, 3), Line(0.0f, 50.0f, 53.0f, 3),
        // The bounding stretch: arcs to either side, for a body twice as wide.
        Arc(0.0f, 64.0f, 0.0f, 76.0f, 7, 1.0f), Arc(0.0f, 78.0f, 0.0f, 90.0f, 7, -1.0f),
        Arc(0.0f, 92.0f, 0.0f, 104.0f, 7, 1.0f),
        Slant(0.3f, 106.0f, -0.6f, 110.0f, 3), Slant(-0.3f, 114.0f, 0.4f, 119.0f, 3), Slant(0.0f, 125.0f, 0.0f, 129.0f, 3),
        Slant(-0.3f, 134.0f, 0.0f, 139.0f, 3), Slant(0.4f, 145.0f, 0.6f, 149.0f, 3), Slant(0.3f, 155.0f, -0.4f, 159.0f, 3),
        Slant(-0.3f, 165.0f, 0.4f, 169.0f, 3), Slant(0.0f, 175.0f, -0.4f, 179.0f, 3), Line(0.0f, 185.0f, 189.0f, 3),
    };
    return l;
}

} // namespace

std::vector<Layout> Layouts()
{
    return {FirstSteps(), Crossings(), Gauntlet(), MovingParts(), Timing(), Everything(),
            Bull(),       Rhino(),     Bear(),     Ram(),     Eagle(),   Beetle(), Dragon(), Bats(),
            Shark(),      Squid(),     Penguin(),  Leopard(), Kangaroo(), Snake(), Wolf(), GoldWolf(), Monkey(),
            RamBonus(),   DragonBonus(), WolfBonus()};
}

} // namespace MapGen
