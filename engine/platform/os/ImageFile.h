#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

/// Image file formats in and out: decoding PNG/JPEG/BMP/TGA into RGBA8 and writing PNG screenshots.
class ImageFile {
public:
    /// RGBA8 pixels, rows top first as in the file.
    struct Image {
        int width = 0;
        int height = 0;
        std::vector<uint8_t> rgba;
    };

    /// False with the decoder's reason when the bytes are not an image it can read.
    [[nodiscard]] static bool Decode(const uint8_t* data, size_t size, Image& out, std::string& error);
    /// Encodes RGBA8 pixels as PNG in memory. `bottomRowFirst` for pixels read back from the GPU.
    [[nodiscard]] static bool EncodePng(int width, int height, const uint8_t* rgba, bool bottomRowFirst, std::vector<uint8_t>& out,
                          std::string& error);
    /// Encodes and writes a PNG file (replaced whole, never left half written).
    [[nodiscard]] static bool WritePng(const std::string& path, int width, int height, const uint8_t* rgba, bool bottomRowFirst,
                         std::string& error);
};

} // namespace Engine
