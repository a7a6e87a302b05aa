#pragma once

#include "engine/anim/AnimationClip.h"

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class AnimatorParameterType { Trigger, Bool, Float };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Trigger;
    bool defaultBool = false;
    float defaultFloat = 0.0f;
};

/// A state plays one clip (or none: it only holds) at its own speed factor.
struct AnimatorState {
    std::string name;
    std::shared_ptr<const AnimationClip> clip;
    float speed = 1.0f;
};

enum class AnimatorConditionMode {
    If,      // trigger set, or bool true
    IfNot,   // bool false
    Greater, // float above the threshold
    Less,    // float below the threshold
};

struct AnimatorCondition {
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0.0f;
};

/// A way from one state (or from any state) to another. All conditions must hold; with an exit time the
/// transition also waits until the state's normalised time has reached it (on looping states with an exit
/// time below 1: once per loop). A transition fires at an evaluation, consuming the triggers it tests.
struct AnimatorTransition {
    std::string from; // empty: from any state
    std::string to;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.0f;
    float duration = 0.0f; // seconds of cross-fade; 0 switches at once
    /// Any-state transitions only: whether the transition may restart the state it leads to.
    bool canTransitionToSelf = false;

    AnimatorTransition& OnTrigger(std::string trigger);
    AnimatorTransition& WhenBool(std::string parameter, bool value);
    AnimatorTransition& WhenGreater(std::string parameter, float threshold);
    AnimatorTransition& WhenLess(std::string parameter, float threshold);
    AnimatorTransition& AtExitTime(float normalisedTime);
    AnimatorTransition& BlendOver(float seconds);
    bool IsFromAnyState() const { return from.empty(); }
};

/// A state machine of clips driven by parameters: what an `Animator` plays. Built in code or read from a
/// content file (clips inline, or by resource path):
///   {"parameters": [{"name": "Run", "type": "bool", "default": false}, {"name": "Win", "type": "trigger"}],
///    "defaultState": "Idle",
///    "states": [{"name": "Idle", "clip": "Animations/Fox/Idle"},
///               {"name": "Run", "speed": 1.2, "clip": {"duration": 0.6, "loop": true, "events": [...]}}],
///    "transitions": [{"from": "Idle", "to": "Run", "conditions": [{"parameter": "Run", "value": true}],
///                     "duration": 0.1},
///                    {"from": "AnyState", "to": "Win", "conditions": [{"parameter": "Win"}]},
///                    {"from": "Win", "to": "Idle", "exitTime": 1}]}
/// Conditions: {"parameter": trigger}, {"parameter": bool, "value": true|false},
/// {"parameter": float, "greater": x} or {"parameter": float, "less": x}.
class AnimatorController {
public:
    std::string name;

    AnimatorController& AddTrigger(std::string parameter);
    AnimatorController& AddBool(std::string parameter, bool defaultValue = false);
    AnimatorController& AddFloat(std::string parameter, float defaultValue = 0.0f);
    /// The first state added is the default one unless SetDefaultState names another.
    AnimatorState& AddState(std::string stateName, std::shared_ptr<const AnimationClip> clip, float speed = 1.0f);
    /// The reference is for chaining conditions at once (adding another transition may move it).
    AnimatorTransition& AddTransition(std::string from, std::string to);
    AnimatorTransition& AddAnyStateTransition(std::string to);
    void SetDefaultState(std::string stateName) { _defaultState = std::move(stateName); }

    const std::vector<AnimatorParameter>& Parameters() const { return _parameters; }
    const std::vector<AnimatorState>& States() const { return _states; }
    const std::vector<AnimatorTransition>& Transitions() const { return _transitions; }
    /// Index of the default state, or -1 when there is no state.
    int DefaultStateIndex() const;
    int FindState(std::string_view stateName) const;
    int FindParameter(std::string_view parameter) const;

    /// Checks that every name resolves and every condition suits its parameter's kind.
    [[nodiscard]] bool Validate(std::string& error) const;

    /// A controller file by resource path ("Animations/Fox"), read once and then shared. Logs the reason
    /// (file and JSON location) and answers nullptr when the file is missing or wrong. `root` replaces the
    /// resource folder, for this file and the clip files it names (tests).
    [[nodiscard]] static std::shared_ptr<const AnimatorController> Load(const std::string& path);
    [[nodiscard]] static std::shared_ptr<const AnimatorController> Load(const std::string& path, const std::string& root);
    /// Builds a controller from its JSON; clips named by path are loaded from `clipRoot` (empty: the resource
    /// folder). On failure returns nullptr and `error` names the file and the JSON location.
    [[nodiscard]] static std::shared_ptr<AnimatorController> FromJson(const nlohmann::json& j, const std::string& fileNameForErrors,
                                                                      std::string& error, const std::string& clipRoot = {});
    /// Forgets the loaded controllers (their users keep theirs); the next Load reads the file again.
    static void ClearCache();

private:
    std::vector<AnimatorParameter> _parameters;
    std::vector<AnimatorState> _states;
    std::vector<AnimatorTransition> _transitions;
    std::string _defaultState;
};

} // namespace Engine
