/*
 * Pins down how preferences behave in memory and how they survive on disk. Most tests use a
 * temporary folder: one store is opened, changed and saved, then a second store opens the same
 * folder, so that the values compared come from the file and not from memory. Tests of damage
 * write the file by hand before Open, then check the log, the copy set aside under a ".damaged-N"
 * name and the entries that were kept. The dirty flag links the two halves: a change sets it, and
 * a successful Save or FlushIfDirty clears it.
 */
#include "engine/base/Log.h"
#include "engine/platform/os/PreferenceStore.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

using Engine::LogCapture;
using Engine::LogLevel;
using Engine::PreferenceStore;

namespace {

namespace fs = std::filesystem;



// Binary mode and truncation leave exactly these bytes in the file, including nulls and invalid
// UTF-8, with nothing left from an earlier, longer content.
void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened also gives an empty string, so a test that must tell missing from
// empty checks fs::exists as well.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Comparing bit patterns is stricter than ==, which treats 0.f and -0.f as equal and a NaN as
// different from itself.
std::uint32_t Bits(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The inverse of Bits; it makes NaNs with a chosen payload, which ordinary float literals cannot
// spell.
float FromBits(std::uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Both texts must stand in the same Error line. Two lines with one text each do not count, nor
// does a warning that holds both.
bool HasErrorNaming(const LogCapture& log, const std::string& a, const std::string& b)
{
    for (const auto& line : log.Lines())
        if (line.level == LogLevel::Error && line.text.find(a) != std::string::npos &&
            line.text.find(b) != std::string::npos)
            return true;
    return false;
}

} // namespace

// The store is never opened here: getting and setting need no file.
TEST(PreferenceStore, GetReturnsTheStoredValueOrTheDefault)
{
    PreferenceStore store;
    EXPECT_EQ(store.GetInt("LEVEL"), 0);
    EXPECT_EQ(store.GetInt("LEVEL", 7), 7);
    EXPECT_EQ(store.GetFloat("SPEED", 2.5f), 2.5f);
    EXPECT_EQ(store.GetString("NAME", "none"), "none");
    EXPECT_EQ(store.GetString("NAME"), "");

    store.SetInt("LEVEL", -12);
    store.SetFloat("SPEED", 1.25f);
    store.SetString("NAME", "Ada");
    EXPECT_EQ(store.GetInt("LEVEL", 7), -12);
    EXPECT_EQ(store.GetFloat("SPEED", 2.5f), 1.25f);
    EXPECT_EQ(store.GetString("NAME", "none"), "Ada");
    // Three, from the three sets; the earlier reads of missing names added no entries.
    EXPECT_EQ(store.Count(), 3u);
}

// Two spellings give two separate entries, and a third spelling finds neither of them.
TEST(PreferenceStore, NamesAreCaseSensitive)
{
    PreferenceStore store;
    store.SetInt("Level", 1);
    store.SetInt("LEVEL", 2);
    EXPECT_EQ(store.GetInt("Level"), 1);
    EXPECT_EQ(store.GetInt("LEVEL"), 2);
    EXPECT_FALSE(store.HasKey("level"));
}

// Each pass stores "K" as one type and reads it as the two others. The defaults passed in differ
// from the stored value, so a silent conversion such as 5.5 to 5 would show.
TEST(PreferenceStore, ReadingAnotherTypeReturnsTheDefaultAndKeepsTheEntry)
{
    enum class Kind { Int, Float, String };
    for (Kind stored : {Kind::Int, Kind::Float, Kind::String}) {
        SCOPED_TRACE(static_cast<int>(stored));
        // Capture and store are new in each pass, so the count of one below covers both mismatched
        // reads of this stored type and nothing from the pass before.
        LogCapture log;
        PreferenceStore store;
        switch (stored) {
        case Kind::Int: store.SetInt("K", 5); break;
        case Kind::Float: store.SetFloat("K", 5.5f); break;
        case Kind::String: store.SetString("K", "five"); break;
        }
        if (stored != Kind::Int) {
            EXPECT_EQ(store.GetInt("K", -1), -1);
        }
        if (stored != Kind::Float) {
            EXPECT_EQ(store.GetFloat("K", -1.f), -1.f);
        }
        if (stored != Kind::String) {
            EXPECT_EQ(store.GetString("K", "dflt"), "dflt");
        }
        // Said once, with the key and both types, however often the game reads it.
        EXPECT_EQ(log.Count("entry \"K\" was read as"), 1) << log.TextOf(LogLevel::Warning);
        // The mismatched reads neither removed nor changed the entry.
        EXPECT_TRUE(store.HasKey("K"));
        switch (stored) {
        case Kind::Int: EXPECT_EQ(store.GetInt("K"), 5); break;
        case Kind::Float: EXPECT_EQ(store.GetFloat("K"), 5.5f); break;
        case Kind::String: EXPECT_EQ(store.GetString("K"), "five"); break;
        }
    }
}

// The name goes from float 3.5 to int 1, string "x" and int 2. Only the last may reach the file: a
// leftover of an earlier type would show up in the float or string read after the reload.
TEST(PreferenceStore, SetReplacesValueAndTypeAlsoAfterReload)
{
    TempFolder folder{"prefs-test"};
    {
        PreferenceStore store;
        ASSERT_TRUE(store.Open(folder.Path()));
        store.SetFloat("UNLOCK1", 3.5f);
        store.SetInt("UNLOCK1", 1); // an int label written over a float
        EXPECT_EQ(store.GetFloat("UNLOCK1", -1.f), -1.f);
        EXPECT_EQ(store.GetInt("UNLOCK1"), 1);
        store.SetString("UNLOCK1", "x");
        store.SetInt("UNLOCK1", 2);
        ASSERT_TRUE(store.Save());
    }
    PreferenceStore reloaded;
    ASSERT_TRUE(reloaded.Open(folder.Path()));
    EXPECT_EQ(reloaded.GetInt("UNLOCK1"), 2);
    EXPECT_EQ(reloaded.GetFloat("UNLOCK1", -1.f), -1.f);
    EXPECT_EQ(reloaded.GetString("UNLOCK1", "dflt"), "dflt");
}

// Follows one store through every kind of change, saving in between so that each IsDirty check
// sees only the effect of the step just before it.
TEST(PreferenceStore, HasKeyDeleteKeyDeleteAllAndTheDirtyFlag)
{
    TempFolder folder{"prefs-test"};
    PreferenceStore store;
    ASSERT_TRUE(store.Open(folder.Path()));
    EXPECT_FALSE(store.IsDirty());

    store.SetInt("A", 1);
    store.SetFloat("B", 2.f);
    store.SetString("C", "");
    EXPECT_TRUE(store.HasKey("A"));
    EXPECT_TRUE(store.HasKey("B"));
    EXPECT_TRUE(store.HasKey("C")); // an empty string is still an entry
    EXPECT_FALSE(store.HasKey("D"));
    EXPECT_TRUE(store.IsDirty());
    ASSERT_TRUE(store.Save());
    EXPECT_FALSE(store.IsDirty());

    store.SetInt("A", 1); // identical value: nothing to write
    store.DeleteKey("D"); // absent: nothing to write
    EXPECT_FALSE(store.IsDirty());
    store.SetFloat("A", 1.f); // same number, other type: a change
    EXPECT_TRUE(store.IsDirty());
    ASSERT_TRUE(store.Save());

    store.DeleteKey("B");
    EXPECT_FALSE(store.HasKey("B"));
    EXPECT_EQ(store.GetFloat("B", 9.f), 9.f);
    EXPECT_TRUE(store.IsDirty());
    ASSERT_TRUE(store.Save());

    // Deleting everything is itself a change to be written. Without the save, the file would still
    // hold the entry "A" and bring it back at the next Open.
    store.DeleteAll();
    EXPECT_EQ(store.Count(), 0u);
    EXPECT_FALSE(store.HasKey("A"));
    EXPECT_TRUE(store.IsDirty());
    ASSERT_TRUE(store.Save());

    PreferenceStore reloaded;
    ASSERT_TRUE(reloaded.Open(folder.Path()));
    EXPECT_EQ(reloaded.Count(), 0u);
}

// Without Open there is no place to write, so both ways of saving report failure, yet the value
// stays readable.
TEST(PreferenceStore, WithoutAFileItWorksInMemoryAndSaveFails)
{
    PreferenceStore store;
    store.SetInt("A", 1);
    EXPECT_TRUE(store.IsDirty());
    EXPECT_FALSE(store.Save());
    EXPECT_FALSE(store.FlushIfDirty());
    EXPECT_EQ(store.GetInt("A"), 1);
    EXPECT_TRUE(store.Folder().empty());
}

TEST(PreferenceStore, MissingFileStartsEmptyAndMissingFoldersAreCreated)
{
    TempFolder folder{"prefs-test"};
    // None of the three nested folders exists yet.
    const std::string nested = folder.File("a/b/runner");
    LogCapture log;
    PreferenceStore store;
    ASSERT_TRUE(store.Open(nested));
    EXPECT_EQ(store.Folder(), nested);
    EXPECT_EQ(store.Count(), 0u);
    EXPECT_FALSE(store.IsDirty());
    // A missing file is the normal first start, not damage, so it must not be logged.
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_FALSE(fs::exists(nested + "/prefs.json")); // nothing written until something changes

    store.SetInt("A", 4);
    ASSERT_TRUE(store.FlushIfDirty());
    EXPECT_TRUE(fs::exists(nested + "/prefs.json"));
    // The temporary file must be gone after a successful write; only the finished file remains.
    EXPECT_FALSE(fs::exists(nested + "/prefs.json.tmp"));
}

// Saves values that are hard to express in JSON and expects each one back unchanged, with no log
// output during the reload.
TEST(PreferenceStore, ReloadGivesBackEveryValueExactly)
{
    const std::vector<std::int32_t> ints = {0, 1, -1, std::numeric_limits<std::int32_t>::max(),
                                            std::numeric_limits<std::int32_t>::min()};
    // Infinities and NaNs have no JSON number form, and the sign of -0.f or the payload of a NaN
    // is easily lost on the way through text. The smallest and largest finite values test that
    // enough digits are written.
    const std::vector<float> floats = {
        0.f, -0.f, 1.5f, 0.1f, 1.f / 3.f, 123456.789f, 16777216.f,
        std::numeric_limits<float>::min(), std::numeric_limits<float>::denorm_min(),
        std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(),
        std::numeric_limits<float>::epsilon(), std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(), FromBits(0x7fc00000u), FromBits(0x7fc12345u),
        FromBits(0xffc00000u), FromBits(0x7f800001u)};
    // The string with a null inside is given its length, 10, because construction from a plain
    // literal would stop at the null and keep only "nul".
    const std::vector<std::string> strings = {
        "",
        "plain",
        "h\xc3\xa9llo w\xc3\xb6rld \xe2\x9c\x93 \xf0\x9f\x8e\xae \xe6\x97\xa5\xe6\x9c\xac",
        "quote \" backslash \\ slash / newline \n tab \t",
        std::string("nul\0inside", 10),
        "\x01\x1f\x7f",
        std::string(100000, 'z'),
        // Not UTF-8: lone bytes, a broken pair, an overlong form, a surrogate, a cut-off sequence, past U+10FFFF.
        "\xff\xfe",
        "\xc3\x28",
        "\xc0\xaf",
        "\xed\xa0\x80",
        "ok\xe2\x82",
        "\xf4\x90\x80\x80",
    };
    // Names get the same treatment as values: empty, in need of escaping, or equal to words the
    // file format itself uses. One literal is split before "c" and "d" because a hex escape takes
    // in every hex digit that follows it.
    const std::vector<std::string> names = {
        "", "with \"quotes\"", "back\\slash", "\xc3\xbcn\xc3\xaf" "c\xc3\xb6" "d\xc3\xa9 \xf0\x9f\x8e\xae",
        "a.b/c", "format", "entries", "{\"int\":1}"};

    // The prefixes keep the groups apart: index 0 gives INT0, FLOAT0 and STRING0, so no set
    // replaces another.
    auto intName = [](size_t i) { return "INT" + std::to_string(i); };
    auto floatName = [](size_t i) { return "FLOAT" + std::to_string(i); };
    auto stringName = [](size_t i) { return "STRING" + std::to_string(i); };

    TempFolder folder{"prefs-test"};
    {
        PreferenceStore store;
        ASSERT_TRUE(store.Open(folder.Path()));
        for (size_t i = 0; i < ints.size(); ++i)
            store.SetInt(intName(i), ints[i]);
        for (size_t i = 0; i < floats.size(); ++i)
            store.SetFloat(floatName(i), floats[i]);
        for (size_t i = 0; i < strings.size(); ++i)
            store.SetString(stringName(i), strings[i]);
        for (size_t i = 0; i < names.size(); ++i)
            store.SetInt(names[i], static_cast<std::int32_t>(i));
        ASSERT_TRUE(store.Save());
    }

    LogCapture log;
    PreferenceStore reloaded;
    ASSERT_TRUE(reloaded.Open(folder.Path()));
    EXPECT_TRUE(log.Lines().empty());
    // 5 + 18 + 13 + 8 = 44 entries; a smaller number would mean that names collided or entries
    // were lost.
    EXPECT_EQ(reloaded.Count(), ints.size() + floats.size() + strings.size() + names.size());
    // 42 is not among the stored ints, so a lost entry cannot pass as its default.
    for (size_t i = 0; i < ints.size(); ++i)
        EXPECT_EQ(reloaded.GetInt(intName(i), 42), ints[i]) << intName(i);
    for (size_t i = 0; i < floats.size(); ++i) {
        // Checked first because the read below passes no default of its own: a lost entry could
        // otherwise return a value whose bits happen to match.
        ASSERT_TRUE(reloaded.HasKey(floatName(i)));
        EXPECT_EQ(Bits(reloaded.GetFloat(floatName(i))), Bits(floats[i])) << "bits of " << floats[i];
    }
    for (size_t i = 0; i < strings.size(); ++i)
        EXPECT_EQ(reloaded.GetString(stringName(i), "dflt"), strings[i]) << stringName(i);
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(reloaded.GetInt(names[i], -1), static_cast<std::int32_t>(i)) << names[i];
}

// Fixes the file format itself, which the round-trip tests cannot do: they would still pass if
// writing and reading changed together. Existing saves depend on this shape.
TEST(PreferenceStore, FileHasTheDocumentedShape)
{
    TempFolder folder{"prefs-test"};
    PreferenceStore store;
    // The second argument replaces the usual file name, prefs.json.
    ASSERT_TRUE(store.Open(folder.Path(), "save.json"));
    store.SetInt("LEVEL1", 3);
    store.SetFloat("SPEED", 1.5f);
    store.SetString("NAME", "x");
    ASSERT_TRUE(store.Save());

    // Comparing parsed documents leaves key order and white space free.
    const auto file = nlohmann::json::parse(ReadBytes(folder.File("save.json")));
    const auto expected = nlohmann::json::parse(
        R"({"format":1,"entries":{"LEVEL1":{"int":3},"SPEED":{"float":1.5},"NAME":{"string":"x"}}})");
    EXPECT_EQ(file, expected);
}

// Covers forms the reader must accept although the store may not write them this way: a float
// without a fraction, upper-case hex digits, and ints at both ends of the 32-bit range.
TEST(PreferenceStore, LoadsHandWrittenBoundaryValues)
{
    TempFolder folder{"prefs-test"};
    WriteBytes(folder.File("prefs.json"),
               R"({"format":1,"entries":{"MAX":{"int":2147483647},"MIN":{"int":-2147483648},)"
               R"("WHOLE":{"float":2},"BIG":{"float":3.4028234663852886e38},"UPPER":{"floatBits":"7F800000"},)"
               R"("RAW":{"stringBytes":"ff00"}}})");
    LogCapture log;
    PreferenceStore store;
    ASSERT_TRUE(store.Open(folder.Path()));
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(store.GetInt("MAX"), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(store.GetInt("MIN"), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(store.GetFloat("WHOLE"), 2.f);
    EXPECT_EQ(store.GetFloat("BIG"), std::numeric_limits<float>::max());
    EXPECT_EQ(store.GetFloat("UPPER"), std::numeric_limits<float>::infinity());
    // The hex text "ff00" stands for two bytes. The length is passed because the second one is a
    // null, at which a plain literal would end.
    EXPECT_EQ(store.GetString("RAW"), std::string("\xff\x00", 2));
}

TEST(PreferenceStore, FlushIfDirtyWritesOnlyWhenSomethingChanged)
{
    TempFolder folder{"prefs-test"};
    const std::string file = folder.File("prefs.json");
    PreferenceStore store;
    ASSERT_TRUE(store.Open(folder.Path()));
    store.SetInt("A", 1);
    ASSERT_TRUE(store.FlushIfDirty());
    EXPECT_FALSE(store.IsDirty());
    {
        PreferenceStore reader;
        ASSERT_TRUE(reader.Open(folder.Path()));
        EXPECT_EQ(reader.GetInt("A"), 1); // durable once the frame's flush returned
    }

    // Removed behind the store's back: a clean store must not write it again.
    ASSERT_TRUE(fs::remove(file));
    // True here means that nothing is left to write, not that a file was written.
    EXPECT_TRUE(store.FlushIfDirty());
    EXPECT_FALSE(fs::exists(file));
    // The value has to differ from the 1 already stored; setting the same value would leave the
    // store clean and write nothing.
    store.SetInt("A", 2);
    EXPECT_TRUE(store.FlushIfDirty());
    EXPECT_TRUE(fs::exists(file));
}

// One store moves from the first folder to the second with unsaved changes. They must land in the
// first file, and the entries in memory must be replaced by those of the second, not merged with
// them.
TEST(PreferenceStore, OpeningAnotherFileSavesPendingChangesFirst)
{
    TempFolder first{"prefs-test"};
    TempFolder second{"prefs-test"};
    {
        // Gives the second folder its own "WHERE", so that the switch below has a value to load
        // and a mix-up of the two files is visible.
        PreferenceStore other;
        ASSERT_TRUE(other.Open(second.Path()));
        other.SetString("WHERE", "second");
        ASSERT_TRUE(other.Save());
    }
    PreferenceStore store;
    ASSERT_TRUE(store.Open(first.Path()));
    store.SetString("WHERE", "first");
    store.SetInt("ONLY_FIRST", 1);
    ASSERT_TRUE(store.Open(second.Path()));
    EXPECT_EQ(store.GetString("WHERE"), "second");
    EXPECT_FALSE(store.HasKey("ONLY_FIRST"));
    EXPECT_EQ(store.Folder(), second.Path());

    // A separate store reads the first folder, since the switched one now shows only the second.
    PreferenceStore reader;
    ASSERT_TRUE(reader.Open(first.Path()));
    EXPECT_EQ(reader.GetString("WHERE"), "first");
    EXPECT_EQ(reader.GetInt("ONLY_FIRST"), 1);
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores. The bytes are a std::string because some cases contain nulls.
struct DamagedCase {
    const char* name;
    std::string bytes;
};

class PreferenceStoreDamagedFile : public testing::TestWithParam<DamagedCase> {};

// Files with nothing to salvage; files with readable entries are in PreferenceStoreSalvage below.
TEST_P(PreferenceStoreDamagedFile, IsSetAsideLoggedAndTheStoreStartsEmpty)
{
    TempFolder folder{"prefs-test"};
    const std::string file = folder.File("prefs.json");
    const std::string aside = file + ".damaged-1";
    WriteBytes(file, GetParam().bytes);

    LogCapture log;
    PreferenceStore store;
    ASSERT_TRUE(store.Open(folder.Path()));
    EXPECT_EQ(store.Count(), 0u);
    EXPECT_EQ(store.GetInt("A", -1), -1);
    // Starting empty is not a change by the game. The next check relies on this: no new file
    // appears until something is set.
    EXPECT_FALSE(store.IsDirty());
    EXPECT_TRUE(HasErrorNaming(log, file, aside)) << (log.Lines().empty() ? "" : log.Lines()[0].text);
    EXPECT_FALSE(fs::exists(file));
    ASSERT_TRUE(fs::exists(aside));
    // The file is kept byte for byte, so nothing is lost for a later look at it.
    EXPECT_EQ(ReadBytes(aside), GetParam().bytes);

    // The store goes on working, and its next save leaves the damaged bytes alone.
    store.SetInt("A", 5);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(ReadBytes(aside), GetParam().bytes);
    PreferenceStore reloaded;
    ASSERT_TRUE(reloaded.Open(folder.Path()));
    EXPECT_EQ(reloaded.GetInt("A"), 5);
}

// The cases run from unreadable text through a wrong outer structure to a single bad entry.
// IntAboveRange is 2147483647 + 1. FormatBeyond32Bits is 2^32 + 1, which would pass as format 1 if
// it were cut to 32 bits. In Truncated the only entry is never closed, so it does not count as
// readable. InvalidUtf8 uses an ordinary literal because a raw one would not turn \xff into a
// byte.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PreferenceStoreDamagedFile,
    testing::Values(
        DamagedCase{"Empty", ""},
        DamagedCase{"Truncated", R"({"format":1,"entries":{"A":{"int":3)"},
        DamagedCase{"Garbage", std::string("\x00\x01 binary \xff junk", 17)},
        DamagedCase{"TrailingGarbage", R"({"format":1,"entries":{}} extra)"},
        DamagedCase{"InvalidUtf8", "{\"format\":1,\"entries\":{\"A\":{\"string\":\"\xff\"}}}"},
        DamagedCase{"TopLevelArray", "[1,2]"},
        DamagedCase{"TopLevelNumber", "42"},
        DamagedCase{"NoFormat", R"({"entries":{}})"},
        DamagedCase{"NewerFormat", R"({"format":2,"entries":{}})"},
        DamagedCase{"FormatAsString", R"({"format":"1","entries":{}})"},
        DamagedCase{"NoEntries", R"({"format":1})"},
        DamagedCase{"EntriesArray", R"({"format":1,"entries":[]})"},
        DamagedCase{"UnknownTopLevelKey", R"({"format":1,"entries":{},"extra":0})"},
        DamagedCase{"EntryNotObject", R"({"format":1,"entries":{"A":3}})"},
        DamagedCase{"EntryWithoutTag", R"({"format":1,"entries":{"A":{}}})"},
        DamagedCase{"EntryWithTwoTags", R"({"format":1,"entries":{"A":{"int":1,"float":1.0}}})"},
        DamagedCase{"UnknownTag", R"({"format":1,"entries":{"A":{"bool":true}}})"},
        DamagedCase{"IntAsString", R"({"format":1,"entries":{"A":{"int":"3"}}})"},
        DamagedCase{"IntWithFraction", R"({"format":1,"entries":{"A":{"int":1.5}}})"},
        DamagedCase{"IntAboveRange", R"({"format":1,"entries":{"A":{"int":2147483648}}})"},
        DamagedCase{"IntBelowRange", R"({"format":1,"entries":{"A":{"int":-2147483649}}})"},
        DamagedCase{"FloatAsString", R"({"format":1,"entries":{"A":{"float":"1.5"}}})"},
        DamagedCase{"FloatBeyondRange", R"({"format":1,"entries":{"A":{"float":1e39}}})"},
        DamagedCase{"FloatNull", R"({"format":1,"entries":{"A":{"float":null}}})"},
        DamagedCase{"StringAsNumber", R"({"format":1,"entries":{"A":{"string":5}}})"},
        DamagedCase{"FloatBitsTooShort", R"({"format":1,"entries":{"A":{"floatBits":"7fc0"}}})"},
        DamagedCase{"StringBytesNotHex", R"({"format":1,"entries":{"A":{"stringBytes":"zz"}}})"},
        DamagedCase{"FormatBeyond32Bits", R"({"format":4294967297,"entries":{"A":{"int":1}}})"},
        DamagedCase{"FormatWithFraction", R"({"format":1.0,"entries":{"A":{"int":1}}})"}),
    [](const testing::TestParamInfo<DamagedCase>& testInfo) { return std::string(testInfo.param.name); });

// A save of ours with one kind of damage. The player's progress (the game's real keys) must come
// through every damage that leaves entries readable.
struct SalvageCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> logged;  // all in one error line, with the file's path
    bool salvaged;                    // false: nothing may be taken in (another format)
};

// Builds a save with four good entries and room for damage. The bad entry goes between COINS1 and
// LEVEL1, so salvage has to carry on past it. Both extra pieces must bring their own trailing
// comma: passing "BAD":{"int":"3"}, gives
// ..."COINS1":{"int":147},"BAD":{"int":"3"},"LEVEL1":{"int":4}}.
std::string Progress(const std::string& badEntry, const std::string& topLevelExtra = "", const std::string& format = "1")
{
    // "format" stands last, so the entries come before the number that says whether they may be
    // used. A reader that keeps entries as it meets them must still drop them all when the format
    // turns out to be another one.
    return R"({"entries":{"CHARACTER1":{"string":"Penguin"},"CHARACTERPenguin1":{"int":1},"COINS1":{"int":147},)" +
           badEntry + R"("LEVEL1":{"int":4}},)" + topLevelExtra + R"("format":)" + format + "}";
}

class PreferenceStoreSalvage : public testing::TestWithParam<SalvageCase> {};

// Each case passes through Open, a reload and a later save, and the original must stay unchanged
// in its ".damaged-1" file throughout.
TEST_P(PreferenceStoreSalvage, KeepsEveryReadableEntryAndTheDamagedOriginal)
{
    const SalvageCase& param = GetParam();
    TempFolder folder{"prefs-test"};
    const std::string file = folder.File("prefs.json");
    const std::string aside = file + ".damaged-1";
    WriteBytes(file, param.bytes);

    LogCapture log;
    PreferenceStore store;
    ASSERT_TRUE(store.Open(folder.Path()));
    // A line counts only if it is an error, names the file and holds every expected part; parts
    // spread over several lines do not add up.
    bool named = false;
    for (const auto& line : log.Lines()) {
        bool all = line.level == LogLevel::Error && line.text.find(file) != std::string::npos;
        for (const std::string& part : param.logged)
            all = all && line.text.find(part) != std::string::npos;
        named = named || all;
    }
    EXPECT_TRUE(named) << log.TextOf(LogLevel::Error);
    ASSERT_TRUE(fs::exists(aside));
    EXPECT_EQ(ReadBytes(aside), param.bytes);
    // No case may let the bad entry in, not even as a default value.
    EXPECT_FALSE(store.HasKey("BAD"));

    // With another format the meaning of the entries is unknown. Nothing is kept and no new file
    // is written, so the checks below do not apply.
    if (!param.salvaged) {
        EXPECT_EQ(store.Count(), 0u);
        EXPECT_FALSE(fs::exists(file));
        return;
    }
    EXPECT_EQ(store.Count(), 4u);
    // In the DuplicateKey case a second COINS1 with 0 follows this one, so 147 also shows that the
    // first entry wins.
    EXPECT_EQ(store.GetInt("COINS1"), 147);
    EXPECT_EQ(store.GetInt("LEVEL1"), 4);
    EXPECT_EQ(store.GetInt("CHARACTERPenguin1"), 1);
    EXPECT_EQ(store.GetString("CHARACTER1"), "Penguin");
    // The salvaged state is already on disk, whole, in place of the damaged file.
    EXPECT_FALSE(store.IsDirty());
    {
        // A capture of its own, because the outer one already holds the error from the first Open.
        LogCapture clean;
        PreferenceStore reloaded;
        ASSERT_TRUE(reloaded.Open(folder.Path()));
        EXPECT_EQ(reloaded.Count(), 4u);
        EXPECT_EQ(reloaded.GetInt("COINS1"), 147);
        EXPECT_EQ(clean.TextOf(LogLevel::Error), "");
    }
    // A later save writes the salvaged state with the change, and leaves the kept original alone.
    store.SetInt("COINS1", 150);
    ASSERT_TRUE(store.Save());
    PreferenceStore later;
    ASSERT_TRUE(later.Open(folder.Path()));
    EXPECT_EQ(later.GetInt("COINS1"), 150);
    EXPECT_EQ(later.GetInt("LEVEL1"), 4);
    EXPECT_EQ(later.GetInt("CHARACTERPenguin1"), 1);
    EXPECT_EQ(later.GetString("CHARACTER1"), "Penguin");
    EXPECT_EQ(ReadBytes(aside), param.bytes);
    // A second aside file would mean that the rewritten save had itself been taken for damaged at
    // a reopening.
    EXPECT_FALSE(fs::exists(file + ".damaged-2"));
}

// OversizedNumber does not fit even into 64 bits, so it must be caught before any narrowing.
// TruncatedTail stops inside a fifth entry and never reaches "format", yet the four complete
// entries count. BadFormatNumber is 2^32 + 1 and must not be mistaken for 1.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PreferenceStoreSalvage,
    testing::Values(
        SalvageCase{"UnknownTag", Progress(R"("BAD":{"bool":true},)"), {"\"BAD\"", "unknown type tag \"bool\""}, true},
        SalvageCase{"OversizedNumber", Progress(R"("BAD":{"int":99999999999999999999},)"), {"\"BAD\"", "out of 32-bit range"}, true},
        SalvageCase{"ExtraTopLevelKey", Progress("", R"("extra":{"BAD":{"int":1}},)"), {"top-level key \"extra\""}, true},
        SalvageCase{"TruncatedTail",
                    R"({"entries":{"CHARACTER1":{"string":"Penguin"},"CHARACTERPenguin1":{"int":1},"COINS1":{"int":147},)"
                    R"("LEVEL1":{"int":4},"BAD":{"in)",
                    {"breaks off"}, true},
        SalvageCase{"WrongType", Progress(R"("BAD":{"int":"3"},)"), {"\"BAD\"", "expects a whole number", "found a string"}, true},
        SalvageCase{"DuplicateKey", Progress(R"("COINS1":{"int":0},)"), {"duplicate entry \"COINS1\"", "kept the first"}, true},
        SalvageCase{"BadFormatNumber", Progress("", "", "4294967297"), {"format 4294967297"}, false}),
    [](const testing::TestParamInfo<SalvageCase>& testInfo) { return std::string(testInfo.param.name); });

// Neither is read at all: an endless device would hang the start and fill memory.
TEST(PreferenceStore, RefusesAFileThatIsNotRegularOrTooBig)
{
    // The make function puts the unacceptable file in place; the reason is text expected in the
    // error. Lambdas without captures convert to this plain function pointer.
    struct Refused {
        const char* name;
        void (*make)(const std::string& file);
        const char* reason;
    };
    // The oversized file is valid JSON followed by 8 MiB of spaces (8 << 20 = 8388608 bytes), so
    // its size is the only ground for refusing it.
    const Refused cases[] = {
        {"link to /dev/zero", [](const std::string& file) { fs::create_symlink("/dev/zero", file); }, "not a regular file"},
        {"oversized", [](const std::string& file) { WriteBytes(file, R"({"entries":{},"format":1})" + std::string(8u << 20, ' ')); },
         "more than"},
    };
    for (const Refused& refused : cases) {
        SCOPED_TRACE(refused.name);
        TempFolder folder{"prefs-test"};
        const std::string file = folder.File("prefs.json");
        refused.make(file);
        LogCapture log;
        PreferenceStore store;
        ASSERT_TRUE(store.Open(folder.Path()));
        EXPECT_EQ(store.Count(), 0u);
        EXPECT_TRUE(HasErrorNaming(log, file, refused.reason)) << log.TextOf(LogLevel::Error);
        // The reason and the new name are looked up separately, so they may stand in one error
        // line or in two.
        EXPECT_TRUE(HasErrorNaming(log, file, file + ".damaged-1"));
        // Set aside as it was, and the store's own file takes its place.
        EXPECT_TRUE(fs::exists(fs::symlink_status(file + ".damaged-1")));
        store.SetInt("LEVEL1", 2);
        ASSERT_TRUE(store.Save());
        // symlink_status looks at the name itself without following a link. A save written through
        // the old link would leave a link here and fail this check.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
    }
}

TEST(PreferenceStore, UnreadableFileIsSetAside)
{
    TempFolder folder{"prefs-test"};
    const std::string file = folder.File("prefs.json");
    fs::create_directory(file); // exists, but can never be read as a file
    LogCapture log;
    PreferenceStore store;
    ASSERT_TRUE(store.Open(folder.Path()));
    EXPECT_EQ(store.Count(), 0u);
    EXPECT_TRUE(HasErrorNaming(log, file, file + ".damaged-1"));
    // Setting aside works on the name, so a directory is moved like a file and the path is free
    // for the save below.
    EXPECT_TRUE(fs::is_directory(file + ".damaged-1"));
    store.SetInt("A", 1);
    EXPECT_TRUE(store.Save());
}

// After the first Open the path is free again, so a second damaged file can appear there. It must
// take the next number instead of replacing the copy already kept.
TEST(PreferenceStore, ASecondDamagedFileDoesNotOverwriteTheFirst)
{
    TempFolder folder{"prefs-test"};
    const std::string file = folder.File("prefs.json");
    LogCapture log;
    WriteBytes(file, "first damage");
    {
        PreferenceStore store;
        ASSERT_TRUE(store.Open(folder.Path()));
    }
    WriteBytes(file, "second damage");
    PreferenceStore store;
    ASSERT_TRUE(store.Open(folder.Path()));
    EXPECT_TRUE(HasErrorNaming(log, file, file + ".damaged-2"));
    EXPECT_EQ(ReadBytes(file + ".damaged-1"), "first damage");
    EXPECT_EQ(ReadBytes(file + ".damaged-2"), "second damage");
}

// Goes through a blocked write, the retries while it stays blocked, and recovery by both
// FlushIfDirty and Save.
TEST(PreferenceStore, AFailedWriteKeepsTheChangesAndTheOldFile)
{
    TempFolder folder{"prefs-test"};
    const std::string file = folder.File("prefs.json");
    PreferenceStore store;
    ASSERT_TRUE(store.Open(folder.Path()));
    store.SetInt("A", 1);
    ASSERT_TRUE(store.Save());
    // Taken while the file holds 1, to show later that the failed write of 2 did not touch it.
    const std::string before = ReadBytes(file);

    // A folder in the way of the temporary file makes every write fail, even for root.
    fs::create_directory(file + ".tmp");
    LogCapture log;
    store.SetInt("A", 2);
    EXPECT_FALSE(store.Save());
    // The store must stay dirty, or the frame loop would never try again and the change would be
    // lost at exit.
    EXPECT_TRUE(store.IsDirty());
    EXPECT_EQ(store.GetInt("A"), 2);
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_TRUE(HasErrorNaming(log, "PreferenceStore", file));

    // Retries from the frame loop thin out instead of failing (and logging) every frame.
    log.Clear();
    // A failed attempt logs and a skipped one does not, so frames in which the log grows count the
    // real attempts.
    int attempts = 0;
    for (int frame = 0; frame < 300; ++frame) {
        const size_t linesBefore = log.Lines().size();
        EXPECT_FALSE(store.FlushIfDirty());
        attempts += log.Lines().size() > linesBefore ? 1 : 0;
    }
    // Bounds rather than an exact number: at least three shows that retrying goes on, at most
    // twelve in 300 frames that the waits grow.
    EXPECT_GE(attempts, 3);
    EXPECT_LE(attempts, 12);

    // Once the way is clear, the changes arrive: at once with Save, within 64 frames from the loop.
    fs::remove(file + ".tmp");
    // The wait reached during the 300 failures may still be running, so the first flushes can pass
    // without a write. 64 frames is the longest delay allowed.
    int frames = 0;
    while (store.IsDirty() && frames < 64) {
        (void)store.FlushIfDirty(); // the loop reads the outcome from IsDirty
        ++frames;
    }
    EXPECT_FALSE(store.IsDirty());
    PreferenceStore reader;
    ASSERT_TRUE(reader.Open(folder.Path()));
    EXPECT_EQ(reader.GetInt("A"), 2);

    fs::create_directory(file + ".tmp");
    store.SetInt("A", 3);
    // This failure starts a new wait, which an explicit Save must ignore.
    EXPECT_FALSE(store.FlushIfDirty());
    fs::remove(file + ".tmp");
    EXPECT_TRUE(store.Save()); // no waiting for the back-off
}

// Only names are restricted: string values that are not UTF-8 are stored, as the reload test
// shows. The refused set leaves no entry and no unsaved change, and the lookup after it adds no
// second message.
TEST(PreferenceStore, RefusesANameThatIsNotUtf8)
{
    LogCapture log;
    PreferenceStore store;
    store.SetInt("bad\xff", 1);
    EXPECT_FALSE(store.HasKey("bad\xff"));
    EXPECT_FALSE(store.IsDirty());
    EXPECT_EQ(log.Count("not valid UTF-8"), 1);
}
