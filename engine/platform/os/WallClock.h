#pragma once

#include <cstdint>
#include <optional>

namespace Engine {

/// The calendar time of the device, for records that outlive the process (first-run time, statistics).
/// Game logic measures durations with Time, never with this clock.
class WallClock {
public:
    /// Milliseconds since 1970-01-01 00:00 UTC.
    static int64_t UnixTimeMilliseconds();
    /// Tests pin the clock to a value; nullopt goes back to the device's clock.
    static void ForceUnixTimeMilliseconds(std::optional<int64_t> milliseconds);
};

} // namespace Engine
