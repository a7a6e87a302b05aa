/*
 * Keeps an image in CPU memory and fills it from files, encoded bytes or generated patterns.
 * LoadFromFile reads the bytes and hands them to FromEncoded, which decodes them, turns the rows
 * over and stores them; the registered resource loader takes the same path. Replacing the buffer
 * or changing a sampling setting calls Touch() by itself, while SetPixel does not, so a run of
 * SetPixel calls needs one Apply() at the end. The buffer length stays equal to width x height x
 * bytes per pixel, and the pixel addressing depends on that.
 */
#include "engine/render/Texture.h"

#include "engine/assets/Resources.h"
#include "engine/platform/os/FileSystem.h"
#include "engine/platform/os/ImageFile.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {
// The constant exists so that the lambda runs during static initialisation and registers the
// loader without an explicit call.
const bool g_registered = [] {
    Resources::RegisterLoader<Texture>("texture", {".png", ".jpg", ".jpeg", ".tga", ".bmp"},
                                       [](const std::string& fullPath, const std::string& resourcePath,
                                          std::string& error) {
                                           auto texture = Texture::LoadFromFile(fullPath, error);
                                           // Decoding named the texture after its full path; the
                                           // resource path replaces that name. A null texture
                                           // passes through with the error already filled in.
                                           if (texture)
                                               texture->SetName(resourcePath);
                                           return texture;
                                       });
    return true;
}();

// Clamping comes before scaling, so colours outside 0..1 saturate instead of wrapping: 1.2 gives
// 255, and 0.5 gives 127.5, rounded to 128.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
} // namespace

// Negative sizes become 0 and give an empty buffer. The fill of 255 makes a new RGBA8 texture
// opaque white. _pixels must stay declared after the size and format members, because its
// initialiser reads them.
Texture::Texture(int width, int height, TextureFormat format)
    : _width(std::max(width, 0)), _height(std::max(height, 0)), _format(format),
      _pixels(static_cast<size_t>(_width) * _height * BytesPerPixel(), 255)
{
}

bool Texture::SetPixels(std::vector<uint8_t> pixels)
{
    // Only the total length is compared, so the bytes of a 2x8 image also pass for a 4x4 texture
    // of the same format.
    if (pixels.size() != static_cast<size_t>(_width) * _height * BytesPerPixel())
        return false;
    _pixels = std::move(pixels);
    Touch();
    return true;
}

bool Texture::Reset(int width, int height, TextureFormat format, std::vector<uint8_t> pixels)
{
    // Worked out from the new format, since BytesPerPixel() still answers for the old one here.
    const size_t bpp = format == TextureFormat::RGBA8 ? 4 : 1;
    // The signs are tested before the cast to size_t, which would turn a negative size into a huge
    // one. A refused call leaves the texture as it was.
    if (width < 0 || height < 0 || pixels.size() != static_cast<size_t>(width) * height * bpp)
        return false;
    _width = width;
    _height = height;
    _format = format;
    _pixels = std::move(pixels);
    Touch();
    return true;
}

void Texture::SetPixel(int x, int y, const Color& color)
{
    if (x < 0 || y < 0 || x >= _width || y >= _height)
        return;
    // Widened to size_t before multiplying, so large images do not overflow int. In an RGBA8
    // texture 4 wide, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
    uint8_t* p = &_pixels[(static_cast<size_t>(y) * _width + x) * BytesPerPixel()];
    if (_format == TextureFormat::R8) {
        p[0] = ToByte(color.r);
        return;
    }
    p[0] = ToByte(color.r);
    p[1] = ToByte(color.g);
    p[2] = ToByte(color.b);
    p[3] = ToByte(color.a);
}

Color Texture::GetPixel(int x, int y) const
{
    // Must come before the clamps: with a size of 0 their upper bound would be -1, below the lower
    // one, which std::clamp does not allow.
    if (_width == 0 || _height == 0)
        return Color::Clear();
    // Reads outside the image return the nearest edge pixel, whereas SetPixel ignores writes
    // there.
    x = std::clamp(x, 0, _width - 1);
    y = std::clamp(y, 0, _height - 1);
    const uint8_t* p = &_pixels[(static_cast<size_t>(y) * _width + x) * BytesPerPixel()];
    if (_format == TextureFormat::R8)
        return {p[0] / 255.0f, p[0] / 255.0f, p[0] / 255.0f, 1.0f};
    return Color::FromBytes(p[0], p[1], p[2], p[3]);
}

void Texture::SetFilter(FilterMode filter)
{
    _filter = filter;
    Touch();
}

void Texture::SetWrap(WrapMode wrap)
{
    _wrap = wrap;
    Touch();
}

void Texture::SetMipmaps(bool mipmaps)
{
    _mipmaps = mipmaps;
    Touch();
}

std::shared_ptr<Texture> Texture::LoadFromFile(const std::string& path, std::string& error)
{
    std::string bytes;
    if (!FileSystem::ReadFile(path, bytes)) {
        error = path + ": cannot read the image file";
        return nullptr;
    }
    return FromEncoded(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), path, error);
}

std::shared_ptr<Texture> Texture::FromEncoded(const uint8_t* data, size_t size, const std::string& name,
                                              std::string& error)
{
    ImageFile::Image image;
    std::string reason;
    if (!ImageFile::Decode(data, size, image, reason)) {
        error = name + ": not a readable image (" + reason + ")";
        return nullptr;
    }
    auto texture = std::make_shared<Texture>(image.width, image.height);
    // Files store the top row first; the GPU wants the bottom row first.
    std::vector<uint8_t> flipped(image.rgba.size());
    // Four bytes per pixel, matching the RGBA8 default of the texture made above. With three rows,
    // target row 0 takes source row 2.
    const size_t row = static_cast<size_t>(image.width) * 4;
    for (int y = 0; y < image.height; ++y)
        std::copy_n(&image.rgba[static_cast<size_t>(image.height - 1 - y) * row], row, &flipped[y * row]);
    texture->SetPixels(std::move(flipped));
    texture->SetName(name);
    return texture;
}

std::shared_ptr<Texture> Texture::Checker(int size, int cells, const Color& a, const Color& b)
{
    size = std::max(size, 1);
    // At most one cell per pixel, so no cell vanishes.
    cells = std::clamp(cells, 1, size);
    auto texture = std::make_shared<Texture>(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Integer division spreads the remainder when cells do not divide the size: with size
            // 8 and 3 cells, x 0-2 is cell 0, 3-5 is cell 1 and 6-7 is cell 2.
            const int cx = x * cells / size;
            const int cy = y * cells / size;
            texture->SetPixel(x, y, (cx + cy) % 2 == 0 ? a : b);
        }
    texture->SetName("Checker");
    texture->Apply();
    return texture;
}

std::shared_ptr<Texture> Texture::Gradient(int width, int height, const Color& from, const Color& to, bool vertical)
{
    width = std::max(width, 1);
    height = std::max(height, 1);
    auto texture = std::make_shared<Texture>(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int i = vertical ? y : x;
            const int n = vertical ? height : width;
            // Dividing by n - 1 lets the last pixel reach `to` exactly: 5 pixels get 0, 0.25, 0.5,
            // 0.75 and 1. A single pixel takes `from` and avoids dividing by zero.
            const float t = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
            texture->SetPixel(x, y, Color::Lerp(from, to, t));
        }
    texture->SetName("Gradient");
    // With Repeat, bilinear filtering at the borders would mix the two end colours.
    texture->SetWrap(WrapMode::Clamp);
    texture->Apply();
    return texture;
}

const std::shared_ptr<Texture>& Texture::White()
{
    // Built on the first call and shared by every caller, so a change made through the pointer
    // shows wherever it is used. The constructor's fill already makes the pixel white.
    static const std::shared_ptr<Texture> white = [] {
        auto texture = std::make_shared<Texture>(1, 1);
        texture->SetName("White");
        texture->SetMipmaps(false);
        texture->SetFilter(FilterMode::Point);
        return texture;
    }();
    return white;
}

} // namespace Engine
