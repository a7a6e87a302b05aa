// The runner program's command line: the parser on its own, and the program started as a child process for
// what the options do to a run.
#include "support/TempFolder.h"

#include "apps/runner/RunnerOptions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace {

/// Parses `args` (without the program name); false with the error when the parser refuses them.
bool ParseArgs(std::vector<std::string> args, RunnerOptions& options, std::string& error)
{
    args.insert(args.begin(), "runner");
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    return options.Parse(static_cast<int>(argv.size()), argv.data(), error);
}

TEST(RunnerOptionsTest, TheStartLevelIsAWholeNumberFromOne)
{
    struct Case {
        std::vector<std::string> args;
        int level; // -1: refused
    };
    const Case cases[] = {
        {{}, 0}, // the saved level
        {{"--level", "1"}, 1},
        {{"--level", "7"}, 7},
        {{"--headless", "--autoplay", "--level", "10", "--levels", "2"}, 10},
        {{"--level", "0"}, -1},
        {{"--level", "-3"}, -1},
        {{"--level", "2.5"}, -1},
        {{"--level", "seven"}, -1},
        {{"--level", "4x"}, -1},
        {{"--level", ""}, -1},
        {{"--level"}, -1},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& arg : c.args)
            shown += " '" + arg + "'";
        SCOPED_TRACE("runner" + shown);
        RunnerOptions options;
        std::string error;
        const bool parsed = ParseArgs(c.args, options, error);
        if (c.level < 0) {
            EXPECT_FALSE(parsed);
            EXPECT_EQ(error, "--level takes a whole number, the level to start at (1 or more)");
        } else {
            EXPECT_TRUE(parsed) << error;
            EXPECT_EQ(options.level, c.level);
        }
    }
    // --levels is still the bot's count, not the start.
    RunnerOptions options;
    std::string error;
    ASSERT_TRUE(ParseArgs({"--levels", "4"}, options, error)) << error;
    EXPECT_EQ(options.levels, 4);
    EXPECT_EQ(options.level, 0);
    EXPECT_NE(RunnerOptions::Usage().find("--level N "), std::string::npos);
}

TEST(RunnerOptionsTest, TheFrameCountIsAWholeNumberFromOne)
{
    RunnerOptions options;
    std::string error;
    ASSERT_TRUE(ParseArgs({"--frames", "5"}, options, error)) << error;
    EXPECT_EQ(options.frames, 5);
    // 0 would quietly mean the default length: it is refused, with how to get the default.
    for (const char* frames : {"0", "-1", "many"}) {
        SCOPED_TRACE(frames);
        RunnerOptions refused;
        EXPECT_FALSE(ParseArgs({"--frames", frames}, refused, error));
        EXPECT_EQ(error, "--frames takes a whole number of frames (1 or more); leave it out for the default");
    }
}

/// The runner program with `args`, its standard output and error together; `status` is its exit code.
/// `environment` goes before the program as for env(1), e.g. "-u DISPLAY".
std::string RunRunner(const std::string& args, int& status, const std::string& environment = "")
{
    const std::string program = std::string(RUNNER_BINARY_DIR) + "/runner";
    status = -1;
    if (!std::filesystem::exists(program)) {
        ADD_FAILURE() << "the runner program is not built (the runner target): " << program;
        return {};
    }
    const std::string command = (environment.empty() ? "" : "env " + environment + " ") + program + " " + args;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "could not start " << program;
        return {};
    }
    std::string out;
    char buffer[4096];
    size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, read);
    const int result = ::pclose(pipe);
    status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return out;
}

TEST(RunnerProgramTest, ItStartsAtTheLevelAskedForAndRefusesABadOne)
{
    TempFolder data;
    int status = 0;
    // The bot's first attempt is the level asked for, whatever was saved; the save then moves on from there.
    std::string out = RunRunner("--headless --autoplay --levels 1 --level 3 --data-dir " + data.Path(), status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("\nlevel 3  Map2  won "), std::string::npos) << out;
    EXPECT_EQ(out.find("\nlevel 1 "), std::string::npos) << out;

    out = RunRunner("--headless --level 0 --data-dir " + data.Path(), status);
    EXPECT_EQ(status, 2);
    EXPECT_NE(out.find("runner: --level takes a whole number, the level to start at (1 or more)"), std::string::npos)
        << out;
    out = RunRunner("--help", status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("--level N"), std::string::npos) << out;
}

TEST(RunnerProgramTest, WhatCannotWorkStopsItBeforePlayingWithTheReason)
{
    TempFolder data;
    int status = 0;
    // A data folder that cannot be made (a file stands in its way): nothing would be saved, so no run.
    const std::string blocker = data.File("not-a-folder");
    std::FILE* file = std::fopen(blocker.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    std::string out = RunRunner("--headless --frames 5 --data-dir " + blocker + "/saves", status);
    EXPECT_EQ(status, 2) << out;
    EXPECT_NE(out.find("runner: cannot keep saved progress in " + blocker + "/saves"), std::string::npos) << out;
    EXPECT_EQ(out.find("runner: ran "), std::string::npos) << out;
    out = RunRunner("--headless --autoplay --levels 1 --data-dir " + blocker + "/saves", status);
    EXPECT_EQ(status, 2) << out;
    EXPECT_EQ(out.find("\nlevel 1 "), std::string::npos) << out;

    // A screenshot without a display.
    const std::string shot = data.File("shot.png");
    out = RunRunner("--screenshot " + shot + " --frames 2 --data-dir " + data.Path(), status,
                    "-u DISPLAY -u WAYLAND_DISPLAY");
    EXPECT_EQ(status, 2) << out;
    EXPECT_NE(out.find("runner: --screenshot needs a display"), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(shot));

    out = RunRunner("--headless --frames 0 --data-dir " + data.Path(), status);
    EXPECT_EQ(status, 2) << out;
    EXPECT_NE(out.find("runner: --frames takes a whole number of frames (1 or more)"), std::string::npos) << out;
    EXPECT_EQ(out.find("runner: ran "), std::string::npos) << out;

    // The same folder, usable, plays and says where its data went.
    out = RunRunner("--headless --frames 3 --data-dir " + data.Path(), status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("runner: ran 3 frames headless"), std::string::npos) << out;
}

} // namespace
