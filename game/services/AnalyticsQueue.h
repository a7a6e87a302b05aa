#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Quorvel::GameUtils {

/// The session records that the statistics server has not accepted yet, oldest first, kept in one small
/// file so that a failed send, a lost connection or a killed process loses no session. Every change reaches
/// the file at once through an atomic replace. Bounded: past `capacity` the oldest record is dropped.
class AnalyticsQueue {
public:
    static constexpr const char* FILE_NAME = "analytics-queue.json";
    static constexpr size_t DEFAULT_CAPACITY = 50;

    struct Entry {
        std::string key;  // the session's key, unique per session
        std::string body; // the JSON text exactly as it is posted
    };

    /// A queue in memory only (no folder).
    AnalyticsQueue() = default;
    /// Binds the queue to `folder`/FILE_NAME and loads it. A missing file is an empty queue; a damaged one is
    /// moved aside (never overwritten), logged, and the queue starts empty.
    explicit AnalyticsQueue(const std::string& folder, size_t capacity = DEFAULT_CAPACITY);

    /// Appends a record, or replaces the body of the one with the same key, and writes the file. Returns
    /// false when the file could not be written (the record is still queued in memory).
    bool Push(const std::string& key, const std::string& body);
    /// Removes the record with `key` (if queued) and writes the file.
    bool Remove(const std::string& key);
    /// Drops every record and the file.
    bool Clear();

    const std::vector<Entry>& Entries() const { return _entries; }
    bool Empty() const { return _entries.empty(); }
    size_t Size() const { return _entries.size(); }
    /// The oldest record; the queue must not be empty.
    const Entry& Front() const { return _entries.front(); }
    bool Contains(const std::string& key) const;
    size_t Capacity() const { return _capacity; }
    /// The file, or empty for a queue in memory only.
    const std::string& Path() const { return _path; }

    /// The file's text for `entries`.
    static std::string Serialize(const std::vector<Entry>& entries);
    /// Reads a file's text into `entries`; false with `error` set when the text is not a queue file.
    static bool Parse(const std::string& text, std::vector<Entry>& entries, std::string& error);

private:
    bool Write();
    void DropOverflow();

    std::vector<Entry> _entries;
    std::string _path;
    size_t _capacity = DEFAULT_CAPACITY;
    bool _writable = true; // false when a damaged file could not be moved aside: it must not be overwritten
};

} // namespace Quorvel::GameUtils
