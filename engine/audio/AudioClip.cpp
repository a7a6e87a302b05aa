/*
 * Turns WAV data or ready-made samples into AudioClip objects holding interleaved 16-bit values. A
 * path goes through LoadFromFile to FromMemory, where DecodeWav walks the RIFF chunks, has
 * ReadFormat check the format and then converts the samples; FromSamples skips the decoding and
 * checks its arguments itself. The decoding helpers return an error text or nothing, and the
 * public functions put the clip's name in front of it and return null. A static initialiser
 * registers the loader, so clips can also be requested through Resources.
 */
#include "engine/audio/AudioClip.h"

#include "engine/assets/Resources.h"

#include "engine/platform/os/FileSystem.h"

#include <atomic>
#include <cstdio>
#include <optional>

namespace Engine {

namespace {
// Clips load as resources by path ("Sounds/Effects/Gems").
const bool g_registerClipLoader = [] {
    // The bool exists so that this lambda runs during static initialisation, before anything asks
    // for a clip by path in main.
    Resources::RegisterLoader<AudioClip>("audio clip", {".wav"},
                                         [](const std::string& fullPath, const std::string&, std::string& error) {
                                             return AudioClip::LoadFromFile(fullPath, error);
                                         });
    return true;
}();
} // namespace

namespace {

constexpr std::uint16_t FORMAT_PCM = 0x0001;
constexpr std::uint16_t FORMAT_EXTENSIBLE = 0xFFFE;
constexpr std::size_t RIFF_HEADER_SIZE = 12;
constexpr std::size_t CHUNK_HEADER_SIZE = 8;
constexpr std::size_t FMT_MIN_SIZE = 16;
// The 16 basic bytes, a 2-byte extension size and the 22-byte extension.
constexpr std::size_t FMT_EXTENSIBLE_SIZE = 40;

// The tail of the KSDATAFORMAT_SUBTYPE_PCM GUID; its first two bytes carry the format code.
constexpr unsigned char PCM_GUID_TAIL[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                             0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Atomic, so clips created on different threads still get different ids. Counting starts at 1,
// which leaves 0 free.
std::atomic<std::uint64_t> g_nextClipId{1};

// Every read goes through this view, which checks its bounds, so no size field in the file can make us
// read outside the buffer.
class ByteView {
public:
    explicit ByteView(std::string_view bytes) : _bytes(bytes) {}
    std::size_t Size() const { return _bytes.size(); }
    // Subtracts instead of adding, because offset + count could wrap. With 100 bytes, offset 90
    // and count 20, it compares 20 with the 10 left and answers false.
    bool Has(std::size_t offset, std::size_t count) const
    {
        return offset <= _bytes.size() && count <= _bytes.size() - offset;
    }
    // This and the readers below do not test the offset. The caller must first have established,
    // through Has or a size check, that the bytes exist.
    std::uint8_t U8(std::size_t offset) const { return static_cast<std::uint8_t>(_bytes[offset]); }
    std::uint16_t U16(std::size_t offset) const
    {
        // WAV numbers are little-endian: the bytes 44 AC (hex) give 0xAC44, which is 44100.
        return static_cast<std::uint16_t>(U8(offset) | (U8(offset + 1) << 8));
    }
    std::uint32_t U32(std::size_t offset) const
    {
        // Each byte is widened to unsigned before shifting, since moving a byte of 0x80 or more up
        // by 24 would reach the sign bit of an int.
        return static_cast<std::uint32_t>(U8(offset)) | (static_cast<std::uint32_t>(U8(offset + 1)) << 8) |
               (static_cast<std::uint32_t>(U8(offset + 2)) << 16) | (static_cast<std::uint32_t>(U8(offset + 3)) << 24);
    }
    // The array type accepts only four-character literals (plus the terminator), so the space in
    // "fmt " has to be written out.
    bool Tag(std::size_t offset, const char (&tag)[5]) const { return _bytes.compare(offset, 4, tag, 4) == 0; }
    std::string TagText(std::size_t offset) const
    {
        std::string text;
        for (std::size_t i = 0; i < 4; ++i) {
            const char c = _bytes[offset + i];
            // Tags come straight from the file, so bytes that are not printable ASCII are replaced
            // before they reach a message.
            text += (c >= 0x20 && c < 0x7F) ? c : '?';
        }
        return text;
    }

private:
    std::string_view _bytes;
};

const char* FormatName(std::uint16_t code)
{
    switch (code) {
    case 0x0002: return "Microsoft ADPCM";
    case 0x0003: return "IEEE float";
    case 0x0006: return "A-law";
    case 0x0007: return "mu-law";
    case 0x0011: return "IMA ADPCM";
    case 0x0031: return "GSM 6.10";
    case 0x0050: return "MPEG";
    case 0x0055: return "MPEG Layer 3";
    case 0x00FF: return "AAC";
    case 0x674F: return "Ogg Vorbis";
    case 0xF1AC: return "FLAC";
    default: return "unknown";
    }
}

// Pads to at least four digits: 0x55 becomes "0x0055".
std::string Hex4(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(value));
    return text;
}

// The 'fmt ' fields the decoder needs. bits is the stored size of a sample, not the valid bits of
// the extensible form.
struct Format {
    std::uint16_t channels = 0;
    std::uint32_t frequency = 0;
    std::uint16_t bits = 0;
    std::uint16_t blockAlign = 0;
};

// Checks the fmt chunk at [offset, offset + size). Returns the error text, or nothing when it is usable.
std::optional<std::string> ReadFormat(const ByteView& view, std::size_t offset, std::size_t size, Format& out)
{
    // The caller has already checked that the chunk lies inside the view, so testing size is
    // enough to allow the fixed offsets below.
    if (size < FMT_MIN_SIZE)
        return "the 'fmt ' chunk is " + std::to_string(size) + " bytes, fewer than the 16 it needs";
    std::uint16_t code = view.U16(offset);
    out.channels = view.U16(offset + 2);
    out.frequency = view.U32(offset + 4);
    const std::uint32_t byteRate = view.U32(offset + 8);
    out.blockAlign = view.U16(offset + 12);
    out.bits = view.U16(offset + 14);

    // The extensible form moves the real format code into the first two bytes of a GUID at offset
    // 24; the other 14 must match the standard tail for that code to mean anything.
    if (code == FORMAT_EXTENSIBLE) {
        if (size < FMT_EXTENSIBLE_SIZE || view.U16(offset + 16) < 22)
            return std::string("the extensible 'fmt ' chunk is too short for its sub-format");
        const std::uint16_t validBits = view.U16(offset + 18);
        const std::uint16_t subCode = view.U16(offset + 24);
        bool knownGuid = true;
        for (std::size_t i = 0; i < sizeof PCM_GUID_TAIL; ++i)
            knownGuid = knownGuid && view.U8(offset + 26 + i) == PCM_GUID_TAIL[i];
        if (!knownGuid)
            return std::string("unsupported encoding (extensible format with an unknown sub-format): only "
                               "uncompressed PCM is supported");
        // Fewer valid bits than stored bits are fine, such as 12 in 16; the sample is then decoded
        // at its full stored width. Declaring 20 in 16 is refused.
        if (validBits == 0 || validBits > out.bits)
            return "the extensible format declares " + std::to_string(validBits) + " valid bits in " +
                   std::to_string(out.bits) + "-bit samples";
        // From here both header forms pass through the same checks.
        code = subCode;
    }
    if (code != FORMAT_PCM)
        return "unsupported encoding (format code " + Hex4(code) + ", " + FormatName(code) +
               "): only uncompressed PCM is supported";
    if (out.channels != 1 && out.channels != 2)
        return std::to_string(out.channels) + " channels: only mono and stereo are supported";
    if (out.bits != 8 && out.bits != 16)
        return std::to_string(out.bits) + "-bit samples: only 8-bit and 16-bit PCM are supported";
    // The upper limit is the largest int, because FromMemory casts the rate to int.
    if (out.frequency == 0 || out.frequency > 0x7FFFFFFFu)
        return "a sample rate of " + std::to_string(out.frequency) + " Hz";
    // 16-bit stereo gives 2 * 2 = 4 bytes per frame. A match also proves blockAlign is not zero,
    // which DecodeWav needs when it divides by it.
    const std::uint32_t expectedAlign = out.channels * (out.bits / 8u);
    if (out.blockAlign != expectedAlign)
        return "block align " + std::to_string(out.blockAlign) + " does not match " + std::to_string(out.channels) +
               " channel(s) of " + std::to_string(out.bits) + " bits (" + std::to_string(expectedAlign) + ")";
    // Computed in 64 bits, since a high rate times 4 can exceed 32. For 44100 Hz in 16-bit stereo
    // the expected value is 176400.
    if (static_cast<std::uint64_t>(byteRate) != static_cast<std::uint64_t>(out.frequency) * out.blockAlign)
        return "byte rate " + std::to_string(byteRate) + " does not match sample rate x block align (" +
               std::to_string(static_cast<std::uint64_t>(out.frequency) * out.blockAlign) + ")";
    return std::nullopt;
}

// Decodes a RIFF WAVE image. Returns the error text (without the source name) or fills the outputs.
std::optional<std::string> DecodeWav(std::string_view bytes, Format& format, std::vector<std::int16_t>& samples)
{
    const ByteView view(bytes);
    if (view.Size() < RIFF_HEADER_SIZE)
        return "only " + std::to_string(view.Size()) + " bytes, too short for a WAV header";
    // These two variants are tested before the general check so that they get a message of their
    // own.
    if (view.Tag(0, "RIFX"))
        return std::string("big-endian (RIFX) WAV files are not supported");
    if (view.Tag(0, "RF64"))
        return std::string("RF64 WAV files are not supported");
    if (!view.Tag(0, "RIFF") || !view.Tag(8, "WAVE"))
        return std::string("not a WAV file (no RIFF/WAVE header)");

    // The stored size leaves out the first 8 bytes, so a field of 36 means the data ends at 44.
    // The 64-bit sum cannot wrap, even for the largest field.
    const std::uint64_t riffEnd = 8ull + view.U32(4);
    if (riffEnd < RIFF_HEADER_SIZE)
        return "the RIFF header declares a size of " + std::to_string(view.U32(4)) + " bytes";
    if (riffEnd > view.Size())
        return "truncated: the RIFF header declares " + std::to_string(riffEnd) + " bytes but there are only " +
               std::to_string(view.Size());
    const std::size_t end = static_cast<std::size_t>(riffEnd); // bytes after the RIFF extent are ignored

    // The loop only notes where the two chunks are and decodes nothing, so they may come in either
    // order, with unrelated chunks skipped.
    std::optional<std::size_t> fmtOffset, dataOffset;
    std::size_t fmtSize = 0, dataSize = 0;
    std::size_t offset = RIFF_HEADER_SIZE;
    // Every pass moves on by at least the 8 header bytes, so even chunks of size zero cannot stall
    // the loop.
    while (offset < end) {
        if (end - offset < CHUNK_HEADER_SIZE)
            return "truncated chunk header at byte " + std::to_string(offset);
        const std::size_t size = view.U32(offset + 4);
        const std::size_t body = offset + CHUNK_HEADER_SIZE;
        // Has runs first, so body + size is known to fit in the buffer before it is compared with
        // the RIFF end.
        if (!view.Has(body, size) || body + size > end)
            return "truncated: chunk '" + view.TagText(offset) + "' at byte " + std::to_string(offset) +
                   " declares " + std::to_string(size) + " bytes but only " + std::to_string(end - body) +
                   " remain";
        if (view.Tag(offset, "fmt ")) {
            if (fmtOffset)
                return "a second 'fmt ' chunk at byte " + std::to_string(offset);
            fmtOffset = body;
            fmtSize = size;
        } else if (view.Tag(offset, "data")) {
            if (dataOffset)
                return "a second 'data' chunk at byte " + std::to_string(offset);
            dataOffset = body;
            dataSize = size;
        }
        // Chunks are padded to even sizes; a writer that left out the very last pad byte is forgiven.
        offset = body + size + (size & 1u);
    }
    if (!fmtOffset)
        return std::string("no 'fmt ' chunk");
    if (!dataOffset)
        return std::string("no 'data' chunk");
    if (auto problem = ReadFormat(view, *fmtOffset, fmtSize, format))
        return problem;
    if (dataSize == 0)
        return std::string("the 'data' chunk is empty: no samples");
    // With 4-byte frames, 10 bytes would leave half a frame over and are refused.
    if (dataSize % format.blockAlign != 0)
        return "the 'data' chunk holds " + std::to_string(dataSize) + " bytes, not a whole number of " +
               std::to_string(format.blockAlign) + "-byte frames";

    // Counts single values over all channels: 8 bytes of 16-bit stereo are 4 values, or 2 frames.
    const std::size_t values = dataSize / (format.bits / 8u);
    samples.resize(values);
    const std::size_t base = *dataOffset;
    // 8-bit WAV samples are unsigned with silence at 128, so they are centred and then scaled to
    // 16 bits: 128 becomes 0, 0 becomes -32768 and 255 becomes 32512.
    if (format.bits == 8) {
        for (std::size_t i = 0; i < values; ++i)
            samples[i] = static_cast<std::int16_t>((static_cast<int>(view.U8(base + i)) - 128) * 256);
    } else {
        // 16-bit samples are already signed, so the cast only reinterprets the bits: 0xFFFF
        // becomes -1.
        for (std::size_t i = 0; i < values; ++i)
            samples[i] = static_cast<std::int16_t>(view.U16(base + 2 * i));
    }
    return std::nullopt;
}

} // namespace

// _samples counts frames, so 8 stereo values give 4. Members are initialised in the order the
// class declares them, so _samples has to be declared before _data, which empties data by moving
// it.
AudioClip::AudioClip(std::string name, int channels, int frequency, int sourceBits, std::vector<std::int16_t> data)
    : _name(std::move(name)), _channels(channels), _frequency(frequency), _sourceBits(sourceBits),
      _samples(channels > 0 ? data.size() / static_cast<std::size_t>(channels) : 0), _data(std::move(data)),
      _id(g_nextClipId.fetch_add(1, std::memory_order_relaxed))
{
}

// Strips the folders and the last extension: "Sounds/Gems.wav" gives "Gems" and "a.b.wav" gives
// "a.b". A dot at the very start is not taken as an extension, so ".wav" stays whole.
std::string AudioClip::NameFromPath(std::string_view path)
{
    const std::size_t slash = path.find_last_of("/\\");
    std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = file.find_last_of('.');
    if (dot != std::string_view::npos && dot > 0)
        file = file.substr(0, dot);
    return std::string(file);
}

std::shared_ptr<AudioClip> AudioClip::LoadFromFile(const std::string& fullPath, std::string& error)
{
    std::string bytes;
    if (!FileSystem::ReadFile(fullPath, bytes)) {
        error = "audio clip '" + fullPath + "': the file cannot be read";
        return nullptr;
    }
    return FromMemory(bytes, fullPath, error);
}

// The bytes are needed only during the call, as the clip gets its own converted samples.
// sourceName serves both the error text and the clip's name.
std::shared_ptr<AudioClip> AudioClip::FromMemory(std::string_view bytes, std::string_view sourceName, std::string& error)
{
    Format format;
    std::vector<std::int16_t> samples;
    if (auto problem = DecodeWav(bytes, format, samples)) {
        error = "audio clip '" + std::string(sourceName) + "': " + *problem;
        return nullptr;
    }
    error.clear();
    return std::shared_ptr<AudioClip>(new AudioClip(NameFromPath(sourceName), format.channels,
                                                    static_cast<int>(format.frequency), format.bits,
                                                    std::move(samples)));
}

// Takes interleaved 16-bit values that are already decoded and applies the same channel rule as
// the WAV path.
std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, int channels, int frequency,
                                                  std::vector<std::int16_t> data, std::string& error)
{
    if (channels != 1 && channels != 2) {
        error = "audio clip '" + name + "': " + std::to_string(channels) + " channels: only mono and stereo are supported";
        return nullptr;
    }
    if (frequency <= 0) {
        error = "audio clip '" + name + "': a sample rate of " + std::to_string(frequency);
        return nullptr;
    }
    // Five values for two channels are refused. The channel check above guarantees that the
    // divisor is 1 or 2.
    if (data.empty() || data.size() % static_cast<std::size_t>(channels) != 0) {
        error = "audio clip '" + name + "': " + std::to_string(data.size()) + " values are not a non-empty whole number of " +
                std::to_string(channels) + "-channel frames";
        return nullptr;
    }
    error.clear();
    return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), channels, frequency, 16, std::move(data)));
}

} // namespace Engine
