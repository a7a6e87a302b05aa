/*
 * Feeds one raw input to a parser and returns an Outcome, in which a refusal is an ordinary result
 * and only a non-empty fault marks a broken promise. The entries share one signature, so Targets
 * can list them by name and RunForFuzzer can run whichever it is handed. The preference and
 * analytics entries go further than parsing: they read back what the first pass kept and compare
 * the two. Between calls this code keeps only the target table and the log switch.
 */
#include "fuzz/FuzzEntries.h"

#include "engine/assets/SceneAsset.h"
#include "engine/assets/Template.h"
#include "engine/base/Log.h"
#include "engine/platform/os/PreferenceStore.h"
#include "game/services/AnalyticsQueue.h"
#include "game/services/QVConfig.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <stdlib.h>

namespace Fuzz {

namespace {

// A fresh folder per input: Open moves damaged files aside and writes salvaged ones, and the next input must
// not see them.
class ScratchFolder {
public:
    ScratchFolder()
    {
        // mkdtemp overwrites the trailing X characters in place, so it needs this writable string;
        // _path stays empty on failure, which is what callers test.
        std::string pattern = (std::filesystem::temp_directory_path() / "runner-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            _path = pattern;
    }
    ~ScratchFolder()
    {
        // With ec a failed removal is reported rather than thrown, since an exception leaving a
        // destructor would end the program.
        std::error_code ec;
        if (!_path.empty())
            std::filesystem::remove_all(_path, ec);
    }
    // A copy would remove the same folder while the other object still used it.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Path() const { return _path; }

private:
    std::string _path;
};

} // namespace

Outcome TemplateText(std::string_view input)
{
    std::string error;
    Outcome outcome;
    outcome.accepted = Engine::Template::Parse(std::string(input), "Fuzz/Template", error) != nullptr;
    if (!outcome.accepted && error.empty())
        outcome.fault = "refused without a reason";
    return outcome;
}

Outcome SceneText(std::string_view input)
{
    std::string error;
    Outcome outcome;
    outcome.accepted = Engine::SceneAsset::Parse(std::string(input), "Fuzz/Scene", error) != nullptr;
    if (!outcome.accepted && error.empty())
        outcome.fault = "refused without a reason";
    return outcome;
}

Outcome PreferenceFile(std::string_view input)
{
    Outcome outcome;
    ScratchFolder folder;
    if (folder.Path().empty())
        return outcome; // no temporary folder: nothing to test here
    {
        // The inner scope closes the stream, so the bytes are flushed before Open reads them;
        // binary mode keeps them unchanged.
        std::ofstream out(folder.Path() + "/prefs.json", std::ios::binary);
        out.write(input.data(), static_cast<std::streamsize>(input.size()));
    }
    std::size_t count = 0;
    {
        // This store is destroyed before the second one opens the folder; only the count outlives
        // it.
        Engine::PreferenceStore store;
        if (!store.Open(folder.Path())) {
            outcome.fault = "a writable folder was refused";
            return outcome;
        }
        count = store.Count();
        // A file that yields no entries counts as not accepted, but that alone is no fault.
        outcome.accepted = count > 0;
    }
    // Whatever was kept (the file as it was, or its salvaged entries) is what the next launch reads.
    Engine::PreferenceStore again;
    if (!again.Open(folder.Path()))
        outcome.fault = "the folder was refused on the second open";
    else if (again.Count() != count)
        outcome.fault = "read " + std::to_string(count) + " entries, then " + std::to_string(again.Count());
    return outcome;
}

Outcome AnalyticsQueueText(std::string_view input)
{
    using Quorvel::GameUtils::AnalyticsQueue;
    Outcome outcome;
    std::vector<AnalyticsQueue::Entry> entries;
    std::string error;
    outcome.accepted = AnalyticsQueue::Parse(std::string(input), entries, error);
    if (!outcome.accepted) {
        if (error.empty())
            outcome.fault = "refused without a reason";
        return outcome;
    }
    // A queue the game wrote must read back as it was, or sessions are lost or sent twice.
    std::vector<AnalyticsQueue::Entry> again;
    if (!AnalyticsQueue::Parse(AnalyticsQueue::Serialize(entries), again, error)) {
        outcome.fault = "its own file was refused: " + error;
        return outcome;
    }
    if (again.size() != entries.size()) {
        outcome.fault = "round trip changed the number of sessions";
        return outcome;
    }
    // The sizes match by now, so both indexes are in range. The loop runs on after a mismatch: if
    // sessions 1 and 3 differ, the fault names 3.
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (again[i].key != entries[i].key || again[i].body != entries[i].body)
            outcome.fault = "round trip changed session " + std::to_string(i);
    return outcome;
}

Outcome ConfigText(std::string_view input)
{
    std::string error;
    Outcome outcome;
    outcome.accepted = Quorvel::GameUtils::QVConfig::FromJson(std::string(input), "Fuzz/QVConfig", error) != nullptr;
    if (!outcome.accepted && error.empty())
        outcome.fault = "refused without a reason";
    return outcome;
}

Outcome ConfigOverrides(std::string_view input)
{
    // All lines go to this one object, so each override meets the state left by those before it.
    Quorvel::GameUtils::QVConfig config;
    Outcome outcome;
    outcome.accepted = true;
    std::size_t start = 0;
    // With "a=1\n" the second pass starts at 4, equal to the size, finds an empty line and skips
    // it; start then becomes 5 and the loop ends.
    while (start <= input.size()) {
        std::size_t end = input.find('\n', start);
        if (end == std::string_view::npos)
            end = input.size();
        std::string line(input.substr(start, end - start));
        if (!line.empty()) {
            std::string error;
            if (!config.ApplyOverride(line, &error)) {
                // One refused line marks the whole input as not accepted, yet the remaining lines
                // are still tried.
                outcome.accepted = false;
                if (error.empty())
                    outcome.fault = "override refused without a reason";
            }
        }
        start = end + 1;
    }
    return outcome;
}

const std::vector<Target>& Targets()
{
    static const std::vector<Target> targets = {
        {"template", &TemplateText},          {"scene", &SceneText},
        {"preferences", &PreferenceFile},     {"analytics_queue", &AnalyticsQueueText},
        {"qvconfig", &ConfigText},            {"qvconfig_override", &ConfigOverrides},
    };
    return targets;
}

int RunForFuzzer(Entry entry, const std::uint8_t* data, std::size_t size)
{
    // Bad input is the normal case here; millions of refusal lines would only slow the run down.
    static const bool silenced = [] {
        Engine::Log::SetConsoleEnabled(false);
        return true;
    }();
    (void)silenced;
    // The explicit size keeps zero bytes inside the input and needs no terminator after it.
    const Outcome outcome = entry(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!outcome.fault.empty()) {
        std::fprintf(stderr, "fuzz fault: %s\n", outcome.fault.c_str());
        // The fuzzer records a crash as a finding, whereas refused input returns 0 like accepted
        // input.
        std::abort();
    }
    return 0;
}

} // namespace Fuzz
