#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

/// A sound held in memory as 16-bit signed PCM, interleaved when stereo. Clips are immutable once made and
/// shared between the sources that play them and the audio device's caches.
class AudioClip {
public:
    /// Reads and decodes a WAV file (uncompressed PCM, 8-bit unsigned or 16-bit signed, mono or stereo, any
    /// sample rate). The clip is named after the file without folder and extension. On failure returns
    /// nullptr and sets `error` to one line that names the file and what is wrong with it.
    [[nodiscard]] static std::shared_ptr<AudioClip> LoadFromFile(const std::string& fullPath, std::string& error);
    /// Decodes WAV bytes. `sourceName` is what errors name (a path or a plain name); the clip's name is its
    /// last path element without extension.
    static std::shared_ptr<AudioClip> FromMemory(std::string_view bytes, std::string_view sourceName,
                                                 std::string& error);
    /// A clip from samples made in code (generators, tests): `data` holds channels x frames values.
    static std::shared_ptr<AudioClip> FromSamples(std::string name, int channels, int frequency,
                                                  std::vector<std::int16_t> data, std::string& error);

    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& Name() const { return _name; }
    /// Duration in seconds at pitch 1.
    float Length() const { return _frequency > 0 ? static_cast<float>(static_cast<double>(_samples) / _frequency) : 0.0f; }
    int Channels() const { return _channels; }
    /// Sample frames per second.
    int Frequency() const { return _frequency; }
    /// Sample frames per channel.
    std::size_t Samples() const { return _samples; }
    /// Bits per sample of the data the clip was decoded from (8 or 16); the clip itself always holds 16.
    int SourceBitsPerSample() const { return _sourceBits; }
    /// Channels x Samples() values, frame after frame.
    const std::vector<std::int16_t>& Data() const { return _data; }
    /// Unique within the process, never reused: lets device caches tell clips apart after one is freed.
    std::uint64_t Id() const { return _id; }

    /// "Sounds/Effects/Gems.wav" -> "Gems".
    static std::string NameFromPath(std::string_view path);

private:
    AudioClip(std::string name, int channels, int frequency, int sourceBits, std::vector<std::int16_t> data);

    std::string _name;
    int _channels = 0;
    int _frequency = 0;
    int _sourceBits = 16;
    std::size_t _samples = 0;
    std::vector<std::int16_t> _data;
    std::uint64_t _id = 0;
};

} // namespace Engine
