#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// Command-line options of the runner program.
struct RunnerOptions {
    bool help = false;
    bool headless = false;
    int frames = 0;          // 0 (not given; --frames takes 1 or more): until the game ends, or a default length headless
    uint64_t seed = 1;
    double frameTime = 1.0 / 60.0;
    std::string dataDir;     // empty: the user's data folder
    std::string screenshot;  // write the last frame there as a PNG (needs a display)
    std::string scene;       // scene to load at start; empty: the game's main scene when there is one
    std::vector<std::string> configOverrides; // framework settings, "key=value"
    bool autoplay = false;
    int levels = 3;
    int level = 0;           // level to start at, from 1; 0: the saved one

    /// False with a message for unknown options or bad values.
    bool Parse(int argc, char** argv, std::string& error);
    static std::string Usage();
};
