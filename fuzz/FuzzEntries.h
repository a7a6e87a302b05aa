#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The bodies of the fuzz targets, shared with the replay test so that every seed and every input that once
// found a fault runs through the same code in the ordinary (sanitizer) test run.
namespace Fuzz {

struct Outcome {
    bool accepted = false; // the parser took the input as valid
    std::string fault;     // a broken promise found after parsing (empty when none); a fuzz target aborts on it
};

using Entry = Outcome (*)(std::string_view input);

struct Target {
    const char* name; // also the folder under fuzz/seeds and fuzz/regressions
    Entry run;
};

// A template (prefab or map) through Template::Parse.
Outcome TemplateText(std::string_view input);
// A scene through SceneAsset::Parse.
Outcome SceneText(std::string_view input);
// A progress file opened by PreferenceStore, then opened again: what it salvaged must read back the same.
Outcome PreferenceFile(std::string_view input);
// An analytics queue file through AnalyticsQueue::Parse; an accepted one must survive Serialize and Parse.
Outcome AnalyticsQueueText(std::string_view input);
// A framework configuration file through QVConfig::FromJson.
Outcome ConfigText(std::string_view input);
// One "key=value" override per line, applied to the default configuration.
Outcome ConfigOverrides(std::string_view input);

const std::vector<Target>& Targets();

// What a fuzz target does with its bytes: runs the entry with logging silenced and aborts on a fault.
int RunForFuzzer(Entry entry, const std::uint8_t* data, std::size_t size);

} // namespace Fuzz
