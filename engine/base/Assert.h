/*
 * Checks conditions at run time and hands a failed one, with its source text and position, to
 * Assert::Fail.
 */
#pragma once

#include <functional>
#include <string_view>

namespace Engine {

/// Programmer errors stop the program with a message; tests may replace the handler to observe them.
class Assert {
public:
    using Handler = std::function<void(std::string_view expression, std::string_view message, const char* file, int line)>;
    // The handler runs first; if it returns, the program still aborts, so a test handler has to
    // throw to carry on.
    [[noreturn]] static void Fail(std::string_view expression, std::string_view message, const char* file, int line);
    static void SetHandler(Handler handler);
};

} // namespace Engine

// The loop makes the macro one statement, usable in an unbraced if/else; msg is evaluated only on
// failure.
#define QV_ASSERT_MSG(cond, msg)                                                                                 \
    do {                                                                                                         \
        if (!(cond))                                                                                             \
            ::Engine::Assert::Fail(#cond, (msg), __FILE__, __LINE__);                                            \
    } while (false)
#define QV_ASSERT(cond) QV_ASSERT_MSG(cond, "")
