#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <variant>

namespace Engine {

/// The game's save data: 32-bit ints, 32-bit floats and strings under case-sensitive names. Changes
/// land in memory at once and reach one JSON file through an atomic replace, so a crash at any moment
/// leaves the previous or the new state on disk, never a mix. Main thread only.
///
/// File shape: {"format":1,"entries":{"LEVEL1":{"int":3},"SPEED":{"float":1.5},"NAME":{"string":"x"}}}
/// Values JSON cannot spell are kept exactly under two more tags: a non-finite float as
/// {"floatBits":"7fc00000"} and a string that is not UTF-8 as {"stringBytes":"c328"} (hex).
class PreferenceStore {
public:
    /// The store the game's save data uses.
    static PreferenceStore& Instance();

    /// A store in memory only until Open is called.
    PreferenceStore() = default;
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    /// Binds the store to `folder/fileName` (the folder is created) and loads it. Pending changes of a
    /// previously opened file are saved first; entries in memory are then replaced by the file's.
    /// A missing file is an empty store. A file with damaged entries (unknown tag, value out of range
    /// or of the wrong type, duplicate name, unknown top-level key, cut-off tail) is salvaged: each bad
    /// entry is logged by name and skipped, the original bytes are kept as `<file>.damaged-<n>`, and
    /// only then is the file replaced atomically by the entries that could be read. A file with nothing
    /// to salvage, of another format, larger than 8 MiB or not a regular file (never read then) is
    /// moved aside whole, logged with both paths, and the store starts empty. False when the folder
    /// cannot be made or a damaged file cannot be kept: the store then stays in memory only.
    [[nodiscard]] bool Open(const std::string& folder, const std::string& fileName = "prefs.json");

    /// The stored value, or `def` when the name is absent or holds another type (the entry is kept,
    /// and the mismatch is logged once per name).
    std::int32_t GetInt(std::string_view name, std::int32_t def = 0) const;
    float GetFloat(std::string_view name, float def = 0.f) const;
    std::string GetString(std::string_view name, const std::string& def = "") const;

    /// Stores at once, replacing both value and type. Setting the identical value changes nothing.
    /// A name that is not valid UTF-8 cannot be saved: it is refused and logged.
    void SetInt(std::string_view name, std::int32_t value);
    void SetFloat(std::string_view name, float value);
    void SetString(std::string_view name, std::string_view value);

    /// True for an entry of any type.
    bool HasKey(std::string_view name) const;
    void DeleteKey(std::string_view name);
    void DeleteAll();
    /// Number of entries, of all types.
    std::size_t Count() const { return _entries.size(); }

    /// Writes now if anything changed. False without a file, or when the write failed (the changes
    /// stay in memory and dirty).
    [[nodiscard]] bool Save();
    /// Called by the engine at the end of every frame, at pause and at quit. Like Save, but after a
    /// failed write it retries only every 2, 4, ... up to 64 calls, so a full disk is not hit (and
    /// logged) every frame; Save always tries at once.
    [[nodiscard]] bool FlushIfDirty();
    /// True when memory holds changes the file does not have yet.
    bool IsDirty() const { return _dirty; }
    /// The folder given to Open, or empty while the store is in memory only.
    const std::string& Folder() const { return _folder; }

private:
    using Value = std::variant<std::int32_t, float, std::string>;

    void Set(std::string_view name, Value value);
    [[nodiscard]] bool Write();
    void LogTypeMismatch(const std::string& name, const char* expected, const Value& found) const;

    std::map<std::string, Value, std::less<>> _entries;
    std::string _folder;
    std::string _path;
    bool _dirty = false;
    int _failedWrites = 0;       // in a row, reset by a successful write
    int _flushesToSkip = 0;      // FlushIfDirty calls left before the next retry
    mutable std::set<std::string, std::less<>> _mismatchLogged;
};

} // namespace Engine
