#pragma once

#include <chrono>
#include <functional>
#include <limits>
#include <thread>

/// How long a wait on the loopback server may go on: a time, and where the test counts frames, a number of steps.
struct LoopbackWaitLimit {
    std::chrono::milliseconds time = std::chrono::seconds(10);
    int steps = std::numeric_limits<int>::max();
};

/// Runs `step` (a frame, or a poll of the transfers) until `done` holds, giving the server's thread a moment after
/// each: frames never wait for the network, so a tight loop would starve it. False once the limit is reached.
inline bool WaitForLoopback(const std::function<bool()>& done, const std::function<void()>& step,
                            LoopbackWaitLimit limit = {})
{
    const auto deadline = std::chrono::steady_clock::now() + limit.time;
    for (int steps = 0; !done(); ++steps) {
        if (steps >= limit.steps || std::chrono::steady_clock::now() > deadline)
            return false;
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}
