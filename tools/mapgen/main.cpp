// Writes the level maps (Src/Resources/Maps/Map<N>.json) from the layouts in Layouts.cpp.
//
// A layout lists what is on the track, along z: standing obstacles by prefab and x, moving ones with their
// timing, breakable walls, ice lanes and sheets, holes and water in the track, the diamonds, and the power
// pickups and decoys. The generator cuts the track into pieces around the holes and the water, paints hazard
// stripes at the holes' edges, fills the water stretches, puts the finish
// at the end and scatters the islands and trees beside the track, so every map has the same construction and a
// layout reads like the level it is.
//
// It checks each layout before writing it and refuses a bad one: things off the track, too near the start or
// the finish, standing in each other or over a hole; diamonds inside something, over the water or out of
// reach; and above all a track without a way through. Moving obstacles start when the map appears and the
// player sets off whenever they like, so the way is searched for every start time: whatever phase the
// obstacles are in when the runner gets there, a player steering at a human pace must find a lane. A map with
// power pickups must also need them: the runner who takes one is followed through its power (Proof.cpp
// says how), and without the pickups there must be no way to the finish.
//
//   mapgen [resource folder]     write every map (default Src/Resources, run from the repository root)
//   mapgen --check Map3          run the proof of one layout and print what it finds
//   mapgen --draw Map3           print a layout as text, the start at the top
//   mapgen --timeline Map3 74    print the lanes open at z 74 over time, as the moving obstacles pass
//   mapgen --power Ram           print how a power carries the runner from the pickup: distance, height, size
//
// The generated files are committed; run this again after changing a layout.

#include "Mapgen.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <string>
#include <vector>

using namespace MapGen;

int main(int argc, char** argv)
{
    const std::vector<Layout> layouts = Layouts();
    auto find = [&layouts](const char* name) -> const Layout* {
        for (const Layout& layout : layouts)
            if (layout.name == std::string(name))
                return &layout;
        std::fprintf(stderr, "mapgen: no layout called %s\n", name);
        return nullptr;
    };
    if (argc == 4 && std::strcmp(argv[1], "--timeline") == 0) {
        const Layout* layout = find(argv[2]);
        if (!layout)
            return 1;
        std::fputs(Timeline(*layout, std::stof(argv[3])).c_str(), stdout);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--draw") == 0) {
        const Layout* layout = find(argv[2]);
        if (!layout)
            return 1;
        std::fputs(Draw(*layout).c_str(), stdout);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--check") == 0) {
        const Layout* layout = find(argv[2]);
        if (!layout)
            return 1;
        std::string notes;
        const std::string problems = Check(*layout, &notes);
        std::fputs(problems.empty() ? ("passes: " + notes + "\n").c_str() : problems.c_str(), stdout);
        return problems.empty() ? 0 : 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "--power") == 0) {
        for (size_t k = 0; k < std::size(GameFacts{}.powers); ++k) {
            const PowerKind kind = static_cast<PowerKind>(k);
            if (std::strcmp(argv[2], Profile(kind).name) == 0) {
                std::fputs(PowerMotion(kind).c_str(), stdout);
                return 0;
            }
        }
        std::fprintf(stderr, "mapgen: no power called %s\n", argv[2]);
        return 1;
    }
    const std::string root = argc > 1 ? argv[1] : "Src/Resources";
    int failures = 0;
    for (const Layout& layout : layouts) {
        std::string notes;
        const std::string problems = Check(layout, &notes);
        if (!problems.empty()) {
            std::fprintf(stderr, "mapgen: %s is not written:\n%s", layout.name, problems.c_str());
            ++failures;
            continue;
        }
        const std::string path = root + "/" + MapPath(layout) + ".json";
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << Generate(layout);
        if (!file) {
            std::fprintf(stderr, "mapgen: cannot write %s\n", path.c_str());
            ++failures;
            continue;
        }
        std::printf("mapgen: wrote %s (%.1f s of running, %zu obstacles, %zu moving, %zu walls, %zu ice, %zu holes, "
                    "%zu diamonds",
                    path.c_str(), static_cast<double>(layout.finishZ / Game().runnerSpeed), layout.obstacles.size(),
                    layout.movers.size(), layout.walls.size(), layout.ice.size(), layout.holes.size(),
                    DiamondPositions(layout).size());
        if (!layout.pickups.empty())
            std::printf(", %zu pickups, %zu decoys; %s", layout.pickups.size(), layout.decoys.size(), notes.c_str());
        std::printf(")\n");
    }
    return failures == 0 ? 0 : 1;
}
