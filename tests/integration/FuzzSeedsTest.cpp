#include "fuzz/FuzzEntries.h"

#include "engine/base/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> InputsIn(const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().filename().string().front() != '.')
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class FuzzSeedsTest : public ::testing::TestWithParam<Fuzz::Target> {};

// Every seed goes through the fuzz target's own body: none may break a promise, and the ones named "valid-" must
// be accepted, so a seed that stops parsing is noticed instead of quietly fuzzing the refusal path only.
TEST_P(FuzzSeedsTest, SeedsAreHandledAndValidOnesAccepted)
{
    const Fuzz::Target target = GetParam();
    const std::vector<fs::path> seeds = InputsIn(fs::path(RUNNER_SOURCE_DIR) / "fuzz/seeds" / target.name);
    ASSERT_FALSE(seeds.empty()) << "no seeds for " << target.name;
    bool anyValid = false;
    for (const fs::path& seed : seeds) {
        Engine::LogCapture quiet;
        const Fuzz::Outcome outcome = target.run(ReadAll(seed));
        EXPECT_EQ(outcome.fault, "") << seed.filename();
        if (seed.filename().string().rfind("valid-", 0) == 0) {
            anyValid = true;
            EXPECT_TRUE(outcome.accepted) << seed.filename() << " should parse";
        }
    }
    EXPECT_TRUE(anyValid) << target.name << " has no valid seed";
}

// Inputs that once found a fault stay here for good.
TEST_P(FuzzSeedsTest, RegressionsStayFixed)
{
    const Fuzz::Target target = GetParam();
    const fs::path folder = fs::path(RUNNER_SOURCE_DIR) / "fuzz/regressions" / target.name;
    ASSERT_TRUE(fs::is_directory(folder)) << folder;
    for (const fs::path& input : InputsIn(folder)) {
        Engine::LogCapture quiet;
        EXPECT_EQ(target.run(ReadAll(input)).fault, "") << input.filename();
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzSeedsTest, ::testing::ValuesIn(Fuzz::Targets()),
                         [](const ::testing::TestParamInfo<Fuzz::Target>& param) { return std::string(param.param.name); });

} // namespace
