/*
 * Reads animation clips from JSON, checks them and shares the loaded ones. TryLoad looks in a
 * cache, then passes the parsed file through FromJson to Read, which hands each event and track to
 * a helper that adds it to the clip. Each reading step returns failure at its first error, after
 * the FieldReader has recorded the message with its place in the JSON, and the half-built clip is
 * dropped. The duration has to be read before the events, as they are checked against it.
 */
#include "engine/anim/AnimationClip.h"

#include "engine/anim/detail/AnimationFile.h"
#include "engine/assets/FieldCodec.h"
#include "engine/base/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <unordered_map>

namespace Engine {

namespace {

struct PropertyNameEntry {
    const char* name;
    AnimatedProperty property;
};

// One table serves both directions of the name lookup and the list of known names in ReadTrack's
// error. A property without a row here cannot be read from a file, and PropertyName answers "?"
// for it.
constexpr PropertyNameEntry PROPERTY_NAMES[] = {
    {"localPosition.x", AnimatedProperty::LocalPositionX},
    {"localPosition.y", AnimatedProperty::LocalPositionY},
    {"localPosition.z", AnimatedProperty::LocalPositionZ},
    {"localEulerAngles.x", AnimatedProperty::LocalEulerX},
    {"localEulerAngles.y", AnimatedProperty::LocalEulerY},
    {"localEulerAngles.z", AnimatedProperty::LocalEulerZ},
    {"localScale.x", AnimatedProperty::LocalScaleX},
    {"localScale.y", AnimatedProperty::LocalScaleY},
    {"localScale.z", AnimatedProperty::LocalScaleZ},
    {"active", AnimatedProperty::Active},
};

// Keyed by full path, so the same clip path under two different roots gives two entries. The map
// is created on first use.
std::unordered_map<std::string, std::shared_ptr<const AnimationClip>>& Cache()
{
    static std::unordered_map<std::string, std::shared_ptr<const AnimationClip>> cache;
    return cache;
}

// Needs clip.duration to be set already. Keys may come in any order, so the checks on the values
// wait until the loop has seen them all.
bool ReadEvent(const nlohmann::json& j, AnimationClip& clip, FieldReader& reader)
{
    if (!j.is_object()) {
        reader.Error("expected an event as {\"time\": seconds, \"function\": \"MethodName\"}");
        return false;
    }
    // Stays 0 when the file gives no "time", which puts the event at the clip's start.
    float time = 0.0f;
    std::string function;
    for (auto it = j.begin(); it != j.end(); ++it) {
        FieldLocation at(reader, it.key());
        if (it.key() == "time") {
            if (!FieldCodec<float>::Read(it.value(), time, reader))
                return false;
        } else if (it.key() == "function") {
            if (!FieldCodec<std::string>::Read(it.value(), function, reader))
                return false;
        } else {
            reader.Error("unknown field \"" + it.key() + "\" in an event (expected \"time\" and \"function\")");
            return false;
        }
    }
    if (function.empty()) {
        reader.Error("an event needs the name of the method it calls in \"function\"");
        return false;
    }
    // NaN compares false with everything and would pass the two range tests, hence isfinite. Both
    // ends are allowed: with a duration of 0.6, an event at 0.6 is accepted and one at 0.7 is
    // refused.
    if (!std::isfinite(time) || time < 0.0f || time > clip.duration) {
        // The loop's own location ended with its iteration, so "time" is entered again for the
        // message.
        FieldLocation at(reader, "time");
        char text[96];
        std::snprintf(text, sizeof text, "event time %g lies outside the clip (0 to %g s)", time, clip.duration);
        reader.Error(text);
        return false;
    }
    clip.AddEvent(time, std::move(function));
    return true;
}

bool ReadTrack(const nlohmann::json& j, AnimationClip& clip, FieldReader& reader)
{
    if (!j.is_object()) {
        reader.Error("expected a track as {\"path\": \"Child/Name\", \"property\": \"localPosition.y\", \"curve\": [...]}");
        return false;
    }
    std::string path;
    AnimatedProperty property = AnimatedProperty::LocalPositionX;
    AnimationCurve curve;
    // These flags are needed because the defaults are valid values themselves: without them a
    // track lacking "property" would quietly drive localPosition.x. A missing "path" is allowed
    // and leaves the path empty, which means the clip's root.
    bool hasProperty = false;
    bool hasCurve = false;
    for (auto it = j.begin(); it != j.end(); ++it) {
        FieldLocation at(reader, it.key());
        if (it.key() == "path") {
            if (!FieldCodec<std::string>::Read(it.value(), path, reader))
                return false;
        } else if (it.key() == "property") {
            std::string name;
            if (!FieldCodec<std::string>::Read(it.value(), name, reader))
                return false;
            if (!AnimationClip::ParseProperty(name, property)) {
                // The list of valid names is put together only on this error path, from the same
                // table the parser uses.
                std::string known;
                for (const PropertyNameEntry& entry : PROPERTY_NAMES)
                    known += (known.empty() ? "" : ", ") + std::string(entry.name);
                reader.Error("unknown property \"" + name + "\" (expected one of: " + known + ")");
                return false;
            }
            hasProperty = true;
        } else if (it.key() == "curve") {
            if (!FieldCodec<AnimationCurve>::Read(it.value(), curve, reader))
                return false;
            hasCurve = true;
        } else {
            reader.Error("unknown field \"" + it.key() + "\" in a track (expected \"path\", \"property\", \"curve\")");
            return false;
        }
    }
    if (!hasProperty || !hasCurve) {
        reader.Error("a track needs \"property\" and \"curve\"");
        return false;
    }
    // Refused here so that every track read from a file has at least one key to evaluate.
    if (curve.Empty()) {
        FieldLocation at(reader, "curve");
        reader.Error("a track's curve needs at least one key");
        return false;
    }
    clip.AddTrack(std::move(path), property, std::move(curve));
    return true;
}

// Calls readOne on each element and stops at the first that fails. The element's index is part of
// the location while it is read, so an error inside the third event is reported under index 2.
template <class F>
bool ReadList(const nlohmann::json& j, const char* what, FieldReader& reader, F&& readOne)
{
    if (!j.is_array()) {
        reader.Error(std::string("expected a list of ") + what);
        return false;
    }
    for (size_t i = 0; i < j.size(); ++i) {
        FieldLocation at(reader, std::to_string(i));
        if (!readOne(j[i]))
            return false;
    }
    return true;
}

} // namespace

void AnimationClip::AddEvent(float time, std::string function)
{
    // upper_bound finds the first event later than the new one. With events at 0.1 and 0.3,
    // another at 0.1 is inserted at index 1. Animator fires events by walking this list forwards
    // or backwards, so the order here is the order of the calls.
    const auto at = std::upper_bound(_events.begin(), _events.end(), time,
                                     [](float t, const AnimationEvent& e) { return t < e.time; });
    _events.insert(at, AnimationEvent{time, std::move(function)});
}

void AnimationClip::AddTrack(std::string path, AnimatedProperty property, AnimationCurve curve)
{
    _tracks.push_back(PropertyTrack{std::move(path), property, std::move(curve)});
}

const char* AnimationClip::PropertyName(AnimatedProperty property)
{
    for (const PropertyNameEntry& entry : PROPERTY_NAMES)
        if (entry.property == property)
            return entry.name;
    // Reached only for a value that has no row in the table.
    return "?";
}

// Leaves out untouched when the name is unknown.
bool AnimationClip::ParseProperty(std::string_view text, AnimatedProperty& out)
{
    for (const PropertyNameEntry& entry : PROPERTY_NAMES)
        if (text == entry.name) {
            out = entry.property;
            return true;
        }
    return false;
}

// The result is neither cached nor given a default name; TryLoad does both for clips that have
// their own file.
std::shared_ptr<AnimationClip> AnimationClip::Read(const nlohmann::json& j, FieldReader& reader)
{
    if (!j.is_object()) {
        reader.Error("expected a clip object with \"duration\" and optionally \"loop\", \"events\", \"tracks\"");
        return nullptr;
    }
    auto clip = std::make_shared<AnimationClip>();
    // Has to come before j["duration"] below: on a const json object, operator[] with a missing
    // key is undefined behaviour.
    if (!j.contains("duration")) {
        reader.Error("a clip needs \"duration\" (seconds)");
        return nullptr;
    }
    // The length first: event times are checked against it.
    {
        FieldLocation at(reader, "duration");
        if (!FieldCodec<float>::Read(j["duration"], clip->duration, reader))
            return nullptr;
        // Zero is a valid length. Negative, infinite and NaN lengths are refused, so code that
        // divides by the length has only zero to guard against.
        if (!std::isfinite(clip->duration) || clip->duration < 0.0f) {
            reader.Error("a clip's duration must be 0 or more seconds");
            return nullptr;
        }
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        FieldLocation at(reader, key);
        bool ok = true;
        // Already read above; without this branch the key would end up in the unknown-field error.
        if (key == "duration")
            continue;
        if (key == "name")
            ok = FieldCodec<std::string>::Read(it.value(), clip->name, reader);
        else if (key == "loop")
            ok = FieldCodec<bool>::Read(it.value(), clip->looping, reader);
        else if (key == "events")
            ok = ReadList(it.value(), "events", reader,
                          [&](const nlohmann::json& e) { return ReadEvent(e, *clip, reader); });
        else if (key == "tracks")
            ok = ReadList(it.value(), "tracks", reader,
                          [&](const nlohmann::json& t) { return ReadTrack(t, *clip, reader); });
        else {
            reader.Error("unknown field \"" + key + "\" in a clip (expected \"name\", \"duration\", \"loop\", \"events\", "
                         "\"tracks\")");
            ok = false;
        }
        if (!ok)
            return nullptr;
    }
    return clip;
}

std::shared_ptr<AnimationClip> AnimationClip::FromJson(const nlohmann::json& j, const std::string& fileNameForErrors,
                                                       std::string& error)
{
    FieldReader reader(fileNameForErrors);
    std::shared_ptr<AnimationClip> clip = Read(j, reader);
    if (!clip) {
        // The second message is a fallback, so error is never left without a reason when the
        // result is null.
        error = reader.HasError() ? reader.ErrorMessage() : fileNameForErrors + ": not a clip";
        return nullptr;
    }
    return clip;
}

std::shared_ptr<const AnimationClip> AnimationClip::Load(const std::string& path) { return Load(path, {}); }

std::shared_ptr<const AnimationClip> AnimationClip::Load(const std::string& path, const std::string& root)
{
    std::string error;
    std::shared_ptr<const AnimationClip> clip = TryLoad(path, root, error);
    if (!clip)
        Log::Error("Cannot load animation clip \"" + path + "\": " + error);
    return clip;
}

// Only successes enter the cache. A failed path is read again on the next call, so a file that has
// since been corrected loads without ClearCache.
std::shared_ptr<const AnimationClip> AnimationClip::TryLoad(const std::string& path, const std::string& root,
                                                            std::string& error)
{
    const std::string fullPath = AnimationFile::FullPath(root, path);
    auto cached = Cache().find(fullPath);
    if (cached != Cache().end())
        return cached->second;

    const std::string fileName = path + ".json";
    nlohmann::json j;
    std::shared_ptr<AnimationClip> clip;
    if (AnimationFile::ReadJson(fullPath, fileName, j, error))
        clip = FromJson(j, fileName, error);
    if (!clip)
        return nullptr;
    // A clip without a name takes the last part of its path: "Animations/Fox/Run" becomes "Run".
    // With no slash, find_last_of gives npos, npos + 1 wraps to 0 and the whole path is used.
    if (clip->name.empty())
        clip->name = path.substr(path.find_last_of('/') + 1);
    // The name is filled in before this point because from here on the clip is shared as const.
    Cache()[fullPath] = clip;
    return clip;
}

void AnimationClip::ClearCache() { Cache().clear(); }

} // namespace Engine
