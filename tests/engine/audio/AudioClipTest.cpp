/*
 * Builds WAV images in memory, byte by byte, and compares what the decoder makes of them with the
 * expected samples or with a piece of the error text. Numbers become little-endian bytes, bytes
 * become chunks, and a RIFF header closes the image, so a case can state one field falsely while
 * the rest stays consistent. The damage test uses the same builder for cuts and random bytes, and
 * later tests load real files. A null clip comes with a message throughout; a decoded one leaves
 * the message empty.
 */
#include "engine/audio/AudioClip.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using namespace Engine;

namespace {

// Writes the low byte first, as RIFF needs whatever the byte order of the host: 0x1234 goes out as
// 34 12. Bits above the sixteenth are dropped by the masks.
void PutU16(std::string& out, std::uint32_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void PutU32(std::string& out, std::uint32_t v)
{
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

// The tests fill this by position, as in {1, 2, 8000, 16, 2}, so the order of the fields must not
// change. The optionals stay empty unless a case states those values itself.
struct FmtFields {
    std::uint16_t code = 1;
    std::uint16_t channels = 1;
    std::uint32_t rate = 8000;
    std::uint16_t bits = 16;
    std::optional<std::uint16_t> blockAlign; // default: channels x bytes per sample
    std::optional<std::uint32_t> byteRate;   // default: rate x block align
};

std::string FmtBody(const FmtFields& f)
{
    // Integer division: 16-bit stereo gives 2 * (16 / 8) = 4, but 4-bit samples give 0, so the
    // ADPCM case has to state its block align and byte rate itself.
    const std::uint16_t align = f.blockAlign.value_or(static_cast<std::uint16_t>(f.channels * (f.bits / 8)));
    std::string body;
    PutU16(body, f.code);
    PutU16(body, f.channels);
    PutU32(body, f.rate);
    // Derived from the align that is actually written, so a case with a false block align of 2
    // still gets a byte rate that agrees with it, 8000 * 2 = 16000.
    PutU32(body, f.byteRate.value_or(f.rate * align));
    PutU16(body, align);
    PutU16(body, f.bits);
    return body;
}

// WAVE_FORMAT_EXTENSIBLE around a sub-format code (1 = PCM, 3 = float).
std::string ExtensibleFmtBody(std::uint16_t subCode, std::uint16_t channels, std::uint16_t bits, std::uint16_t validBits)
{
    FmtFields f;
    f.code = 0xFFFE;
    f.channels = channels;
    f.bits = bits;
    std::string body = FmtBody(f);
    // The size of what follows it: 2 bytes of valid bits, 4 of mask, 2 of sub-format code and the
    // 14 below. A change to those parts must change this number.
    PutU16(body, 22);
    PutU16(body, validBits);
    PutU32(body, channels == 2 ? 3 : 4); // speaker mask
    PutU16(body, subCode);
    // The length is given because the bytes hold zeros; built from the pointer alone, the string
    // would end at the first one.
    body += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    return body;
}

// The casts keep the two's complement bits: -2 becomes 0xFFFE and is stored as FE FF. Stereo
// callers list their samples already interleaved.
std::string Pcm16(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        PutU16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
    return out;
}

std::string Bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out += static_cast<char>(v);
    return out;
}

/// Builds a RIFF image chunk by chunk, so tests can make any layout, sizes included.
class Wav {
public:
    Wav& Chunk(const std::string& id, const std::string& body, bool pad = true)
    {
        return RawChunk(id, static_cast<std::uint32_t>(body.size()), body, pad);
    }
    /// A chunk whose size field says something other than its body's length.
    Wav& RawChunk(const std::string& id, std::uint32_t declared, const std::string& body, bool pad = true)
    {
        _chunks += id;
        PutU32(_chunks, declared);
        _chunks += body;
        // Chunks start at even offsets, so an odd body gets a zero byte after it. The test looks
        // at the real body length and not at the declared one, so a false size does not shift the
        // next chunk.
        if (pad && body.size() % 2 == 1)
            _chunks += '\0';
        return *this;
    }
    Wav& Fmt(const FmtFields& f) { return Chunk("fmt ", FmtBody(f)); }
    Wav& Data(const std::string& body, bool pad = true) { return Chunk("data", body, pad); }
    Wav& Raw(const std::string& bytes)
    {
        _chunks += bytes;
        return *this;
    }
    std::string Build(std::optional<std::uint32_t> riffSize = std::nullopt, const char* magic = "RIFF") const
    {
        std::string out = magic;
        // The RIFF size leaves out the magic and the size field itself but counts the WAVE tag. A
        // 24-byte fmt chunk and a 10-byte data chunk give 4 + 34 = 38 in a 46-byte file.
        PutU32(out, riffSize.value_or(static_cast<std::uint32_t>(4 + _chunks.size())));
        out += "WAVE";
        return out + _chunks;
    }

private:
    std::string _chunks;
};

FmtFields Mono16(std::uint32_t rate = 8000) { return {1, 1, rate, 16}; }

// A null error marks a case that must decode. Filled by position in ok and bad, so field order
// matters.
struct DecodeCase {
    const char* what;
    std::string bytes;
    // Expected on success.
    int channels = 0;
    int frequency = 0;
    int bits = 0;
    std::vector<std::int16_t> data;
    // Expected on failure: a piece of the message.
    const char* error = nullptr;
};

std::vector<DecodeCase> DecodeCases()
{
    std::vector<DecodeCase> cases;
    auto ok = [&](const char* what, std::string bytes, int channels, int frequency, int bits,
                  std::vector<std::int16_t> data) {
        cases.push_back({what, std::move(bytes), channels, frequency, bits, std::move(data), nullptr});
    };
    auto bad = [&](const char* what, std::string bytes, const char* error) {
        cases.push_back({what, std::move(bytes), 0, 0, 0, {}, error});
    };

    ok("16-bit mono keeps its values", Wav().Fmt(Mono16(44100)).Data(Pcm16({0, 1000, -1000, 32767, -32768})).Build(),
       1, 44100, 16, {0, 1000, -1000, 32767, -32768});
    // 8-bit samples are widened as (v - 128) * 256: 0 gives -32768, 128 gives 0, 129 gives 256 and
    // 255 gives 127 * 256 = 32512.
    ok("8-bit mono is unsigned around 128", Wav().Fmt({1, 1, 8000, 8}).Data(Bytes({0, 128, 255, 129})).Build(), 1,
       8000, 8, {-32768, 0, 32512, 256});
    ok("16-bit stereo stays interleaved", Wav().Fmt({1, 2, 22050, 16}).Data(Pcm16({1, -2, 3, -4})).Build(), 2, 22050,
       16, {1, -2, 3, -4});
    ok("8-bit stereo", Wav().Fmt({1, 2, 11025, 8}).Data(Bytes({128, 0, 255, 128})).Build(), 2, 11025, 8,
       {0, -32768, 32512, 0});
    ok("an odd sample rate", Wav().Fmt(Mono16(12345)).Data(Pcm16({7})).Build(), 1, 12345, 16, {7});
    // JUNK declares 3 bytes but fills 4, so a reader that skips by the declared size alone would
    // look for the next chunk one byte early.
    ok("LIST, odd-sized JUNK and fact chunks around the format are skipped",
       Wav()
           .Chunk("LIST", "INFOISFT\x05\x00\x00\x00tool\x00")
           .Chunk("JUNK", "abc")
           .Fmt(Mono16())
           .Chunk("fact", Bytes({2, 0, 0, 0}))
           .Chunk("LIST", "INFO")
           .Data(Pcm16({5, 6}))
           .Build(),
       1, 8000, 16, {5, 6});
    ok("data before fmt", Wav().Data(Pcm16({9})).Fmt(Mono16()).Build(), 1, 8000, 16, {9});
    ok("extensible header with PCM inside", Wav().Chunk("fmt ", ExtensibleFmtBody(1, 2, 16, 16)).Data(Pcm16({1, 2})).Build(),
       2, 8000, 16, {1, 2});
    ok("bytes after the RIFF extent are ignored", Wav().Fmt(Mono16()).Data(Pcm16({3})).Build() + "trailing junk", 1,
       8000, 16, {3});
    {
        // An odd 8-bit data chunk at the very end whose pad byte the writer left out.
        Wav wav;
        // The data chunk declares and holds 3 bytes, and the RIFF size counts 4 + 24 + 11 = 39, so
        // the header agrees with the file and only the padding is absent.
        wav.Fmt({1, 1, 8000, 8}).Data(Bytes({128, 129, 130}), false);
        ok("a missing final pad byte is forgiven", wav.Build(), 1, 8000, 8, {0, 256, 512});
    }

    // 56 bytes in all: 12 of header, 24 of fmt and 8 + 12 of data. Cutting 5 leaves 51, while the
    // RIFF size still promises 48 + 8.
    const std::string good = Wav().Fmt(Mono16()).Data(Pcm16({1, 2, 3, 4, 5, 6})).Build();
    bad("an empty buffer", "", "too short for a WAV header");
    bad("a few bytes", "RIFF\x04", "too short for a WAV header");
    bad("another file type", std::string("OggS\x00\x02\x00\x00\x00\x00\x00\x00\x00\x00", 14), "not a WAV file");
    bad("big-endian RIFX", Wav().Fmt(Mono16()).Data(Pcm16({1})).Build(std::nullopt, "RIFX"), "big-endian");
    bad("a file cut inside its data", good.substr(0, good.size() - 5), "truncated: the RIFF header declares");
    // Byte 36 is where the data chunk's header starts: 12 bytes of RIFF header, 8 of fmt header
    // and 16 of fmt body.
    bad("a data chunk declaring more than the file holds",
        Wav().Fmt(Mono16()).RawChunk("data", 100, Pcm16({1, 2})).Build(), "chunk 'data' at byte 36 declares 100 bytes");
    // The body would start at byte 44, and 44 + 0xFFFFFFF0 wraps to 28 in 32 bits, which would
    // seem to lie inside the file. The bounds check must not depend on such a sum.
    bad("a chunk size that runs past 4 GB", Wav().Fmt(Mono16()).RawChunk("LIST", 0xFFFFFFF0u, "xx").Build(),
        "chunk 'LIST'");
    bad("half a chunk header at the end", Wav().Fmt(Mono16()).Data(Pcm16({1})).Raw("dat").Build(),
        "truncated chunk header at byte");
    bad("a RIFF size below the WAVE tag", Wav().Fmt(Mono16()).Build(2), "declares a size of 2");
    bad("MP3 inside a WAV", Wav().Fmt({0x55, 1, 8000, 16}).Data(Pcm16({1})).Build(), "format code 0x0055, MPEG Layer 3");
    bad("IMA ADPCM", Wav().Fmt({0x11, 1, 8000, 4, 256, 4055}).Data(Pcm16({1})).Build(), "format code 0x0011");
    bad("float samples", Wav().Fmt({3, 1, 8000, 32}).Data(Pcm16({1, 2})).Build(), "format code 0x0003, IEEE float");
    bad("float inside an extensible header", Wav().Chunk("fmt ", ExtensibleFmtBody(3, 1, 32, 32)).Data(Pcm16({1, 2})).Build(),
        "format code 0x0003");
    bad("an extensible header with fewer valid bits than none",
        Wav().Chunk("fmt ", ExtensibleFmtBody(1, 1, 16, 0)).Data(Pcm16({1})).Build(), "valid bits");
    // Six bytes make two whole 3-byte frames, so the bit depth is what is left to refuse.
    bad("24-bit samples", Wav().Fmt({1, 1, 8000, 24}).Data(std::string(6, '\0')).Build(), "24-bit samples");
    bad("three channels", Wav().Fmt({1, 3, 8000, 16}).Data(Pcm16({1, 2, 3})).Build(), "3 channels");
    bad("no channels", Wav().Fmt({1, 0, 8000, 16}).Data(Pcm16({1})).Build(), "0 channels");
    bad("a sample rate of 0", Wav().Fmt(Mono16(0)).Data(Pcm16({1})).Build(), "sample rate of 0");
    bad("a wrong block align", Wav().Fmt({1, 2, 8000, 16, 2}).Data(Pcm16({1, 2})).Build(), "block align 2");
    bad("a wrong byte rate", Wav().Fmt({1, 1, 8000, 16, std::nullopt, 1234}).Data(Pcm16({1})).Build(), "byte rate 1234");
    bad("a short fmt chunk", Wav().Chunk("fmt ", FmtBody(Mono16()).substr(0, 14)).Data(Pcm16({1})).Build(),
        "fewer than the 16");
    bad("a zero-length data chunk", Wav().Fmt(Mono16()).Data("").Build(), "the 'data' chunk is empty");
    bad("data that is not whole frames", Wav().Fmt({1, 2, 8000, 16}).Data(Pcm16({1, 2, 3})).Build(),
        "not a whole number of 4-byte frames");
    bad("no data chunk", Wav().Fmt(Mono16()).Chunk("LIST", "INFO").Build(), "no 'data' chunk");
    bad("no fmt chunk", Wav().Data(Pcm16({1})).Build(), "no 'fmt ' chunk");
    bad("two fmt chunks", Wav().Fmt(Mono16()).Fmt(Mono16(22050)).Data(Pcm16({1})).Build(), "a second 'fmt ' chunk");
    bad("two data chunks", Wav().Fmt(Mono16()).Data(Pcm16({1})).Data(Pcm16({2})).Build(), "a second 'data' chunk");
    return cases;
}

// Decodes from a buffer of exactly the input's size, so a read past its end is caught by the sanitizer.
std::shared_ptr<AudioClip> Decode(const std::string& bytes, const std::string& name, std::string& error)
{
    std::vector<char> exact(bytes.begin(), bytes.end());
    // The view borrows from the local vector, which is gone on return, so the clip the tests go on
    // to read must own its samples.
    return AudioClip::FromMemory(std::string_view(exact.data(), exact.size()), name, error);
}

} // namespace

TEST(AudioClip, DecodesSupportedWavLayoutsAndRefusesTheRestWithTheSourceNamed)
{
    for (const DecodeCase& c : DecodeCases()) {
        SCOPED_TRACE(c.what);
        // Not empty at the start, so the success branch shows that decoding clears an old message.
        std::string error = "stale";
        auto clip = Decode(c.bytes, "Sounds/Effects/Gems.wav", error);
        if (c.error) {
            EXPECT_EQ(clip, nullptr);
            EXPECT_NE(error.find("'Sounds/Effects/Gems.wav'"), std::string::npos) << error;
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            continue;
        }
        ASSERT_NE(clip, nullptr) << error;
        EXPECT_TRUE(error.empty()) << error;
        EXPECT_EQ(clip->Name(), "Gems");
        EXPECT_EQ(clip->Channels(), c.channels);
        EXPECT_EQ(clip->Frequency(), c.frequency);
        EXPECT_EQ(clip->SourceBitsPerSample(), c.bits);
        EXPECT_EQ(clip->Data(), c.data);
        // Samples counts frames, not values: 4 values in stereo are 2 samples.
        EXPECT_EQ(clip->Samples(), c.data.size() / static_cast<size_t>(c.channels));
        EXPECT_FLOAT_EQ(clip->Length(), static_cast<float>(clip->Samples()) / static_cast<float>(c.frequency));
    }
}

TEST(AudioClip, DamagedHeadersNeverReadOutsideTheBuffer)
{
    // Every cut of a file with extra chunks, with the RIFF size patched to match so the chunk walk itself
    // meets the cut; then random damage to the header bytes. Each must decode or fail, never overrun.
    const std::string good =
        Wav().Chunk("LIST", "INFOabc").Fmt({1, 2, 8000, 16}).Chunk("JUNK", "x").Data(Pcm16({1, 2, 3, 4})).Build();
    for (size_t cut = 0; cut <= good.size(); ++cut) {
        std::string bytes = good.substr(0, cut);
        // The size field sits in bytes 4 to 7, so a shorter cut has no full field to patch. The
        // patched value is the cut length less the 8 bytes before the WAVE tag.
        if (cut >= 8) {
            const std::uint32_t size = static_cast<std::uint32_t>(cut - 8);
            for (int i = 0; i < 4; ++i)
                bytes[4 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
        }
        std::string error;
        auto clip = Decode(bytes, "cut.wav", error);
        EXPECT_EQ(clip == nullptr, !error.empty()) << "cut at " << cut;
        if (cut < good.size() - 1) { // only the last pad byte may go missing
            EXPECT_EQ(clip, nullptr) << "cut at " << cut;
        }
    }
    RandomGenerator random(1234);
    for (int round = 0; round < 2000; ++round) {
        std::string bytes = good;
        const int flips = random.Range(1, 4);
        // The data chunk's header starts at byte 62 of the 78, after 12 of RIFF header, 16 of
        // LIST, 24 of fmt and 10 of JUNK. Offsets up to 60 damage what comes before it and leave
        // its own size true.
        for (int i = 0; i < flips; ++i)
            bytes[static_cast<size_t>(random.Range(0, 60))] = static_cast<char>(random.Range(0, 256));
        std::string error;
        auto clip = Decode(bytes, "damaged.wav", error);
        ASSERT_EQ(clip == nullptr, !error.empty()) << "round " << round;
        if (clip) {
            EXPECT_EQ(clip->Data().size() % static_cast<size_t>(clip->Channels()), 0u);
        }
    }
}

TEST(AudioClip, LoadsFromFileNamedAfterTheFileAndNamesThePathOnFailure)
{
    const std::string folder = std::string(RUNNER_TEST_FIXTURES_DIR) + "/audio/";
    std::string error;
    auto clip = AudioClip::LoadFromFile(folder + "Beep.wav", error);
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_EQ(clip->Name(), "Beep");
    EXPECT_EQ(clip->Channels(), 1);
    EXPECT_EQ(clip->Frequency(), 8000);
    EXPECT_EQ(clip->SourceBitsPerSample(), 8);
    EXPECT_EQ(clip->Samples(), 80u);
    EXPECT_FLOAT_EQ(clip->Length(), 0.01f);
    // By the 8-bit rule, a stored byte of 132 gives (132 - 128) * 256 = 1024.
    EXPECT_EQ(clip->Data()[1], 4 * 256);

    LogCapture log;
    EXPECT_EQ(AudioClip::LoadFromFile(folder + "Cut.wav", error), nullptr);
    EXPECT_NE(error.find(folder + "Cut.wav"), std::string::npos) << error;
    EXPECT_NE(error.find("truncated"), std::string::npos) << error;

    EXPECT_EQ(AudioClip::LoadFromFile(folder + "Missing.wav", error), nullptr);
    EXPECT_NE(error.find(folder + "Missing.wav"), std::string::npos) << error;
    EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
}

TEST(AudioClip, EveryCommittedSoundEffectDecodes)
{
    const std::filesystem::path folder = std::filesystem::path(RUNNER_RESOURCES_DIR) / "Sounds" / "Effects";
    if (!std::filesystem::is_directory(folder))
        GTEST_SKIP() << "no sound effects in this checkout";
    int decoded = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".wav")
            continue;
        SCOPED_TRACE(entry.path().string());
        std::string error;
        auto clip = AudioClip::LoadFromFile(entry.path().string(), error);
        ASSERT_NE(clip, nullptr) << error;
        EXPECT_EQ(clip->Name(), entry.path().stem().string());
        EXPECT_GT(clip->Length(), 0.0f);
        ++decoded;
    }
    // A folder that exists but holds no .wav file fails here instead of passing with nothing
    // checked.
    EXPECT_GT(decoded, 0);
}

TEST(AudioClip, ClipsFromSamplesAreCheckedAndGetDistinctIds)
{
    std::string error;
    auto a = AudioClip::FromSamples("Tone", 2, 1000, std::vector<std::int16_t>(500, 1), error);
    ASSERT_NE(a, nullptr) << error;
    EXPECT_EQ(a->Samples(), 250u);
    EXPECT_FLOAT_EQ(a->Length(), 0.25f);
    auto b = AudioClip::FromSamples("Tone", 1, 1000, {1}, error);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a->Id(), b->Id());

    EXPECT_EQ(AudioClip::FromSamples("Odd", 2, 1000, {1, 2, 3}, error), nullptr);
    EXPECT_NE(error.find("'Odd'"), std::string::npos) << error;
    EXPECT_EQ(AudioClip::FromSamples("Empty", 1, 1000, {}, error), nullptr);
    // Six values fill one 6-channel frame exactly, which leaves the channel count as the reason
    // for refusal.
    EXPECT_EQ(AudioClip::FromSamples("Surround", 6, 1000, std::vector<std::int16_t>(6), error), nullptr);
    EXPECT_NE(error.find("6 channels"), std::string::npos) << error;
    EXPECT_EQ(AudioClip::FromSamples("Still", 1, 0, {1}, error), nullptr);
}

TEST(AudioClip, NameFromPathDropsFoldersAndTheExtension)
{
    EXPECT_EQ(AudioClip::NameFromPath("Sounds/Effects/Gems.wav"), "Gems");
    EXPECT_EQ(AudioClip::NameFromPath("C:\\sounds\\Swim1.WAV"), "Swim1");
    EXPECT_EQ(AudioClip::NameFromPath("Whoosh"), "Whoosh");
    // Just the last extension goes, and a dot in a folder name does not count as one.
    EXPECT_EQ(AudioClip::NameFromPath("dir.v2/Big.Footstep.wav"), "Big.Footstep");
    EXPECT_EQ(AudioClip::NameFromPath(".hidden"), ".hidden");
}
