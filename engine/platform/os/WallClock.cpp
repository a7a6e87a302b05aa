/*
 * Returns the device's system clock as milliseconds since the Unix epoch, or the forced value,
 * unchanged, for as long as one is set.
 */
#include "engine/platform/os/WallClock.h"

#include <chrono>

namespace Engine {

namespace {
std::optional<int64_t> g_forced;
}

int64_t WallClock::UnixTimeMilliseconds()
{
    if (g_forced)
        return *g_forced;
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void WallClock::ForceUnixTimeMilliseconds(std::optional<int64_t> milliseconds)
{
    g_forced = milliseconds;
}

} // namespace Engine
