#include "engine/platform/os/PreferenceStore.h"

#include "engine/base/Log.h"
#include "engine/platform/os/FileSystem.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace Engine {
namespace {

using Json = nlohmann::json;
using Entries = std::map<std::string, std::variant<std::int32_t, float, std::string>, std::less<>>;

constexpr int FILE_FORMAT = 1;
constexpr int MAX_FLUSHES_TO_SKIP = 63;

// Strict UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF): what the JSON writer accepts.
bool IsUtf8(std::string_view text)
{
    size_t i = 0;
    const size_t n = text.size();
    auto byte = [&](size_t at) { return static_cast<unsigned char>(text[at]); };
    auto inRange = [&](size_t at, unsigned lo, unsigned hi) { return at < n && byte(at) >= lo && byte(at) <= hi; };
    while (i < n) {
        const unsigned char c = byte(i);
        size_t length = 0;
        unsigned lo = 0x80, hi = 0xBF; // allowed range of the second byte
        if (c < 0x80) {
            length = 1;
        } else if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0)
                lo = 0xA0;
            else if (c == 0xED)
                hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0)
                lo = 0x90;
            else if (c == 0xF4)
                hi = 0x8F;
        } else {
            return false;
        }
        if (length > 1 && !inRange(i + 1, lo, hi))
            return false;
        for (size_t k = 2; k < length; ++k)
            if (!inRange(i + k, 0x80, 0xBF))
                return false;
        i += length;
    }
    return true;
}

std::string ToHex(std::string_view bytes)
{
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        hex += DIGITS[b >> 4];
        hex += DIGITS[b & 0xF];
    }
    return hex;
}

int HexDigit(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

bool FromHex(std::string_view hex, std::string& out)
{
    if (hex.size() % 2 != 0)
        return false;
    out.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = HexDigit(hex[i]);
        const int low = HexDigit(hex[i + 1]);
        if (high < 0 || low < 0)
            return false;
        out += static_cast<char>((high << 4) | low);
    }
    return true;
}

std::uint32_t FloatBits(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float FloatFromBits(std::uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

// What a JSON value is, for log lines about a value of the wrong type.
std::string FoundType(const Json& value)
{
    if (value.is_number_float())
        return "a number with a fraction";
    if (value.is_number())
        return "a whole number";
    if (value.is_string())
        return "a string";
    if (value.is_boolean())
        return "a boolean";
    if (value.is_null())
        return "null";
    if (value.is_array())
        return "an array";
    return "an object";
}

// Empty when `entry` is a well-formed value, else why not.
std::string ParseValue(const std::string& name, const Json& entry, Entries::mapped_type& out)
{
    if (!entry.is_object() || entry.size() != 1)
        return "entry " + Quoted(name) + " is not an object with exactly one type tag (found " + FoundType(entry) +
               (entry.is_object() ? " with " + std::to_string(entry.size()) + " keys" : "") + ")";
    const std::string& tag = entry.begin().key();
    const Json& value = entry.begin().value();
    auto wrongType = [&](const char* expected) {
        return "entry " + Quoted(name) + ": type tag " + Quoted(tag) + " expects " + expected + ", found " +
               FoundType(value);
    };

    if (tag == "int") {
        if (value.is_number_unsigned()) {
            const auto v = value.get<std::uint64_t>();
            if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
                return "entry " + Quoted(name) + ": int " + value.dump() + " is out of 32-bit range";
            out = static_cast<std::int32_t>(v);
            return {};
        }
        if (value.is_number_integer()) {
            const auto v = value.get<std::int64_t>();
            if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
                return "entry " + Quoted(name) + ": int " + value.dump() + " is out of 32-bit range";
            out = static_cast<std::int32_t>(v);
            return {};
        }
        // A number too big for 64 bits arrives as a double: still a whole number, just far too big.
        if (value.is_number_float() && std::isfinite(value.get<double>()) &&
            std::trunc(value.get<double>()) == value.get<double>() &&
            std::fabs(value.get<double>()) > static_cast<double>(std::numeric_limits<std::int32_t>::max()))
            return "entry " + Quoted(name) + ": int " + value.dump() + " is out of 32-bit range";
        return wrongType("a whole number");
    }
    if (tag == "float") {
        if (!value.is_number())
            return wrongType("a number");
        const auto v = value.get<double>();
        // Converting a double outside the float range is undefined, and we never write one.
        if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max()))
            return "entry " + Quoted(name) + ": float " + value.dump() + " is out of 32-bit range";
        out = static_cast<float>(v);
        return {};
    }
    if (tag == "floatBits") {
        std::string bytes;
        if (!value.is_string())
            return wrongType("a string of 8 hex digits");
        if (value.get_ref<const std::string&>().size() != 8 || !FromHex(value.get_ref<const std::string&>(), bytes))
            return "entry " + Quoted(name) + ": floatBits " + value.dump() + " is not 8 hex digits";
        std::uint32_t bits = 0;
        for (char b : bytes)
            bits = (bits << 8) | static_cast<unsigned char>(b);
        out = FloatFromBits(bits);
        return {};
    }
    if (tag == "string") {
        if (!value.is_string())
            return wrongType("a string");
        out = value.get<std::string>();
        return {};
    }
    if (tag == "stringBytes") {
        std::string bytes;
        if (!value.is_string())
            return wrongType("a string of hex digits");
        if (!FromHex(value.get_ref<const std::string&>(), bytes))
            return "entry " + Quoted(name) + ": stringBytes " + value.dump() + " is not hex";
        out = std::move(bytes);
        return {};
    }
    return "entry " + Quoted(name) + ": unknown type tag " + Quoted(tag);
}

// What a read of the file gave: the entries that could be read, each problem met on the way, and a
// reason when the file as a whole is not a store this version may take entries from.
struct ReadResult {
    Entries entries;
    std::vector<std::string> problems;
    std::string fatal;
};

// Builds one JSON value from SAX events, so that each entry is judged on its own as soon as it is
// complete: entries before a truncated or broken tail survive, and duplicate keys are seen (a DOM
// parse would silently keep the last one).
class ValueBuilder {
public:
    bool Done() const { return _done; }
    bool HasDuplicateKey() const { return _duplicateKey; }
    Json Take() { return std::move(_root); }

    void Scalar(Json value)
    {
        if (_stack.empty()) {
            _root = std::move(value);
            _done = true;
        } else {
            Add(std::move(value));
        }
    }
    void Start(Json empty)
    {
        if (_stack.empty()) {
            _root = std::move(empty);
            _stack.push_back(&_root);
        } else {
            _stack.push_back(&Add(std::move(empty)));
        }
    }
    void Key(const std::string& key) { _key = key; }
    void End()
    {
        _stack.pop_back();
        _done = _stack.empty();
    }

private:
    Json& Add(Json value)
    {
        Json& top = *_stack.back();
        if (top.is_array()) {
            top.push_back(std::move(value));
            return top.back();
        }
        if (top.contains(_key))
            _duplicateKey = true;
        Json& slot = top[_key];
        slot = std::move(value);
        return slot;
    }

    Json _root;
    std::vector<Json*> _stack; // the open containers; a parent does not change while its child is open
    std::string _key;
    bool _done = false;
    bool _duplicateKey = false;
};

class StoreReader final : public nlohmann::json_sax<Json> {
public:
    ReadResult result;
    std::string parseError;     // empty when the whole text was JSON
    bool sawFormat = false;
    bool sawEntries = false;
    Json format;

    bool null() override { return Scalar(nullptr); }
    bool boolean(bool v) override { return Scalar(v); }
    bool number_integer(number_integer_t v) override { return Scalar(v); }
    bool number_unsigned(number_unsigned_t v) override { return Scalar(v); }
    bool number_float(number_float_t v, const string_t&) override { return Scalar(v); }
    bool string(string_t& v) override { return Scalar(v); }
    bool binary(binary_t&) override { return Scalar(nullptr); }
    bool start_object(std::size_t) override { return Start(Json::object()); }
    bool start_array(std::size_t) override { return Start(Json::array()); }
    bool end_object() override { return End(); }
    bool end_array() override { return End(); }
    bool key(string_t& k) override
    {
        if (_building) {
            _value.Key(k);
            return true;
        }
        _key = k;
        if (_depth == 1) {
            if (!_topKeys.insert(k).second) {
                result.problems.push_back("duplicate top-level key " + Quoted(k) + ": kept the first");
                BeginValue(Purpose::Skip);
            } else if (k == "format") {
                BeginValue(Purpose::Format);
            } else if (k == "entries") {
                _entriesNext = true;
            } else {
                result.problems.push_back("unknown top-level key " + Quoted(k) + ": skipped");
                BeginValue(Purpose::Skip);
            }
        } else { // inside "entries"
            BeginValue(Purpose::Entry);
        }
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception& error) override
    {
        parseError = error.what();
        return false;
    }

private:
    enum class Purpose { Format, Entry, Skip };

    void BeginValue(Purpose purpose)
    {
        _building = true;
        _purpose = purpose;
        _value = ValueBuilder();
    }

    bool Scalar(Json v)
    {
        if (_building) {
            _value.Scalar(std::move(v));
            Finish();
            return true;
        }
        if (_depth == 0)
            result.fatal = "the top level is not an object";
        else if (_entriesNext)
            result.fatal = "no entries object";
        return result.fatal.empty();
    }

    bool Start(Json empty)
    {
        if (_building) {
            _value.Start(std::move(empty));
            return true;
        }
        if (_depth == 0) {
            if (!empty.is_object()) {
                result.fatal = "the top level is not an object";
                return false;
            }
            _depth = 1;
            return true;
        }
        if (_entriesNext && empty.is_object()) {
            _entriesNext = false;
            sawEntries = true;
            _depth = 2;
            return true;
        }
        result.fatal = "no entries object";
        return false;
    }

    bool End()
    {
        if (_building) {
            _value.End();
            Finish();
            return true;
        }
        --_depth;
        return true;
    }

    void Finish()
    {
        if (!_value.Done())
            return;
        _building = false;
        Json value = _value.Take();
        switch (_purpose) {
        case Purpose::Format:
            sawFormat = true;
            format = std::move(value);
            break;
        case Purpose::Skip:
            break;
        case Purpose::Entry: {
            if (_value.HasDuplicateKey()) {
                result.problems.push_back("entry " + Quoted(_key) + " repeats a type tag: skipped");
                break;
            }
            if (result.entries.find(_key) != result.entries.end()) {
                result.problems.push_back("duplicate entry " + Quoted(_key) + ": kept the first");
                break;
            }
            Entries::mapped_type parsed;
            std::string reason = ParseValue(_key, value, parsed);
            if (reason.empty())
                result.entries.emplace(_key, std::move(parsed));
            else
                result.problems.push_back(reason + ": skipped");
            break;
        }
        }
    }

    int _depth = 0; // 1 inside the top-level object, 2 inside "entries"
    bool _entriesNext = false;
    bool _building = false;
    Purpose _purpose = Purpose::Skip;
    ValueBuilder _value;
    std::string _key;
    std::set<std::string> _topKeys;
};

// Reads a store file entry by entry. An entry that cannot be read is a problem and is skipped; the
// file is refused as a whole only when it is not this version's store at all.
ReadResult ReadStore(const std::string& text)
{
    StoreReader reader;
    Json::sax_parse(text, &reader);
    ReadResult result = std::move(reader.result);
    if (!result.fatal.empty())
        return result;
    if (!reader.parseError.empty())
        result.problems.push_back("the JSON breaks off: " + reader.parseError);
    if (reader.sawFormat) {
        // Compared unnarrowed: 4294967297 must not pass as 1. A later version's file is kept aside
        // rather than half-understood and then overwritten.
        const Json& format = reader.format;
        if (!format.is_number_integer())
            result.fatal = "the format is " + FoundType(format) + ", not a whole number";
        else if (!(format.is_number_unsigned() && format.get<std::uint64_t>() == FILE_FORMAT))
            result.fatal = "format " + format.dump() + " is not one this version reads";
    } else if (reader.parseError.empty()) {
        result.fatal = "no format number";
    }
    // We write "entries" before "format", so a cut-off file of ours often lacks the format: its
    // entries are still in our shape, each checked on its own, so they are kept.
    if (result.fatal.empty() && !reader.sawEntries && reader.parseError.empty())
        result.fatal = "no entries object";
    if (!result.fatal.empty())
        result.entries.clear();
    return result;
}

std::string Serialise(const Entries& entries)
{
    Json list = Json::object();
    for (const auto& [name, value] : entries) {
        Json& entry = list[name];
        if (const auto* i = std::get_if<std::int32_t>(&value)) {
            entry["int"] = *i;
        } else if (const auto* f = std::get_if<float>(&value)) {
            // Finite floats are exact as a double; JSON has no spelling for the others.
            if (std::isfinite(*f)) {
                entry["float"] = static_cast<double>(*f);
            } else {
                const std::uint32_t bits = FloatBits(*f);
                const char bytes[4] = {static_cast<char>(bits >> 24), static_cast<char>(bits >> 16),
                                       static_cast<char>(bits >> 8), static_cast<char>(bits)};
                entry["floatBits"] = ToHex(std::string_view(bytes, 4));
            }
        } else {
            const auto& s = std::get<std::string>(value);
            if (IsUtf8(s))
                entry["string"] = s;
            else
                entry["stringBytes"] = ToHex(s);
        }
    }
    Json root = Json::object();
    root["format"] = FILE_FORMAT;
    root["entries"] = std::move(list);
    return root.dump(1, '\t') + "\n";
}

bool SameValue(const Entries::mapped_type& a, const Entries::mapped_type& b)
{
    if (a.index() != b.index())
        return false;
    // Bitwise, so that NaN equals itself and -0 differs from +0.
    if (const auto* f = std::get_if<float>(&a))
        return FloatBits(*f) == FloatBits(std::get<float>(b));
    return a == b;
}

std::string JoinPath(const std::string& folder, const std::string& fileName)
{
    if (folder.empty() || folder.back() == '/')
        return folder + fileName;
    return folder + "/" + fileName;
}

// Far above any real save (a few KiB): a bigger file is not ours, and reading it could eat memory.
constexpr std::size_t MAX_FILE_BYTES = 8u * 1024u * 1024u;

std::string ErrnoText(int error) { return std::strerror(error); }

// Reads `path` only when it is a regular file of at most MAX_FILE_BYTES; otherwise `reason` says why
// not. A link to a device such as /dev/zero, a pipe or a folder is refused before a byte is read.
bool ReadBounded(const std::string& path, std::string& out, std::string& reason)
{
    struct stat info{};
    if (::stat(path.c_str(), &info) != 0) {
        reason = "it cannot be examined: " + ErrnoText(errno);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        reason = "it is not a regular file";
        return false;
    }
    if (static_cast<std::uint64_t>(info.st_size) > MAX_FILE_BYTES) {
        reason = "it is " + std::to_string(info.st_size) + " bytes, more than the " + std::to_string(MAX_FILE_BYTES) +
                 " a store may have";
        return false;
    }
    // Non-blocking so that a name swapped for a pipe since the stat cannot hang the start.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        reason = "it cannot be opened: " + ErrnoText(errno);
        return false;
    }
    struct stat opened{};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        reason = "it is not a regular file";
        return false;
    }
    out.clear();
    char buffer[64 * 1024];
    while (true) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            reason = "it cannot be read: " + ErrnoText(errno);
            ::close(fd);
            return false;
        }
        if (got == 0)
            break;
        out.append(buffer, static_cast<std::size_t>(got));
        // It may have grown since the stat.
        if (out.size() > MAX_FILE_BYTES) {
            reason = "it grew past the " + std::to_string(MAX_FILE_BYTES) + " bytes a store may have";
            ::close(fd);
            return false;
        }
    }
    ::close(fd);
    return true;
}

// Keeps the damaged file's bytes under `path.damaged-<n>` (the first free n) while `path` itself stays
// in place, so that until the salvaged state replaces it atomically one of the two is always whole.
// Returns the copy's path, or empty when no copy could be made.
std::string KeepCopyAside(const std::string& path, const std::string& bytes)
{
    for (int n = 1; n < 1000000; ++n) {
        const std::string candidate = path + ".damaged-" + std::to_string(n);
        // link() refuses an existing name atomically and copies nothing.
        if (::link(path.c_str(), candidate.c_str()) == 0)
            return candidate;
        if (errno == EEXIST)
            continue;
        // No hard links here: write the bytes we read, again never over an existing name.
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            Log::Error("PreferenceStore: could not keep a copy of '" + path + "' as '" + candidate + "': " + ErrnoText(errno));
            return {};
        }
        std::size_t written = 0;
        while (written < bytes.size()) {
            const ssize_t put = ::write(fd, bytes.data() + written, bytes.size() - written);
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                break;
            written += static_cast<std::size_t>(put);
        }
        const bool ok = written == bytes.size() && ::fsync(fd) == 0;
        ::close(fd);
        if (ok)
            return candidate;
        Log::Error("PreferenceStore: could not keep a copy of '" + path + "' as '" + candidate + "'");
        ::unlink(candidate.c_str());
        return {};
    }
    return {};
}

} // namespace

PreferenceStore& PreferenceStore::Instance()
{
    static PreferenceStore instance;
    return instance;
}

bool PreferenceStore::Open(const std::string& folder, const std::string& fileName)
{
    if (!_path.empty() && _dirty && !Save())
        Log::Error("PreferenceStore: changes to '" + _path + "' could not be saved before opening another file");
    _entries.clear();
    _dirty = false;
    _failedWrites = 0;
    _flushesToSkip = 0;
    _mismatchLogged.clear();
    _folder.clear();
    _path.clear();

    if (!FileSystem::CreateDirectories(folder)) {
        Log::Error("PreferenceStore: cannot use folder '" + folder + "'; preferences stay in memory only");
        return false;
    }
    const std::string path = JoinPath(folder, fileName);
    struct stat linkInfo{};
    if (FileSystem::Exists(path) || ::lstat(path.c_str(), &linkInfo) == 0) {
        std::string text;
        std::string reason;
        ReadResult read;
        if (ReadBounded(path, text, reason)) {
            read = ReadStore(text);
            reason = read.fatal;
        }
        for (const std::string& problem : read.problems)
            Log::Error("PreferenceStore: '" + path + "': " + problem);
        if (reason.empty() && read.problems.empty()) {
            _entries = std::move(read.entries);
        } else if (reason.empty() && !read.entries.empty()) {
            // Salvage: keep the damaged bytes beside it, then replace the file atomically with what
            // could be read, so neither the good entries nor the evidence is ever lost.
            const std::string aside = KeepCopyAside(path, text);
            if (aside.empty()) {
                Log::Error("PreferenceStore: '" + path + "' is damaged and no copy of it could be kept; preferences"
                           " stay in memory only so it is not overwritten");
                return false;
            }
            _entries = std::move(read.entries);
            _folder = folder;
            _path = path;
            Log::Error("PreferenceStore: '" + path + "' is damaged; kept it as '" + aside + "', salvaged " +
                       std::to_string(_entries.size()) + " entries and skipped " + std::to_string(read.problems.size()) +
                       " problems");
            _dirty = true;
            if (!Write())
                Log::Error("PreferenceStore: the salvaged entries of '" + path + "' are kept in memory until a save succeeds");
            return true;
        } else {
            if (reason.empty())
                reason = "no entry could be read";
            const std::string aside = FileSystem::RenameAside(path);
            if (aside.empty()) {
                Log::Error("PreferenceStore: '" + path + "' is damaged (" + reason +
                           ") and could not be moved aside; preferences stay in memory only so it is not overwritten");
                return false;
            }
            Log::Error("PreferenceStore: '" + path + "' is damaged (" + reason + "); moved it to '" + aside +
                       "' and starting from defaults");
        }
    }
    _folder = folder;
    _path = path;
    return true;
}

std::int32_t PreferenceStore::GetInt(std::string_view name, std::int32_t def) const
{
    auto it = _entries.find(name);
    if (it == _entries.end())
        return def;
    const auto* value = std::get_if<std::int32_t>(&it->second);
    if (value == nullptr)
        LogTypeMismatch(it->first, "an int", it->second);
    return value != nullptr ? *value : def;
}

float PreferenceStore::GetFloat(std::string_view name, float def) const
{
    auto it = _entries.find(name);
    if (it == _entries.end())
        return def;
    const auto* value = std::get_if<float>(&it->second);
    if (value == nullptr)
        LogTypeMismatch(it->first, "a float", it->second);
    return value != nullptr ? *value : def;
}

std::string PreferenceStore::GetString(std::string_view name, const std::string& def) const
{
    auto it = _entries.find(name);
    if (it == _entries.end())
        return def;
    const auto* value = std::get_if<std::string>(&it->second);
    if (value == nullptr)
        LogTypeMismatch(it->first, "a string", it->second);
    return value != nullptr ? *value : def;
}

void PreferenceStore::LogTypeMismatch(const std::string& name, const char* expected, const Value& found) const
{
    // Once per name: the game may read the same key every frame.
    if (!_mismatchLogged.insert(name).second)
        return;
    static constexpr const char* TYPES[] = {"an int", "a float", "a string"};
    Log::Warning("PreferenceStore: entry " + Quoted(name) + " was read as " + expected + " but holds " +
               TYPES[found.index()] + "; the default is used and the entry kept");
}

void PreferenceStore::SetInt(std::string_view name, std::int32_t value) { Set(name, value); }
void PreferenceStore::SetFloat(std::string_view name, float value) { Set(name, value); }
void PreferenceStore::SetString(std::string_view name, std::string_view value) { Set(name, std::string(value)); }

void PreferenceStore::Set(std::string_view name, Value value)
{
    // The file is UTF-8 JSON: such a name could be kept in memory but never reloaded.
    if (!IsUtf8(name)) {
        Log::Error("PreferenceStore: refused a name that is not valid UTF-8 (hex " + ToHex(name) + ")");
        return;
    }
    auto it = _entries.find(name);
    if (it == _entries.end()) {
        _entries.emplace(std::string(name), std::move(value));
    } else {
        // An unchanged value needs no write: the game may set the same key every frame.
        if (SameValue(it->second, value))
            return;
        it->second = std::move(value);
    }
    _dirty = true;
}

bool PreferenceStore::HasKey(std::string_view name) const { return _entries.find(name) != _entries.end(); }

void PreferenceStore::DeleteKey(std::string_view name)
{
    auto it = _entries.find(name);
    if (it == _entries.end())
        return;
    _entries.erase(it);
    _dirty = true;
}

void PreferenceStore::DeleteAll()
{
    if (_entries.empty())
        return;
    _entries.clear();
    _dirty = true;
}

bool PreferenceStore::Save()
{
    if (_path.empty())
        return false;
    return !_dirty || Write();
}

bool PreferenceStore::FlushIfDirty()
{
    if (!_dirty)
        return true;
    if (_path.empty())
        return false;
    if (_flushesToSkip > 0) {
        --_flushesToSkip;
        return false;
    }
    return Write();
}

bool PreferenceStore::Write()
{
    if (FileSystem::WriteFileAtomic(_path, Serialise(_entries))) {
        if (_failedWrites > 0)
            Log::Info("PreferenceStore: saved '" + _path + "' again");
        _dirty = false;
        _failedWrites = 0;
        _flushesToSkip = 0;
        return true;
    }
    ++_failedWrites;
    _flushesToSkip = std::min((1 << std::min(_failedWrites, 6)) - 1, MAX_FLUSHES_TO_SKIP);
    if (_failedWrites == 1)
        Log::Error("PreferenceStore: could not save '" + _path + "'; the changes are kept in memory and saving is retried");
    return false;
}

} // namespace Engine
