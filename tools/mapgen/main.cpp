// Writes the level maps (Src/Resources/Maps/Map<N>.json) from the layouts below.
//
// A layout lists what stands on the track, row by row along z: obstacles by prefab and x, and holes in the
// track. The generator cuts the track into pieces around the holes, paints hazard stripes at their edges,
// puts the finish at the end and scatters the islands and trees beside the track, so every map has the same
// construction and a layout reads like the level it is. It checks each layout before writing it (rows inside
// the track, the first row far enough from the start, the run length) and refuses a bad one.
//
//   mapgen [resource folder]      (default: Src/Resources, run from the repository root)
//
// The generated files are committed; run this again after changing a layout.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The track and the runner, as the game has them.
constexpr float TRACK_HALF_WIDTH = 1.8f; // the track spans x from -1.8 to 1.8
constexpr float STEER_LIMIT = 1.25f;     // the runner's centre stays within this distance of the middle
constexpr float RUNNER_SPEED = 6.0f;     // world units per second
constexpr float TILE = 3.0f;             // track pieces are this long; holes start and end on piece borders
constexpr float TRACK_START = -12.0f;    // behind the camera at the start
constexpr float AFTER_FINISH = 24.0f;    // track beyond the finish line
constexpr float MIN_SECONDS_AHEAD = 2.0f; // nothing stands closer to the start than this much running
constexpr float MIN_RUN_SECONDS = 25.0f;
constexpr float MAX_RUN_SECONDS = 40.0f;
constexpr float SEA_PATCH = 80.0f;

struct Obstacle {
    const char* prefab; // under Prefabs/Obstacles/
    float x;
    float z;
};

/// A missing part of the track: from x0 to x1 across, from z0 to z1 along.
struct Hole {
    float x0, x1, z0, z1;
};

struct Layout {
    const char* name;
    float finishZ;
    std::vector<Obstacle> obstacles;
    std::vector<Hole> holes;
    uint32_t scenerySeed;
};

// Widths of the obstacle kinds across the track, for the checks.
float HalfWidthOf(const std::string& prefab)
{
    if (prefab == "Block" || prefab == "Crate")
        return 0.45f;
    if (prefab == "Cone")
        return 0.275f;
    if (prefab == "Pillar")
        return 0.3f;
    if (prefab == "Barrier")
        return 0.8f;
    if (prefab == "Wall")
        return 1.2f;
    return -1.0f;
}

// Map0: one thing at a time, rows 14 to 16 units apart (well over two seconds), one small hole.
Layout FirstSteps()
{
    return {"Map0",
            168.0f,
            {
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
            },
            {
                {-TRACK_HALF_WIDTH, -0.2f, 78.0f, 84.0f},
            },
            11u};
}

// Map1: rows about 11 units apart, walls that leave one edge, holes on either side and in the middle.
Layout Crossings()
{
    return {"Map1",
            198.0f,
            {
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
            },
            {
                {0.2f, TRACK_HALF_WIDTH, 36.0f, 42.0f},
                {-0.6f, 0.6f, 81.0f, 87.0f},
                {-TRACK_HALF_WIDTH, -0.2f, 117.0f, 123.0f},
                {0.3f, TRACK_HALF_WIDTH, 165.0f, 171.0f},
            },
            23u};
}

// Map2: rows 8 or 9 units apart, walls from side to side, long holes with narrow ways past, and a bridge.
Layout Gauntlet()
{
    return {"Map2",
            234.0f,
            {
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
            },
            {
                {-TRACK_HALF_WIDTH, -0.3f, 30.0f, 36.0f},
                {0.1f, TRACK_HALF_WIDTH, 66.0f, 75.0f},
                {-0.7f, 0.7f, 105.0f, 111.0f},
                {-TRACK_HALF_WIDTH, 0.0f, 123.0f, 132.0f},
                {0.4f, TRACK_HALF_WIDTH, 153.0f, 159.0f},
                {-TRACK_HALF_WIDTH, -0.4f, 189.0f, 195.0f},
                {0.4f, TRACK_HALF_WIDTH, 189.0f, 195.0f},
            },
            37u};
}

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

bool OnTileBorder(float z)
{
    const float steps = (z - TRACK_START) / TILE;
    return std::fabs(steps - std::round(steps)) < 1e-4f;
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
    for (const Obstacle& o : layout.obstacles) {
        const float half = HalfWidthOf(o.prefab);
        if (half < 0.0f)
            problems << "unknown obstacle kind " << o.prefab << "\n";
        else if (o.x - half < -TRACK_HALF_WIDTH - 0.15f || o.x + half > TRACK_HALF_WIDTH + 0.15f)
            problems << o.prefab << " at z " << o.z << " stands off the track\n";
        if (o.z < firstAllowed)
            problems << o.prefab << " at z " << o.z << " is less than " << MIN_SECONDS_AHEAD
                     << " s from the start\n";
        if (o.z > layout.finishZ - 4.0f)
            problems << o.prefab << " at z " << o.z << " stands in front of the finish\n";
    }
    for (const Hole& h : layout.holes) {
        if (!OnTileBorder(h.z0) || !OnTileBorder(h.z1) || h.z1 <= h.z0)
            problems << "the hole from z " << h.z0 << " to " << h.z1 << " does not start and end on piece borders\n";
        if (h.z0 < firstAllowed)
            problems << "the hole at z " << h.z0 << " is less than " << MIN_SECONDS_AHEAD << " s from the start\n";
        if (h.x0 >= h.x1)
            problems << "the hole at z " << h.z0 << " has no width\n";
        // The runner's centre must find ground somewhere across at every z of the hole.
        if (h.x0 <= -STEER_LIMIT && h.x1 >= STEER_LIMIT)
            problems << "the hole at z " << h.z0 << " leaves no way across\n";
    }
    return problems.str();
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
            w.Piece(index % 2 == 0 ? "Track/Floor" : "Track/FloorStripe", (a + b) * 0.5f, 0.0f, (z + z1) * 0.5f,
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

    for (const Obstacle& o : layout.obstacles)
        w.Piece(std::string("Obstacles/") + o.prefab, o.x, 0.0f, o.z);
    w.Group("Obstacles", 2);
    w.out << ",\n";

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

} // namespace

int main(int argc, char** argv)
{
    const std::string root = argc > 1 ? argv[1] : "Src/Resources";
    const Layout layouts[] = {FirstSteps(), Crossings(), Gauntlet()};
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
        std::printf("mapgen: wrote %s (%.1f s of running, %zu obstacles, %zu holes)\n", path.c_str(),
                    static_cast<double>(layout.finishZ / RUNNER_SPEED), layout.obstacles.size(),
                    layout.holes.size());
    }
    return failures == 0 ? 0 : 1;
}
