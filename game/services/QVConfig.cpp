/*
 * Reads, checks and overrides the build configuration through one table of rows, each tying a key
 * to a QVConfig field with one reader for JSON and one for text. LoadConfigFile hands a file's
 * text to FromJson and then applies the startup overrides to the result. FromJson and
 * ApplyOverride both look keys up in that table and end with Validate, so a value meets the same
 * rules from either source. The startup overrides sit in one process-wide list and must be set
 * before a load to affect it.
 */
#include "game/services/QVConfig.h"

#include "engine/assets/FieldCodec.h"
#include "engine/assets/FieldReader.h"
#include "engine/assets/JsonDocument.h"
#include "engine/assets/Resources.h"
#include "engine/base/Log.h"
#include "engine/platform/os/FileSystem.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <type_traits>

namespace Quorvel::GameUtils {

namespace {

using Json = nlohmann::json;

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    // Without this return, all-blank text would reach substr with npos as its start, which throws.
    if (first == std::string::npos)
        return "";
    const size_t last = text.find_last_not_of(" \t\r\n");
    // For " ab " first is 1 and last is 2, so the length is 2 and the result "ab".
    return text.substr(first, last - first + 1);
}

/// One configuration key: how it reads from the file and from a "key=value" text.
struct Row {
    // Held as a bare pointer, so it must outlive the table; the rows below pass string literals.
    const char* name;
    std::function<bool(QVConfig&, const Json&, Engine::FieldReader&)> readJson;
    std::function<bool(QVConfig&, const std::string&, std::string&)> readText;
};

bool ParseText(const std::string& text, bool& out, std::string& error)
{
    // The match is exact: "True", "1" or " true" is refused.
    if (text == "true" || text == "false") {
        out = text == "true";
        return true;
    }
    error = "expected true or false";
    return false;
}

bool ParseText(const std::string& text, int& out, std::string& error)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    // from_chars stops at the first character it can't use, so "12x" yields 12 with ptr short of
    // the end and is refused here. It skips no blanks and takes no plus sign, and 3000000000 fails
    // through ec as out of range.
    if (text.empty() || ec != std::errc() || ptr != end) {
        error = "expected a 32-bit integer";
        return false;
    }
    return true;
}

bool ParseText(const std::string& text, float& out, std::string& error)
{
    // strtof would accept leading blanks and hexadecimal; a number here is plain decimal.
    const bool plain = !text.empty() && text.find_first_not_of("+-0123456789.eE") == std::string::npos;
    char* end = nullptr;
    const float value = plain ? std::strtof(text.c_str(), &end) : 0.0f;
    // The character filter lets "1-2" through, but strtof stops at the second sign and the end
    // check refuses it. "1e99" overflows to infinity and fails the isfinite test.
    if (!plain || end != text.c_str() + text.size() || !std::isfinite(value)) {
        error = "expected a number";
        return false;
    }
    out = value;
    return true;
}

bool ParseText(const std::string& text, std::string& out, std::string&)
{
    out = text;
    return true;
}

bool ParseText(const std::string& text, std::vector<std::string>& out, std::string& error)
{
    std::vector<std::string> items;
    if (!text.empty() && text.front() == '[') {
        // With exceptions switched off, malformed JSON comes back as a discarded value, which the
        // next line turns into an ordinary error.
        const Json j = Json::parse(text, nullptr, false);
        if (j.is_discarded() || !j.is_array()) {
            error = "expected a JSON list of strings or comma-separated names";
            return false;
        }
        for (const Json& item : j) {
            if (!item.is_string()) {
                error = "expected a JSON list of strings or comma-separated names";
                return false;
            }
            items.push_back(item.get<std::string>());
        }
    } else if (!Trim(text).empty()) {
        size_t start = 0;
        while (true) {
            const size_t comma = text.find(',', start);
            // Each piece is trimmed and empty ones are kept: "a, b" gives "a" and "b", while
            // "a,,b" gives an empty middle entry that Validate refuses for ABSamples. Blank text
            // never gets here and yields an empty list.
            items.push_back(Trim(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
    }
    // Assigned only once the whole list has parsed, so a bad item leaves the old list in place.
    out = std::move(items);
    return true;
}

// The field's type F selects both the FieldCodec and the ParseText overload, so a field of a new
// type needs both before it can have a row.
template <class F>
Row MakeRow(const char* name, F QVConfig::*member)
{
    return Row{name,
               [member](QVConfig& config, const Json& j, Engine::FieldReader& reader) {
                   return Engine::FieldCodec<F>::Read(j, config.*member, reader);
               },
               [member](QVConfig& config, const std::string& text, std::string& error) {
                   return ParseText(text, config.*member, error);
               }};
}

const std::vector<Row>& Rows()
{
    // Built on the first call, so the table is ready whatever order static objects are initialised
    // in. A field without a row here can't be set by file or override: its key is refused as
    // unknown. The order is also the one Keys and KnownKeys report.
    static const std::vector<Row> rows = {
        MakeRow("InterstitialInterval", &QVConfig::InterstitialInterval),
        MakeRow("BannerDisplayOnInit", &QVConfig::BannerDisplayOnInit),
        MakeRow("AndroidInterstitial", &QVConfig::AndroidInterstitial),
        MakeRow("AndroidRewarded", &QVConfig::AndroidRewarded),
        MakeRow("AndroidBanner", &QVConfig::AndroidBanner),
        MakeRow("SDK_KEY", &QVConfig::SDK_KEY),
        MakeRow("DATA_PRIVACY_URL", &QVConfig::DATA_PRIVACY_URL),
        MakeRow("HouseAdInitializeSeconds", &QVConfig::HouseAdInitializeSeconds),
        MakeRow("HouseAdLoadSeconds", &QVConfig::HouseAdLoadSeconds),
        MakeRow("HouseAdFillRate", &QVConfig::HouseAdFillRate),
        MakeRow("HouseAdLoadFailureRate", &QVConfig::HouseAdLoadFailureRate),
        MakeRow("HouseAdDisplayFailureRate", &QVConfig::HouseAdDisplayFailureRate),
        MakeRow("HouseAdRewardedSeconds", &QVConfig::HouseAdRewardedSeconds),
        MakeRow("HouseAdBannerRetrySeconds", &QVConfig::HouseAdBannerRetrySeconds),
        MakeRow("HouseAdConsentDialog", &QVConfig::HouseAdConsentDialog),
        MakeRow("SoundEffect", &QVConfig::SoundEffect),
        MakeRow("SoundMusic", &QVConfig::SoundMusic),
        MakeRow("Vibration", &QVConfig::Vibration),
        MakeRow("ABVersion", &QVConfig::ABVersion),
        MakeRow("ABSamples", &QVConfig::ABSamples),
        MakeRow("ABPercentMax", &QVConfig::ABPercentMax),
        MakeRow("ABPercent", &QVConfig::ABPercent),
        MakeRow("ABForcedSample", &QVConfig::ABForcedSample),
        MakeRow("developmentBuild", &QVConfig::developmentBuild),
        MakeRow("Upgrades", &QVConfig::Upgrades),
        MakeRow("gameQvId", &QVConfig::gameQvId),
        MakeRow("gameVersion", &QVConfig::gameVersion),
        MakeRow("URL_PROD", &QVConfig::URL_PROD),
        MakeRow("URL_DEV", &QVConfig::URL_DEV),
    };
    return rows;
}

// Matches case-sensitively. The returned pointer stays valid because the table is never changed
// after it is built.
const Row* FindRow(const std::string& key)
{
    for (const Row& row : Rows())
        if (key == row.name)
            return &row;
    return nullptr;
}

std::string KnownKeys()
{
    std::string known;
    for (const Row& row : Rows())
        known += (known.empty() ? "" : ", ") + std::string(row.name);
    return known;
}

bool IsWebAddress(const std::string& url)
{
    return url.starts_with("https://") || url.starts_with("http://");
}

std::vector<std::string>& StartupOverrideList()
{
    static std::vector<std::string> overrides;
    return overrides;
}

std::shared_ptr<QVConfig> LoadConfigFile(const std::string& fullPath, const std::string& resourcePath,
                                         std::string& error)
{
    std::string text;
    const std::string file = resourcePath + ".json";
    if (!Engine::FileSystem::ReadFile(fullPath, text)) {
        error = file + ": the file cannot be read";
        return nullptr;
    }
    std::shared_ptr<QVConfig> config = QVConfig::FromJson(text, file, error);
    // The file has already passed Validate on its own by now, so an override can't rescue it: a
    // file with ABPercent 2 is refused even when an override sets 0.5.
    if (config && !config->ApplyOverrides(QVConfig::StartupOverrides(), &error))
        return nullptr;
    return config;
}

// The constant exists for its initialiser, which registers the loader during static initialisation
// so that Resources can load a QVConfig.
const bool g_registered = [] {
    Engine::Resources::RegisterLoader<QVConfig>("framework configuration", {".json"}, LoadConfigFile);
    return true;
}();

} // namespace

void QVConfig::LogWarning(const std::string& msg)
{
    Engine::Log::Warning("[GameUtils][CONFIG]" + msg);
}

std::vector<std::string> QVConfig::Keys()
{
    std::vector<std::string> keys;
    for (const Row& row : Rows())
        keys.push_back(row.name);
    return keys;
}

bool QVConfig::Validate(std::string& error) const
{
    // NaN compares false with everything, so the range test alone would let it pass; isfinite
    // catches it here and in the checks below.
    if (!std::isfinite(InterstitialInterval) || InterstitialInterval < 0.0f) {
        error = "InterstitialInterval must be a number of seconds, 0 or more";
        return false;
    }
    for (const auto& [name, seconds] : {std::pair<const char*, float>{"HouseAdInitializeSeconds", HouseAdInitializeSeconds},
                                        {"HouseAdLoadSeconds", HouseAdLoadSeconds},
                                        {"HouseAdRewardedSeconds", HouseAdRewardedSeconds},
                                        {"HouseAdBannerRetrySeconds", HouseAdBannerRetrySeconds}})
        if (!std::isfinite(seconds) || seconds < 0.0f) {
            error = std::string(name) + " must be a number of seconds, 0 or more";
            return false;
        }
    for (const auto& [name, rate] : {std::pair<const char*, float>{"HouseAdFillRate", HouseAdFillRate},
                                     {"HouseAdLoadFailureRate", HouseAdLoadFailureRate},
                                     {"HouseAdDisplayFailureRate", HouseAdDisplayFailureRate}})
        if (!std::isfinite(rate) || rate < 0.0f || rate > 1.0f) {
            error = std::string(name) + " must lie between 0 and 1";
            return false;
        }
    if (!std::isfinite(ABPercent) || ABPercent < 0.0f || ABPercent > 1.0f) {
        error = "ABPercent must lie between 0 and 1";
        return false;
    }
    if (ABVersion < 0) {
        error = "ABVersion must be 0 or more";
        return false;
    }
    for (size_t i = 0; i < ABSamples.size(); ++i)
        if (Trim(ABSamples[i]).empty()) {
            error = "ABSamples: entry " + std::to_string(i) + " is empty";
            return false;
        }
    if (SDK_KEY.size() != 86 ||
        SDK_KEY.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_") != std::string::npos) {
        error = "SDK_KEY must be 86 letters, digits, '-' or '_' (it has " + std::to_string(SDK_KEY.size()) +
                " characters)";
        return false;
    }
    if (!DATA_PRIVACY_URL.empty() && !IsWebAddress(DATA_PRIVACY_URL)) {
        error = "DATA_PRIVACY_URL must be an http or https address, or empty";
        return false;
    }
    for (const auto& [name, url] : {std::pair<const char*, const std::string&>{"URL_PROD", URL_PROD},
                                    std::pair<const char*, const std::string&>{"URL_DEV", URL_DEV}})
        if (!url.empty() && (!IsWebAddress(url) || !url.ends_with("/v"))) {
            error = std::string(name) + " must be an http or https address ending in \"/v\", or empty";
            return false;
        }
    return true;
}

std::shared_ptr<QVConfig> QVConfig::FromJson(const std::string& text, const std::string& file, std::string& error)
{
    std::shared_ptr<const Json> document = Engine::JsonDocument::Parse(text, file, error);
    if (!document)
        return nullptr;
    if (!document->is_object()) {
        error = file + ": expected an object of configuration keys";
        return nullptr;
    }
    auto config = std::make_shared<QVConfig>();
    Engine::FieldReader reader(file);
    // nlohmann's default object keeps its keys sorted, so this loop runs in key order rather than
    // file order, and the first problem reported is the first in that order. The partly filled
    // configuration is dropped on any failure.
    for (auto it = document->begin(); it != document->end(); ++it) {
        const Row* row = FindRow(it.key());
        if (!row) {
            error = file + ": unknown key \"" + it.key() + "\" (known keys: " + KnownKeys() + ")";
            return nullptr;
        }
        Engine::FieldLocation at(reader, it.key());
        if (!row->readJson(*config, it.value(), reader)) {
            error = reader.ErrorMessage();
            return nullptr;
        }
    }
    std::string invalid;
    // Runs after all keys are in, so defaults left untouched by the file are checked too.
    if (!config->Validate(invalid)) {
        error = file + ": " + invalid;
        return nullptr;
    }
    return config;
}

std::shared_ptr<QVConfig> QVConfig::Load(const std::string& path, std::string& error)
{
    return Engine::Resources::LoadChecked<QVConfig>(path, error);
}

bool QVConfig::ApplyOverride(const std::string& assignment, std::string* error)
{
    // Always returns false, so each failing check can report and leave in one statement.
    auto fail = [&](const std::string& message) {
        const std::string line = "configuration override \"" + assignment + "\": " + message;
        if (error)
            *error = line;
        else
            Engine::Log::Error(line);
        return false;
    };
    // Splits at the first equals sign, so the value may hold more of them: "gameQvId=a=b" sets
    // "a=b". Blanks are trimmed from the key but not from the value, so "ABVersion =2" works and
    // "ABVersion= 2" is refused.
    const size_t equals = assignment.find('=');
    if (equals == std::string::npos)
        return fail("expected key=value");
    const std::string key = Trim(assignment.substr(0, equals));
    const Row* row = FindRow(key);
    if (!row)
        return fail("unknown key \"" + key + "\" (known keys: " + KnownKeys() + ")");
    // Parsing and validation work on a copy because ParseText may write before it fails, as with
    // the 12 of "12x". This object is replaced only after both succeed.
    QVConfig changed = *this;
    std::string problem;
    if (!row->readText(changed, assignment.substr(equals + 1), problem))
        return fail(key + ": " + problem);
    if (!changed.Validate(problem))
        return fail(problem);
    *this = std::move(changed);
    return true;
}

bool QVConfig::ApplyOverrides(const std::vector<std::string>& assignments, std::string* error)
{
    // Each assignment is validated before the next, so the configuration must be valid after every
    // step. When a key is repeated, the last value wins.
    for (const std::string& assignment : assignments)
        if (!ApplyOverride(assignment, error))
            return false;
    return true;
}

bool QVConfig::SetStartupOverrides(const std::vector<std::string>& assignments, std::string& error)
{
    // Testing against the defaults is enough for any valid file, because no rule in Validate
    // compares one field with another.
    QVConfig probe;
    if (!probe.ApplyOverrides(assignments, &error))
        return false;
    // Replaces the earlier list rather than adding to it; configurations already loaded keep their
    // values.
    StartupOverrideList() = assignments;
    return true;
}

// Gives a reference to the live list, so its contents change with the next successful
// SetStartupOverrides.
const std::vector<std::string>& QVConfig::StartupOverrides()
{
    return StartupOverrideList();
}

} // namespace Quorvel::GameUtils
