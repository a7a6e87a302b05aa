#include "apps/runner/RunnerOptions.h"

#include <charconv>
#include <cstring>

namespace {

template <class T>
bool ParseNumber(const char* text, T& out)
{
    const char* end = text + std::strlen(text);
    auto [ptr, ec] = std::from_chars(text, end, out);
    return ec == std::errc() && ptr == end;
}

} // namespace

bool RunnerOptions::Parse(int argc, char** argv, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](const char*& out) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        const char* v = nullptr;
        if (arg == "--help" || arg == "-h") {
            help = true;
        } else if (arg == "--headless") {
            headless = true;
        } else if (arg == "--frames") {
            if (!value(v) || !ParseNumber(v, frames) || frames < 0) {
                error = "--frames takes a whole number of frames";
                return false;
            }
        } else if (arg == "--seed") {
            if (!value(v) || !ParseNumber(v, seed)) {
                error = "--seed takes a whole number";
                return false;
            }
        } else if (arg == "--data-dir") {
            if (!value(v) || !*v) {
                error = "--data-dir takes a folder";
                return false;
            }
            dataDir = v;
        } else {
            error = "unknown option " + arg;
            return false;
        }
    }
    return true;
}

std::string RunnerOptions::Usage()
{
    return "usage: runner [options]\n"
           "  --headless         run without a window, at a fixed frame time\n"
           "  --frames N         run N frames, then quit\n"
           "  --seed S           seed of the random source (repeatable runs)\n"
           "  --data-dir DIR     keep saved progress in DIR instead of the user's data folder\n"
           "  --help             show this text\n";
}
