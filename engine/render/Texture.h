#pragma once

#include "engine/base/Color.h"
#include "engine/render/GpuResource.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

enum class TextureFormat : uint8_t { RGBA8, R8 };
enum class FilterMode : uint8_t { Point, Bilinear };
enum class WrapMode : uint8_t { Repeat, Clamp };

/// An image the GPU samples: RGBA8 (or one channel), rows stored bottom row first as the GPU expects, so
/// texture coordinate (0, 0) is the image's bottom left. Changes reach the GPU at the next frame.
class Texture : public GpuResource {
public:
    Texture() = default;
    Texture(int width, int height, TextureFormat format = TextureFormat::RGBA8);

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    int Width() const { return _width; }
    int Height() const { return _height; }
    TextureFormat Format() const { return _format; }
    int BytesPerPixel() const { return _format == TextureFormat::RGBA8 ? 4 : 1; }

    /// Row-major, bottom row first.
    const std::vector<uint8_t>& Pixels() const { return _pixels; }
    /// Replaces the pixels; false (and nothing changed) when the size does not match width x height.
    bool SetPixels(std::vector<uint8_t> pixels);
    /// Resizes and replaces in one go (the font atlas grows this way).
    bool Reset(int width, int height, TextureFormat format, std::vector<uint8_t> pixels);
    void SetPixel(int x, int y, const Color& color);
    Color GetPixel(int x, int y) const;
    /// Sends pixel edits made with SetPixel to the GPU at the next frame.
    void Apply() { Touch(); }

    FilterMode Filter() const { return _filter; }
    void SetFilter(FilterMode filter);
    WrapMode Wrap() const { return _wrap; }
    void SetWrap(WrapMode wrap);
    bool Mipmaps() const { return _mipmaps; }
    void SetMipmaps(bool mipmaps);

    /// Decodes a PNG (or JPEG, BMP, TGA) file. nullptr with a message naming the file when it cannot be read.
    [[nodiscard]] static std::shared_ptr<Texture> LoadFromFile(const std::string& path, std::string& error);
    /// Decodes an image held in memory; `name` is used in messages.
    static std::shared_ptr<Texture> FromEncoded(const uint8_t* data, size_t size, const std::string& name,
                                                std::string& error);

    /// A checkerboard of `cells` x `cells` squares, `a` in the bottom-left one.
    static std::shared_ptr<Texture> Checker(int size, int cells, const Color& a, const Color& b);
    /// A smooth ramp from `from` (bottom, or left) to `to` (top, or right).
    static std::shared_ptr<Texture> Gradient(int width, int height, const Color& from, const Color& to,
                                             bool vertical = true);
    /// The 1x1 white texture that materials without a texture sample.
    static const std::shared_ptr<Texture>& White();

private:
    std::string _name;
    int _width = 0;
    int _height = 0;
    TextureFormat _format = TextureFormat::RGBA8;
    std::vector<uint8_t> _pixels;
    FilterMode _filter = FilterMode::Bilinear;
    WrapMode _wrap = WrapMode::Repeat;
    bool _mipmaps = true;
};

} // namespace Engine
