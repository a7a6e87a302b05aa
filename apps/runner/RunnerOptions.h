#pragma once

#include <cstdint>
#include <string>

/// Command-line options of the runner program.
struct RunnerOptions {
    bool help = false;
    bool headless = false;
    int frames = 0;          // 0: run until the game ends (or a default length headless)
    uint64_t seed = 1;
    double frameTime = 1.0 / 60.0;
    std::string dataDir;     // empty: the user's data folder

    /// False with a message for unknown options or bad values.
    bool Parse(int argc, char** argv, std::string& error);
    static std::string Usage();
};
