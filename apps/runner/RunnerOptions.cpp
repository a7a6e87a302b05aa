/*
 * Turns the command line into the fields of RunnerOptions and supplies the help text. Parse walks
 * the arguments once, left to right, and stops at the first bad one with a message; numeric values
 * go through ParseNumber, which accepts a text only as a whole. Fields set before the failure keep
 * their new values, so the options are meant for use only after Parse returns true.
 */
#include "apps/runner/RunnerOptions.h"

#include <charconv>
#include <cstring>

namespace {

// from_chars skips no spaces and takes no leading plus sign, and comparing ptr with end refuses
// leftovers: "12" passes, while "12x", " 12" and "" fail. A number too large for T fails through
// ec, and so does "-1" for the unsigned seed.
template <class T>
bool ParseNumber(const char* text, T& out)
{
    const char* end = text + std::strlen(text);
    auto [ptr, ec] = std::from_chars(text, end, out);
    return ec == std::errc() && ptr == end;
}

} // namespace

// A repeated option overwrites the earlier value, except --config, which collects. --help does not
// end the walk, so a bad option after it still makes the call fail.
bool RunnerOptions::Parse(int argc, char** argv, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Moves i onto the value, so the loop does not read it as an option next. The argument is
        // taken as it stands, even when it starts with dashes.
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
            // 0 would read as "the default length" headless and "until closed" in a window: say so instead.
            if (!value(v) || !ParseNumber(v, frames) || frames < 1) {
                error = "--frames takes a whole number of frames (1 or more); leave it out for the default";
                return false;
            }
        } else if (arg == "--seed") {
            // The order of the tests matters: v is still null until value() has succeeded, and ||
            // stops before ParseNumber would read it.
            if (!value(v) || !ParseNumber(v, seed)) {
                error = "--seed takes a whole number";
                return false;
            }
        } else if (arg == "--data-dir") {
            // An empty text is refused because an empty dataDir already means the user's own
            // folder.
            if (!value(v) || !*v) {
                error = "--data-dir takes a folder";
                return false;
            }
            dataDir = v;
        } else if (arg == "--screenshot") {
            if (!value(v) || !*v) {
                error = "--screenshot takes a file name";
                return false;
            }
            screenshot = v;
        } else if (arg == "--scene") {
            if (!value(v) || !*v) {
                error = "--scene takes a resource path";
                return false;
            }
            scene = v;
        } else if (arg == "--config") {
            // Only the presence of "=" is checked here, so "key=" passes; whether the key exists
            // is not decided in this class.
            if (!value(v) || !std::strchr(v, '=')) {
                error = "--config takes key=value";
                return false;
            }
            configOverrides.emplace_back(v);
        } else if (arg == "--autoplay") {
            autoplay = true;
        } else if (arg == "--levels") {
            if (!value(v) || !ParseNumber(v, levels) || levels < 1) {
                error = "--levels takes a whole number of levels (1 or more)";
                return false;
            }
        } else if (arg == "--level") {
            // 0 is the field's mark for the saved level, so it cannot be asked for by number.
            if (!value(v) || !ParseNumber(v, level) || level < 1) {
                error = "--level takes a whole number, the level to start at (1 or more)";
                return false;
            }
        } else {
            error = "unknown option " + arg;
            return false;
        }
    }
    return true;
}

std::string RunnerOptions::Usage()
{
    // The defaults 600 and 3 are typed out here: change them together with DEFAULT_HEADLESS_FRAMES
    // in the runner's main.cpp and the initial value of levels.
    return "usage: runner [options]\n"
           "  --headless         run without a window, at a fixed frame time\n"
           "  --frames N         run N frames (1 or more), then quit; without it: 600 headless, until closed in a window\n"
           "  --seed S           seed of the random source (repeatable runs)\n"
           "  --data-dir DIR     keep saved progress in DIR instead of the user's data folder\n"
           "  --screenshot FILE  render in a hidden window and write the last frame as a PNG\n"
           "  --scene PATH       load another scene than the game's main scene\n"
           "  --config KEY=VALUE override a framework setting (repeatable)\n"
           "  --autoplay         let the bot play (with --levels N)\n"
           "  --levels N         levels the bot plays (default 3)\n"
           "  --level N          start at level N (from 1) instead of the saved one\n"
           "  --help             show this text\n";
}
