/*
 * Turns the JSON forms of a curve into an AnimationCurve. Read picks the form: a number becomes a
 * constant, while a list, bare or under "keys", goes to ReadKeys. That parses each key with
 * ReadKey, checks the time order, and then makes a second pass to work out tangents for keys that
 * gave none, which needs the neighbours on both sides to be read already. The first problem is
 * reported to the reader and ends the read with false, leaving the caller's curve untouched.
 */
#include "engine/assets/FieldCodec.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>

namespace Engine {

namespace {

const char* const KEY_FORMS = "expected a key as [time, value], [time, value, inTangent, outTangent] or "
                              "{\"time\", \"value\", \"inTangent\", \"outTangent\"}";

// Empty means the value is unusable; the caller words the error, because only it knows which field
// was being read.
std::optional<float> ReadNumber(const nlohmann::json& j, bool allowInfinite)
{
    if (j.is_number()) {
        const float value = j.get<float>();
        // A JSON number too large for a float, such as 1e40, turns infinite in the conversion and
        // is refused here.
        if (std::isfinite(value))
            return value;
        return std::nullopt;
    }
    // JSON has no literal for infinity, so it is spelled as a string, and only tangents may use
    // it.
    if (allowInfinite && j.is_string()) {
        const std::string text = j.get<std::string>();
        if (text == "inf" || text == "Infinity")
            return INFINITY;
        if (text == "-inf" || text == "-Infinity")
            return -INFINITY;
    }
    return std::nullopt;
}

/// Reads one key; `linear` is set when the key gave no tangents (they are derived from its neighbours).
bool ReadKey(const nlohmann::json& j, Keyframe& key, bool& linear, FieldReader& reader)
{
    linear = false;
    if (j.is_array()) {
        // Tangents come as a pair in the array form: three numbers are refused.
        if (j.size() != 2 && j.size() != 4) {
            reader.Error(KEY_FORMS);
            return false;
        }
        const std::optional<float> time = ReadNumber(j[0], false);
        const std::optional<float> value = ReadNumber(j[1], false);
        if (!time || !value) {
            reader.Error(std::string(KEY_FORMS) + "; time and value must be finite numbers");
            return false;
        }
        key.time = *time;
        key.value = *value;
        if (j.size() == 2) {
            linear = true;
            return true;
        }
        const std::optional<float> in = ReadNumber(j[2], true);
        const std::optional<float> out = ReadNumber(j[3], true);
        if (!in || !out) {
            reader.Error("tangents must be numbers, \"inf\" or \"-inf\"");
            return false;
        }
        key.inTangent = *in;
        key.outTangent = *out;
        return true;
    }
    if (j.is_object()) {
        // One tangent is enough to make the key count as not linear; the one left out keeps the
        // value the Keyframe was created with.
        linear = !j.contains("inTangent") && !j.contains("outTangent");
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& name = it.key();
            const bool isTangent = name == "inTangent" || name == "outTangent";
            // Maps the field name to the member it fills; null marks an unknown name.
            float* slot = name == "time"         ? &key.time
                          : name == "value"      ? &key.value
                          : name == "inTangent"  ? &key.inTangent
                          : name == "outTangent" ? &key.outTangent
                                                 : nullptr;
            FieldLocation at(reader, name);
            if (!slot) {
                reader.Error("unknown field \"" + name + "\" in a curve key");
                return false;
            }
            const std::optional<float> number = ReadNumber(it.value(), isTangent);
            if (!number) {
                reader.Error(isTangent ? "expected a number, \"inf\" or \"-inf\"" : "expected a finite number");
                return false;
            }
            *slot = *number;
        }
        // Checked after the loop, so a misspelled "tiem" is reported as an unknown field rather
        // than as a missing "time".
        if (!j.contains("time") || !j.contains("value")) {
            reader.Error("a curve key needs \"time\" and \"value\"");
            return false;
        }
        return true;
    }
    reader.Error(KEY_FORMS);
    return false;
}

// An empty list is accepted and gives a curve without keys.
bool ReadKeys(const nlohmann::json& j, AnimationCurve& out, FieldReader& reader)
{
    if (!j.is_array()) {
        reader.Error("expected a list of curve keys");
        return false;
    }
    std::vector<Keyframe> keys(j.size());
    std::vector<bool> linear(j.size(), false);
    for (size_t i = 0; i < j.size(); ++i) {
        FieldLocation at(reader, std::to_string(i));
        // A plain bool, because an element of std::vector<bool> cannot bind to the bool& that
        // ReadKey takes.
        bool isLinear = false;
        if (!ReadKey(j[i], keys[i], isLinear, reader))
            return false;
        linear[i] = isLinear;
        // Equal times pass, so two keys may share a moment to make a jump; only going backwards is
        // refused.
        if (i > 0 && keys[i].time < keys[i - 1].time) {
            reader.Error("curve keys must be in time order (key " + std::to_string(i) + " comes before key " +
                         std::to_string(i - 1) + ")");
            return false;
        }
    }
    // Keys without tangents make straight segments: each side takes the slope toward its neighbour.
    auto slope = [&](size_t a, size_t b) {
        const float span = keys[b].time - keys[a].time;
        // Keys at the same time have no slope between them; 0 avoids the division by zero.
        return span > 0.0f ? (keys[b].value - keys[a].value) / span : 0.0f;
    };
    for (size_t i = 0; i < keys.size(); ++i) {
        if (!linear[i])
            continue;
        // An end key has one neighbour and uses that slope on both sides; a lone key gets 0. Keys
        // [0, 0], [1, 2], [3, 2] have segment slopes 2 and 0, so their in and out tangents become
        // 2 and 2, 2 and 0, 0 and 0.
        const float before = i > 0 ? slope(i - 1, i) : (i + 1 < keys.size() ? slope(i, i + 1) : 0.0f);
        const float after = i + 1 < keys.size() ? slope(i, i + 1) : before;
        keys[i].inTangent = before;
        keys[i].outTangent = after;
    }
    // The only write to the caller's curve in this function, reached once every key has passed.
    out = AnimationCurve(std::move(keys));
    return true;
}

} // namespace

bool FieldCodec<AnimationCurve>::Read(const nlohmann::json& j, AnimationCurve& out, FieldReader& reader)
{
    if (j.is_number()) {
        const std::optional<float> value = ReadNumber(j, false);
        if (!value) {
            reader.Error("expected a finite number");
            return false;
        }
        out = AnimationCurve::Constant(0.0f, 1.0f, *value);
        return true;
    }
    if (j.is_object()) {
        // Extra names are refused before "keys" is looked for, so a typo such as "key" is named in
        // the error.
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() != "keys") {
                FieldLocation at(reader, it.key());
                reader.Error("unknown field \"" + it.key() + "\" in a curve (expected \"keys\")");
                return false;
            }
        if (!j.contains("keys")) {
            reader.Error("a curve object needs \"keys\"");
            return false;
        }
        // Needs a name to stay alive through the ReadKeys call; an unnamed temporary would end at
        // this line.
        FieldLocation at(reader, "keys");
        return ReadKeys(j["keys"], out, reader);
    }
    if (j.is_array())
        return ReadKeys(j, out, reader);
    reader.Error("expected a curve: a number, a list of keys or {\"keys\": [...]}");
    return false;
}

} // namespace Engine
