#pragma once

#include "engine/base/AnimationCurve.h"

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class FieldReader;

/// The transform channels and the active flag that a clip can drive.
enum class AnimatedProperty {
    LocalPositionX,
    LocalPositionY,
    LocalPositionZ,
    LocalEulerX,
    LocalEulerY,
    LocalEulerZ,
    LocalScaleX,
    LocalScaleY,
    LocalScaleZ,
    Active,
};
inline constexpr int ANIMATED_PROPERTY_COUNT = 10;

/// A named method called on the animated object when playback passes `time` (seconds of clip time).
struct AnimationEvent {
    float time = 0.0f;
    std::string function;
};

/// One animated channel of the clip's root ("") or of a descendant by path ("Body/LegL").
/// The active flag steps: it takes the value of the last key at or before the time (>= 0.5 is on).
struct PropertyTrack {
    std::string path;
    AnimatedProperty property = AnimatedProperty::LocalPositionX;
    AnimationCurve curve;
};

/// A piece of animation: its length, whether it loops, events at chosen times and curves for transform
/// channels of the animated object and its descendants. Built in code or read from a content file:
///   {"duration": 0.6, "loop": true,
///    "events": [{"time": 0.15, "function": "FootStep"}],
///    "tracks": [{"path": "Body/LegL", "property": "localEulerAngles.x", "curve": [[0, -30], [0.3, 30], [0.6, -30]]}]}
class AnimationClip {
public:
    std::string name;
    float duration = 1.0f; // seconds; a clip of length 0 holds its first pose
    bool looping = false;

    /// Keeps the events in time order (an event added at the time of others comes after them).
    void AddEvent(float time, std::string function);
    const std::vector<AnimationEvent>& Events() const { return _events; }
    void AddTrack(std::string path, AnimatedProperty property, AnimationCurve curve);
    const std::vector<PropertyTrack>& Tracks() const { return _tracks; }

    /// "localPosition.x", ..., "localEulerAngles.z", "localScale.y", "active".
    static const char* PropertyName(AnimatedProperty property);
    [[nodiscard]] static bool ParseProperty(std::string_view text, AnimatedProperty& out);

    /// A clip file by resource path ("Animations/Fox/Run"), read once and then shared. Logs the reason and
    /// answers nullptr when the file is missing or wrong. `root` replaces the resource folder (tests).
    [[nodiscard]] static std::shared_ptr<const AnimationClip> Load(const std::string& path);
    [[nodiscard]] static std::shared_ptr<const AnimationClip> Load(const std::string& path, const std::string& root);
    /// Load without the log line: on failure `error` says why (file and JSON location).
    [[nodiscard]] static std::shared_ptr<const AnimationClip> TryLoad(const std::string& path, const std::string& root,
                                                                      std::string& error);
    /// Builds a clip from its JSON; on failure returns nullptr and `error` names the file and the JSON location.
    [[nodiscard]] static std::shared_ptr<AnimationClip> FromJson(const nlohmann::json& j, const std::string& fileNameForErrors,
                                                                 std::string& error);
    /// The same inside a larger file being read (inline clips of a controller).
    [[nodiscard]] static std::shared_ptr<AnimationClip> Read(const nlohmann::json& j, FieldReader& reader);
    /// Forgets the loaded clips (their users keep theirs); the next Load reads the file again.
    static void ClearCache();

private:
    std::vector<AnimationEvent> _events;
    std::vector<PropertyTrack> _tracks;
};

} // namespace Engine
