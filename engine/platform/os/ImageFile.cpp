/*
 * Turns image bytes into RGBA8 pixels and pixels into PNG bytes, with both codecs working purely
 * on memory. Disk access goes through FileSystem: WritePng first runs EncodePng into a local
 * buffer, then hands the finished bytes over for an atomic replace. Failures come back as false
 * plus a text in `error`, which is left untouched on success.
 */
#include "engine/platform/os/ImageFile.h"

#include "engine/platform/os/FileSystem.h"

#include <limits>
#include <string_view>

// The one place that compiles the image codecs.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace Engine {

bool ImageFile::Decode(const uint8_t* data, size_t size, Image& out, std::string& error)
{
    // Reset first, so every failure below leaves an empty 0 x 0 image instead of the caller's old
    // pixels.
    out = Image{};
    if (!data || size == 0) {
        error = "empty file";
        return false;
    }
    // The decoder takes its length as an int, so a larger size would be mangled by the cast below.
    if (size > static_cast<size_t>(std::numeric_limits<int>::max())) {
        error = "file too large";
        return false;
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    // The final 4 forces RGBA output whatever the file holds; `channels` receives the file's own
    // count and is not used.
    stbi_uc* pixels = stbi_load_from_memory(data, static_cast<int>(size), &width, &height, &channels, 4);
    if (!pixels) {
        const char* reason = stbi_failure_reason();
        error = reason ? reason : "unknown image format";
        return false;
    }
    out.width = width;
    out.height = height;
    // Widening before multiplying keeps the byte count out of int arithmetic. The pixels are
    // copied because the decoder's buffer must go back through stbi_image_free.
    out.rgba.assign(pixels, pixels + static_cast<size_t>(width) * height * 4);
    stbi_image_free(pixels);
    return true;
}

bool ImageFile::EncodePng(int width, int height, const uint8_t* rgba, bool bottomRowFirst, std::vector<uint8_t>& out,
                          std::string& error)
{
    // The encoder callback only appends, so leftover bytes would end up in front of the PNG
    // signature.
    out.clear();
    if (width <= 0 || height <= 0 || !rgba) {
        error = "no pixels to write";
        return false;
    }
    // For 2 x 3 pixels the stride is 8; bottom row first starts at byte 16 and steps by -8,
    // reading offsets 16, 8, 0.
    const int stride = width * 4;
    // A negative stride walks the rows from the last one, turning a GPU read-back the right way up.
    const uint8_t* first = bottomRowFirst ? rgba + static_cast<size_t>(height - 1) * stride : rgba;
    // This is a global of the library, shared by all its PNG writes.
    stbi_write_png_compression_level = 6;
    const int ok = stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* bytes = static_cast<std::vector<uint8_t>*>(context);
            const auto* begin = static_cast<const uint8_t*>(data);
            bytes->insert(bytes->end(), begin, begin + size);
        },
        &out, width, height, 4, first, bottomRowFirst ? -stride : stride);
    if (!ok) {
        error = "PNG encoding failed";
        return false;
    }
    return true;
}

bool ImageFile::WritePng(const std::string& path, int width, int height, const uint8_t* rgba, bool bottomRowFirst,
                         std::string& error)
{
    std::vector<uint8_t> png;
    if (!EncodePng(width, height, rgba, bottomRowFirst, png, error)) {
        error = path + ": " + error;
        return false;
    }
    // Reached only with a complete PNG, so a failed encode leaves an existing file as it was.
    if (!FileSystem::WriteFileAtomic(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()))) {
        error = path + ": cannot write the file";
        return false;
    }
    return true;
}

} // namespace Engine
