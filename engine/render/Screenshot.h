#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

/// The last frame the renderer drew, as pixels or as a PNG file.
class Screenshot {
public:
    /// RGBA8 of the last frame (interface included), top row first, alpha opaque. False without a device.
    [[nodiscard]] static bool Capture(std::vector<uint8_t>& rgba, int& width, int& height);
    /// Writes the last frame as a PNG; false with a reason naming the file.
    [[nodiscard]] static bool Write(const std::string& path, std::string& error);
};

} // namespace Engine
