/*
 * Holds the unsent records in a vector, oldest at the front, and mirrors that vector to one JSON
 * file. The constructor fills it through Parse; after that Push, Remove and Clear change the
 * vector first and then call Write, which rewrites the whole file from Serialize. A failed write
 * therefore leaves the change in memory and shows only in the returned bool. The capacity is
 * enforced after loading and after each Push.
 */
#include "game/services/AnalyticsQueue.h"

#include "engine/assets/JsonDocument.h"
#include "engine/base/Log.h"
#include "engine/platform/os/FileSystem.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstddef>
#include <memory>

namespace Quorvel::GameUtils {

namespace {

using Json = nlohmann::ordered_json;

constexpr int FORMAT = 1;

} // namespace

// A capacity of 0 is raised to 1, so that Push cannot drop the very record it has just appended.
AnalyticsQueue::AnalyticsQueue(const std::string& folder, size_t capacity)
    : _capacity(std::max<size_t>(capacity, 1))
{
    if (folder.empty())
        return;
    // Set before the existence check: with no file yet, the queue starts empty but still knows
    // where its first Write goes.
    _path = folder + "/" + FILE_NAME;
    if (!Engine::FileSystem::Exists(_path))
        return;
    std::string text;
    std::string error;
    if (Engine::FileSystem::ReadFile(_path, text) && Parse(text, _entries, error)) {
        // Trims memory only; the file keeps the surplus records until the next Write.
        DropOverflow();
        return;
    }
    // Parse fills in the error whenever it fails, so an empty one means that ReadFile failed and
    // Parse never ran.
    if (error.empty())
        error = "the file cannot be read";
    _entries.clear();
    // Set aside rather than overwritten: whatever it still holds can be looked at by hand.
    const std::string aside = Engine::FileSystem::RenameAside(_path);
    if (aside.empty()) {
        // From here on Write returns false without touching the file, so Push reports failure
        // although the record is queued.
        _writable = false;
        Engine::Log::Error("[ANALYTICS] session queue " + _path + " is damaged (" + error +
                           ") and could not be moved aside; unsent sessions are kept in memory only");
        return;
    }
    Engine::Log::Error("[ANALYTICS] session queue " + _path + " is damaged (" + error + "); moved aside to " + aside +
                       ", starting with an empty queue");
}

bool AnalyticsQueue::Contains(const std::string& key) const
{
    return std::any_of(_entries.begin(), _entries.end(), [&](const Entry& e) { return e.key == key; });
}

bool AnalyticsQueue::Push(const std::string& key, const std::string& body)
{
    // A known key keeps its place and only its body changes, so a session saved again at each
    // level end does not become younger than the ones behind it.
    auto it = std::find_if(_entries.begin(), _entries.end(), [&](const Entry& e) { return e.key == key; });
    if (it != _entries.end())
        it->body = body;
    else
        _entries.push_back({key, body});
    DropOverflow();
    return Write();
}

bool AnalyticsQueue::Remove(const std::string& key)
{
    const size_t removed = std::erase_if(_entries, [&](const Entry& e) { return e.key == key; });
    // An unknown key counts as success and costs no file access.
    return removed == 0 || Write();
}

bool AnalyticsQueue::Clear()
{
    _entries.clear();
    return Write();
}

void AnalyticsQueue::DropOverflow()
{
    if (_entries.size() <= _capacity)
        return;
    // One line per trim, not per session: a file written with a far larger bound would otherwise flood the log.
    const size_t dropped = _entries.size() - _capacity;
    // Logged before the erase because the message reads the keys about to go. With 53 entries and
    // a capacity of 50, dropped is 3 and the message names entries 0 and 2.
    if (dropped == 1)
        Engine::Log::Warning("[ANALYTICS] session queue full (" + std::to_string(_capacity) +
                             " sessions): dropped the oldest unsent session " + _entries.front().key);
    else
        Engine::Log::Warning("[ANALYTICS] session queue full (" + std::to_string(_capacity) + " sessions): dropped the " +
                             std::to_string(dropped) + " oldest unsent sessions, " + _entries.front().key + " to " +
                             _entries[dropped - 1].key);
    _entries.erase(_entries.begin(), _entries.begin() + static_cast<std::ptrdiff_t>(dropped));
}

bool AnalyticsQueue::Write()
{
    if (_path.empty())
        return true;
    if (!_writable)
        return false;
    // An empty queue is stored as no file at all, which the constructor reads back as an empty
    // queue.
    if (_entries.empty())
        return Engine::FileSystem::RemoveFile(_path);
    return Engine::FileSystem::WriteFileAtomic(_path, Serialize(_entries));
}

std::string AnalyticsQueue::Serialize(const std::vector<Entry>& entries)
{
    Json sessions = Json::array();
    for (const Entry& entry : entries)
        sessions.push_back(Json{{"key", entry.key}, {"body", entry.body}});
    Json file;
    file["format"] = FORMAT;
    file["sessions"] = std::move(sessions);
    // Bodies are the server's UTF-8 text; anything else is written escaped rather than refused.
    return file.dump(1, '\t', false, Json::error_handler_t::replace) + "\n";
}

bool AnalyticsQueue::Parse(const std::string& text, std::vector<Entry>& entries, std::string& error)
{
    // The engine's reader refuses a key written twice, which the plain parser would settle silently.
    std::string parseError;
    const std::shared_ptr<const nlohmann::json> parsed =
        Engine::JsonDocument::Parse(text, "analytics queue", parseError);
    if (!parsed) {
        error = parseError.find("duplicate key") != std::string::npos ? parseError : "not JSON (" + parseError + ")";
        return false;
    }
    const nlohmann::json& file = *parsed;
    // Both members are checked before operator[] is used, because on a const JSON object that
    // operator must not be given a missing key.
    if (!file.is_object() || !file.contains("format") || !file.contains("sessions")) {
        error = "expected an object with \"format\" and \"sessions\"";
        return false;
    }
    // Compared at full width: a format of 2^32 + 1 read as an int would pass for 1.
    if (!file["format"].is_number_integer() || file["format"].get<long long>() != FORMAT) {
        error = "unknown format " + file["format"].dump();
        return false;
    }
    if (!file["sessions"].is_array()) {
        error = "\"sessions\" is not a list";
        return false;
    }
    // Collected in a local list, so the caller's entries stay unchanged when a later item is bad;
    // one bad item rejects the whole text.
    std::vector<Entry> read;
    for (size_t i = 0; i < file["sessions"].size(); ++i) {
        const nlohmann::json& item = file["sessions"][i];
        // An empty key is refused too: AnalyticsManager uses an empty key to mean that no session
        // is in flight.
        if (!item.is_object() || !item.contains("key") || !item.contains("body") || !item["key"].is_string() ||
            !item["body"].is_string() || item["key"].get<std::string>().empty()) {
            error = "session " + std::to_string(i) + " needs a non-empty text \"key\" and a text \"body\"";
            return false;
        }
        read.push_back({item["key"].get<std::string>(), item["body"].get<std::string>()});
    }
    entries = std::move(read);
    return true;
}

} // namespace Quorvel::GameUtils
