#include "engine/platform/os/PreferenceStore.h"

#include "engine/base/Log.h"
#include "engine/platform/os/FileSystem.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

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

// Only asked once a parse has failed, to say where and why in the log line.
class JsonErrorFinder final : public nlohmann::json_sax<Json> {
public:
    std::string message = "not JSON";

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception& error) override
    {
        message = error.what();
        return false;
    }
};

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

// Empty when `entry` is a well-formed value, else why not.
std::string ParseValue(const std::string& name, const Json& entry, Entries::mapped_type& out)
{
    if (!entry.is_object() || entry.size() != 1)
        return "entry " + Quoted(name) + " is not an object with exactly one type tag";
    const std::string& tag = entry.begin().key();
    const Json& value = entry.begin().value();
    const std::string wrongKind = "entry " + Quoted(name) + ": wrong value for type tag " + Quoted(tag);

    if (tag == "int") {
        if (value.is_number_unsigned()) {
            const auto v = value.get<std::uint64_t>();
            if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
                return "entry " + Quoted(name) + ": int out of 32-bit range";
            out = static_cast<std::int32_t>(v);
            return {};
        }
        if (value.is_number_integer()) {
            const auto v = value.get<std::int64_t>();
            if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
                return "entry " + Quoted(name) + ": int out of 32-bit range";
            out = static_cast<std::int32_t>(v);
            return {};
        }
        return wrongKind;
    }
    if (tag == "float") {
        if (!value.is_number())
            return wrongKind;
        const auto v = value.get<double>();
        // Converting a double outside the float range is undefined, and we never write one.
        if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max()))
            return "entry " + Quoted(name) + ": float out of 32-bit range";
        out = static_cast<float>(v);
        return {};
    }
    if (tag == "floatBits") {
        std::string bytes;
        if (!value.is_string() || value.get_ref<const std::string&>().size() != 8 ||
            !FromHex(value.get_ref<const std::string&>(), bytes))
            return wrongKind;
        std::uint32_t bits = 0;
        for (char b : bytes)
            bits = (bits << 8) | static_cast<unsigned char>(b);
        out = FloatFromBits(bits);
        return {};
    }
    if (tag == "string") {
        if (!value.is_string())
            return wrongKind;
        out = value.get<std::string>();
        return {};
    }
    if (tag == "stringBytes") {
        std::string bytes;
        if (!value.is_string() || !FromHex(value.get_ref<const std::string&>(), bytes))
            return wrongKind;
        out = std::move(bytes);
        return {};
    }
    return "entry " + Quoted(name) + ": unknown type tag " + Quoted(tag);
}

// Empty when `text` is a whole store file (then `entries` holds it), else why it is not.
std::string ParseFile(const std::string& text, Entries& entries)
{
    const Json root = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded()) {
        JsonErrorFinder finder;
        Json::sax_parse(text, &finder);
        return finder.message;
    }
    if (!root.is_object())
        return "the top level is not an object";
    for (const auto& [key, value] : root.items()) {
        if (key != "format" && key != "entries")
            return "unknown top-level key " + Quoted(key);
    }
    const auto format = root.find("format");
    if (format == root.end() || !format->is_number_integer())
        return "no format number";
    // A later version's file is kept aside rather than half-understood and then overwritten.
    if (*format != FILE_FORMAT)
        return "format " + format->dump() + " is not one this version reads";
    const auto list = root.find("entries");
    if (list == root.end() || !list->is_object())
        return "no entries object";
    for (const auto& [name, entry] : list->items()) {
        Entries::mapped_type value;
        std::string reason = ParseValue(name, entry, value);
        if (!reason.empty())
            return reason;
        entries.emplace(name, std::move(value));
    }
    return {};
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
    _folder.clear();
    _path.clear();

    if (!FileSystem::CreateDirectories(folder)) {
        Log::Error("PreferenceStore: cannot use folder '" + folder + "'; preferences stay in memory only");
        return false;
    }
    const std::string path = JoinPath(folder, fileName);
    if (FileSystem::Exists(path)) {
        std::string text;
        std::string reason;
        if (!FileSystem::ReadFile(path, text)) {
            reason = "it cannot be read";
        } else {
            Entries loaded;
            reason = ParseFile(text, loaded);
            if (reason.empty())
                _entries = std::move(loaded);
        }
        if (!reason.empty()) {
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
    return value != nullptr ? *value : def;
}

float PreferenceStore::GetFloat(std::string_view name, float def) const
{
    auto it = _entries.find(name);
    if (it == _entries.end())
        return def;
    const auto* value = std::get_if<float>(&it->second);
    return value != nullptr ? *value : def;
}

std::string PreferenceStore::GetString(std::string_view name, const std::string& def) const
{
    auto it = _entries.find(name);
    if (it == _entries.end())
        return def;
    const auto* value = std::get_if<std::string>(&it->second);
    return value != nullptr ? *value : def;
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
