#include "engine/base/Assert.h"

#include "engine/base/Log.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace Engine {
namespace {
Assert::Handler& CurrentHandler()
{
    static Assert::Handler handler;
    return handler;
}
} // namespace

void Assert::Fail(std::string_view expression, std::string_view message, const char* file, int line)
{
    if (CurrentHandler())
        CurrentHandler()(expression, message, file, line);
    std::string text = "assertion failed: " + std::string(expression);
    if (!message.empty())
        text += " (" + std::string(message) + ")";
    text += " at " + std::string(file) + ":" + std::to_string(line);
    Log::Error(text);
    // Straight to stderr too: a test may have silenced the console sink, and this line must be seen.
    std::fprintf(stderr, "%s\n", text.c_str());
    std::abort();
}

void Assert::SetHandler(Handler handler) { CurrentHandler() = std::move(handler); }

} // namespace Engine
