/*
 * Builds animator controllers from JSON or from chained calls, checks them and keeps the loaded
 * ones in a cache. Load looks up the full path and, on a miss, parses the file and passes it to
 * FromJson, where ControllerReader fills a fresh controller through the same Add methods that
 * other code can call. Validate then checks the finished controller. States, parameters and
 * transitions refer to one another by name, so states and parameters have to be stored before the
 * transitions that mention them are read. The first problem stops the work and comes back as a
 * false or null result with one message, which Load logs.
 */
#include "engine/anim/AnimatorController.h"

#include "engine/anim/detail/AnimationFile.h"
#include "engine/assets/FieldCodec.h"
#include "engine/base/Log.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <unordered_map>

namespace Engine {

namespace {

// The spelling used in files and messages. In a stored transition the same meaning is an empty
// `from`, so this text never reaches AnimatorTransition::from through the reader.
const char* const ANY_STATE = "AnyState";

// Maps full path to loaded controller. The map owns a reference to each entry, so a controller
// stays in memory until ClearCache even when nobody else holds it; the pointers are to const
// because all callers of Load share the one instance.
std::unordered_map<std::string, std::shared_ptr<const AnimatorController>>& Cache()
{
    static std::unordered_map<std::string, std::shared_ptr<const AnimatorController>> cache;
    return cache;
}

const char* TypeName(AnimatorParameterType type)
{
    switch (type) {
    case AnimatorParameterType::Trigger: return "trigger";
    case AnimatorParameterType::Bool: return "bool";
    case AnimatorParameterType::Float: return "float";
    }
    // Reached only by a value outside the three enumerators.
    return "?";
}

// Tells whether a condition's test makes sense for its parameter's type. A trigger accepts just
// If, since there is no test for an unset trigger; a bool accepts If and IfNot; a float needs a
// threshold comparison.
bool ModeSuits(AnimatorConditionMode mode, AnimatorParameterType type)
{
    switch (type) {
    case AnimatorParameterType::Trigger: return mode == AnimatorConditionMode::If;
    case AnimatorParameterType::Bool: return mode == AnimatorConditionMode::If || mode == AnimatorConditionMode::IfNot;
    case AnimatorParameterType::Float:
        return mode == AnimatorConditionMode::Greater || mode == AnimatorConditionMode::Less;
    }
    return false;
}

/// Reads the JSON of one controller file in a fixed order (parameters before the conditions that use them).
class ControllerReader {
public:
    // Keeps references to all three arguments, so they must outlive the reader. FromJson meets
    // this by using the reader as a local beside them.
    ControllerReader(FieldReader& reader, AnimatorController& controller, const std::string& clipRoot)
        : _reader(reader), _controller(controller), _clipRoot(clipRoot)
    {
    }

    // Fills the controller and returns false at the first error, which may leave it half filled;
    // FromJson then drops it.
    bool Read(const nlohmann::json& j)
    {
        if (!j.is_object()) {
            _reader.Error("expected a controller object with \"parameters\", \"states\", \"transitions\"");
            return false;
        }
        // Field names are checked before anything is read, so a misspelt "state" is reported as an
        // unknown field rather than as missing "states".
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            if (key != "name" && key != "parameters" && key != "states" && key != "defaultState" &&
                key != "transitions") {
                FieldLocation at(_reader, key);
                _reader.Error("unknown field \"" + key + "\" in a controller (expected \"name\", \"parameters\", "
                              "\"states\", \"defaultState\", \"transitions\")");
                return false;
            }
        }
        // The name is optional. When it is absent it stays empty here, and Load later puts the
        // resource path in its place.
        if (j.contains("name")) {
            FieldLocation at(_reader, "name");
            if (!FieldCodec<std::string>::Read(j["name"], _controller.name, _reader))
                return false;
        }
        if (j.contains("parameters") && !List(j["parameters"], "parameters", &ControllerReader::Parameter))
            return false;
        if (!j.contains("states")) {
            _reader.Error("a controller needs \"states\"");
            return false;
        }
        if (!List(j["states"], "states", &ControllerReader::State))
            return false;
        // An empty list passes List without a single call to State, so `"states": []` has to be
        // caught here.
        if (_controller.States().empty()) {
            FieldLocation at(_reader, "states");
            _reader.Error("a controller needs at least one state");
            return false;
        }
        // Read after the states because the name is looked up among them. Without this field no
        // default is stored and DefaultStateIndex falls back to the first state. An empty string
        // is refused, as no state read from a file can have an empty name.
        if (j.contains("defaultState")) {
            FieldLocation at(_reader, "defaultState");
            std::string stateName;
            if (!FieldCodec<std::string>::Read(j["defaultState"], stateName, _reader))
                return false;
            if (_controller.FindState(stateName) < 0) {
                _reader.Error("unknown state \"" + stateName + "\"" + StateList());
                return false;
            }
            _controller.SetDefaultState(stateName);
        }
        // Has to come last: from and to are looked up among the states, and each condition among
        // the parameters.
        if (j.contains("transitions") && !List(j["transitions"], "transitions", &ControllerReader::Transition))
            return false;
        return true;
    }

private:
    // Runs one of the member functions below on each element in order and stops at the first that
    // fails. An empty list succeeds.
    bool List(const nlohmann::json& j, const char* key, bool (ControllerReader::*readOne)(const nlohmann::json&))
    {
        FieldLocation at(_reader, key);
        if (!j.is_array()) {
            _reader.Error(std::string("expected a list of ") + key);
            return false;
        }
        for (size_t i = 0; i < j.size(); ++i) {
            FieldLocation item(_reader, std::to_string(i));
            // Parameter, State and Transition rely on this check: they pass the element straight
            // to Unknown, which asks for keys, and only a JSON object has keys.
            if (!j[i].is_object()) {
                _reader.Error("expected an object");
                return false;
            }
            if (!(this->*readOne)(j[i]))
                return false;
        }
        return true;
    }

    // Note the sense of the result: true means a stray field was found and reported, so callers
    // return false on it. With known names "name" and "type", a field "typ" gives: expected
    // "name", "type".
    bool Unknown(const nlohmann::json& j, std::initializer_list<const char*> known, const char* what)
    {
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool found = false;
            for (const char* name : known)
                found = found || it.key() == name;
            if (!found) {
                std::string list;
                for (const char* name : known)
                    list += (list.empty() ? "\"" : ", \"") + std::string(name) + "\"";
                FieldLocation at(_reader, it.key());
                _reader.Error("unknown field \"" + it.key() + "\" in " + what + " (expected " + list + ")");
                return true;
            }
        }
        return false;
    }

    // The key must be present, since indexing a const JSON object with a missing key is undefined;
    // callers test contains first, or have already required the field.
    template <class T>
    bool Value(const nlohmann::json& j, const char* key, T& out)
    {
        FieldLocation at(_reader, key);
        return FieldCodec<T>::Read(j[key], out, _reader);
    }

    // Lists the states read so far, as a hint after an unknown name. Its callers run once all
    // states are in, so the list is complete.
    std::string StateList() const
    {
        std::string list;
        for (const AnimatorState& state : _controller.States())
            list += (list.empty() ? "" : ", ") + state.name;
        return " (states: " + list + ")";
    }

    // Like StateList, but a controller may have no parameters at all, and then the hint says so
    // instead of showing an empty list.
    std::string ParameterList() const
    {
        std::string list;
        for (const AnimatorParameter& parameter : _controller.Parameters())
            list += (list.empty() ? "" : ", ") + parameter.name;
        return list.empty() ? std::string(" (the controller has no parameters)") : " (parameters: " + list + ")";
    }

    bool Parameter(const nlohmann::json& j)
    {
        if (Unknown(j, {"name", "type", "default"}, "a parameter"))
            return false;
        std::string parameterName;
        std::string type;
        if (!j.contains("name") || !j.contains("type")) {
            _reader.Error("a parameter needs \"name\" and \"type\" (\"trigger\", \"bool\" or \"float\")");
            return false;
        }
        if (!Value(j, "name", parameterName) || !Value(j, "type", type))
            return false;
        if (parameterName.empty()) {
            FieldLocation at(_reader, "name");
            _reader.Error("a parameter's name cannot be empty");
            return false;
        }
        // FindParameter returns the first match, so a second parameter with the same name could
        // never be reached by name.
        if (_controller.FindParameter(parameterName) >= 0) {
            FieldLocation at(_reader, "name");
            _reader.Error("parameter \"" + parameterName + "\" is declared twice");
            return false;
        }
        if (type == "trigger") {
            // Any "default" is refused for a trigger, even false, rather than being ignored.
            if (j.contains("default")) {
                FieldLocation at(_reader, "default");
                _reader.Error("a trigger has no default (it starts unset)");
                return false;
            }
            _controller.AddTrigger(parameterName);
        } else if (type == "bool") {
            // Used when "default" is absent: a bool starts false and, below, a float starts at 0.
            bool value = false;
            if (j.contains("default") && !Value(j, "default", value))
                return false;
            _controller.AddBool(parameterName, value);
        } else if (type == "float") {
            float value = 0.0f;
            if (j.contains("default") && !Value(j, "default", value))
                return false;
            _controller.AddFloat(parameterName, value);
        } else {
            FieldLocation at(_reader, "type");
            _reader.Error("unknown parameter type \"" + type + "\" (expected \"trigger\", \"bool\" or \"float\")");
            return false;
        }
        return true;
    }

    // Reads one state and appends it. Its position in the list becomes its index, so the first
    // state in the file is index 0, the one used when no default is named.
    bool State(const nlohmann::json& j)
    {
        if (Unknown(j, {"name", "clip", "speed"}, "a state"))
            return false;
        std::string stateName;
        if (!j.contains("name")) {
            _reader.Error("a state needs \"name\"");
            return false;
        }
        if (!Value(j, "name", stateName))
            return false;
        // The reserved name is refused because a transition's "from" could not tell such a state
        // from the any-state marker.
        if (stateName.empty() || stateName == ANY_STATE || _controller.FindState(stateName) >= 0) {
            FieldLocation at(_reader, "name");
            // Picks the message in the same order as the test above, so the last branch is left
            // with just the duplicate case.
            _reader.Error(stateName.empty()         ? std::string("a state's name cannot be empty")
                          : stateName == ANY_STATE ? std::string("\"AnyState\" is reserved for transitions from any state")
                                                   : "state \"" + stateName + "\" is declared twice");
            return false;
        }
        float speed = 1.0f;
        if (j.contains("speed") && !Value(j, "speed", speed))
            return false;
        // Zero and negative speeds pass; only infinities and NaN are refused.
        if (!std::isfinite(speed)) {
            FieldLocation at(_reader, "speed");
            _reader.Error("a state's speed must be a finite number");
            return false;
        }
        // Stays null when "clip" is absent or null: a state without a clip is allowed, and
        // Validate accepts it too.
        std::shared_ptr<const AnimationClip> clip;
        if (j.contains("clip")) {
            FieldLocation at(_reader, "clip");
            const nlohmann::json& c = j["clip"];
            if (c.is_string()) {
                const std::string path = c.get<std::string>();
                std::string error;
                // A clip that fails to load fails the whole controller, with the clip's own error
                // added to the message.
                std::shared_ptr<const AnimationClip> loaded = AnimationClip::TryLoad(path, _clipRoot, error);
                if (!loaded) {
                    _reader.Error("clip \"" + path + "\" cannot be loaded: " + error);
                    return false;
                }
                clip = loaded;
            } else if (c.is_object()) {
                std::shared_ptr<AnimationClip> inlineClip = AnimationClip::Read(c, _reader);
                if (!inlineClip)
                    return false;
                // An unnamed inline clip takes its state's name. This must happen while the
                // pointer is still to a non-const clip; once stored in the state it can no longer
                // be changed through it.
                if (inlineClip->name.empty())
                    inlineClip->name = stateName;
                clip = inlineClip;
            } else if (!c.is_null()) {
                _reader.Error("expected a clip: a resource path, an inline clip object, or null");
                return false;
            }
        }
        _controller.AddState(stateName, clip, speed);
        return true;
    }

    // Builds the transition in a local and appends it after all checks have passed, so a faulty
    // one is never added to the controller.
    bool Transition(const nlohmann::json& j)
    {
        if (Unknown(j, {"from", "to", "conditions", "exitTime", "duration", "canTransitionToSelf"}, "a transition"))
            return false;
        if (!j.contains("from") || !j.contains("to")) {
            _reader.Error("a transition needs \"from\" (a state or \"AnyState\") and \"to\"");
            return false;
        }
        std::string from;
        std::string to;
        if (!Value(j, "from", from) || !Value(j, "to", to))
            return false;
        if (from != ANY_STATE && _controller.FindState(from) < 0) {
            FieldLocation at(_reader, "from");
            _reader.Error("unknown state \"" + from + "\"" + StateList());
            return false;
        }
        // "AnyState" is not accepted as a destination: it is not exempted here as it is for
        // "from", and no state can carry that name.
        if (_controller.FindState(to) < 0) {
            FieldLocation at(_reader, "to");
            _reader.Error("unknown state \"" + to + "\"" + StateList());
            return false;
        }
        AnimatorTransition transition;
        // The any-state marker becomes an empty `from`, the form that AddAnyStateTransition writes
        // and Validate skips when it looks up the source.
        transition.from = from == ANY_STATE ? std::string() : from;
        transition.to = to;
        if (j.contains("exitTime")) {
            float exitTime = 0.0f;
            if (!Value(j, "exitTime", exitTime))
                return false;
            // There is no upper limit, because normalised time counts loops: 1.5 means halfway
            // through the second pass. The isfinite test is needed for NaN, which would slip past
            // the comparison with 0.
            if (!std::isfinite(exitTime) || exitTime < 0.0f) {
                FieldLocation at(_reader, "exitTime");
                _reader.Error("an exit time is a normalised time of 0 or more");
                return false;
            }
            // Goes through AtExitTime so that hasExitTime is set as well; an exit time of 0 is
            // thereby distinct from having none.
            transition.AtExitTime(exitTime);
        }
        if (j.contains("duration")) {
            // Read straight into the transition, so an absent field leaves the default that
            // AnimatorTransition itself gives.
            if (!Value(j, "duration", transition.duration))
                return false;
            if (!std::isfinite(transition.duration) || transition.duration < 0.0f) {
                FieldLocation at(_reader, "duration");
                _reader.Error("a transition's duration must be 0 or more seconds");
                return false;
            }
        }
        if (j.contains("canTransitionToSelf") && !Value(j, "canTransitionToSelf", transition.canTransitionToSelf))
            return false;
        if (j.contains("conditions")) {
            FieldLocation at(_reader, "conditions");
            const nlohmann::json& list = j["conditions"];
            if (!list.is_array()) {
                _reader.Error("expected a list of conditions");
                return false;
            }
            // Conditions are not read through List, because Condition also needs the transition it
            // adds to. That is why Condition checks for an object itself.
            for (size_t i = 0; i < list.size(); ++i) {
                FieldLocation item(_reader, std::to_string(i));
                if (!Condition(list[i], transition))
                    return false;
            }
        }
        // Can be decided only now that both fields have been read. `"conditions": []` without an
        // exit time ends here too.
        if (transition.conditions.empty() && !transition.hasExitTime) {
            _reader.Error("a transition needs conditions or an exit time (else it would fire at every evaluation)");
            return false;
        }
        // AddTransition appends an entry with just the two names; the assignment then overwrites
        // it with the full local, bringing conditions, exit time, duration and canTransitionToSelf
        // along.
        _controller.AddTransition(transition.from, transition.to) = transition;
        return true;
    }

    // Adds one condition to the transition. The declared type of the parameter, not the fields
    // present, decides which form is legal, so the modes written here are ones that ModeSuits
    // accepts.
    bool Condition(const nlohmann::json& j, AnimatorTransition& transition)
    {
        if (!j.is_object()) {
            _reader.Error("expected a condition object");
            return false;
        }
        if (Unknown(j, {"parameter", "value", "greater", "less"}, "a condition"))
            return false;
        if (!j.contains("parameter")) {
            _reader.Error("a condition needs \"parameter\"");
            return false;
        }
        std::string parameterName;
        if (!Value(j, "parameter", parameterName))
            return false;
        const int index = _controller.FindParameter(parameterName);
        if (index < 0) {
            FieldLocation at(_reader, "parameter");
            _reader.Error("unknown parameter \"" + parameterName + "\"" + ParameterList());
            return false;
        }
        // The index from FindParameter is a position in Parameters(), so it can be used directly
        // once it is known not to be negative.
        const AnimatorParameterType type = _controller.Parameters()[static_cast<size_t>(index)].type;
        const bool hasValue = j.contains("value");
        const bool hasGreater = j.contains("greater");
        const bool hasLess = j.contains("less");
        switch (type) {
        case AnimatorParameterType::Trigger:
            if (hasValue || hasGreater || hasLess) {
                _reader.Error("\"" + parameterName + "\" is a trigger: its condition is just {\"parameter\": \"" +
                              parameterName + "\"}");
                return false;
            }
            transition.OnTrigger(parameterName);
            return true;
        case AnimatorParameterType::Bool: {
            bool value = false;
            // The value is required even for true: {"parameter": "Grounded"} alone is refused for
            // a bool, though the same form is right for a trigger.
            if (!hasValue || hasGreater || hasLess) {
                _reader.Error("\"" + parameterName + "\" is a bool: its condition needs \"value\": true or false");
                return false;
            }
            if (!Value(j, "value", value))
                return false;
            transition.WhenBool(parameterName, value);
            return true;
        }
        case AnimatorParameterType::Float: {
            // The equality catches two mistakes at once: both fields given (true == true) and
            // neither given (false == false). A range therefore takes two conditions, one with
            // "greater" and one with "less".
            if (hasValue || hasGreater == hasLess) {
                _reader.Error("\"" + parameterName + "\" is a float: its condition needs one of \"greater\" or \"less\"");
                return false;
            }
            float threshold = 0.0f;
            // Exactly one of the two fields is present at this point, so whichever is not
            // "greater" must be "less".
            if (!Value(j, hasGreater ? "greater" : "less", threshold))
                return false;
            if (hasGreater)
                transition.WhenGreater(parameterName, threshold);
            else
                transition.WhenLess(parameterName, threshold);
            return true;
        }
        }
        // Each enumerator returns inside the switch; this covers a value outside them.
        return false;
    }

    FieldReader& _reader;
    AnimatorController& _controller;
    const std::string& _clipRoot;
};

} // namespace

// Appends a condition and returns the transition for chaining. The name is not checked here, as
// the transition does not know its controller; Validate does that later. The threshold of 0 is a
// filler, since If compares nothing.
AnimatorTransition& AnimatorTransition::OnTrigger(std::string trigger)
{
    conditions.push_back({std::move(trigger), AnimatorConditionMode::If, 0.0f});
    return *this;
}

// The wanted value is stored in the mode, not in the threshold: true becomes If and false becomes
// IfNot.
AnimatorTransition& AnimatorTransition::WhenBool(std::string parameter, bool value)
{
    conditions.push_back(
        {std::move(parameter), value ? AnimatorConditionMode::If : AnimatorConditionMode::IfNot, 0.0f});
    return *this;
}

// Suits float parameters only; on a trigger or bool, Validate refuses the condition through
// ModeSuits.
AnimatorTransition& AnimatorTransition::WhenGreater(std::string parameter, float threshold)
{
    conditions.push_back({std::move(parameter), AnimatorConditionMode::Greater, threshold});
    return *this;
}

AnimatorTransition& AnimatorTransition::WhenLess(std::string parameter, float threshold)
{
    conditions.push_back({std::move(parameter), AnimatorConditionMode::Less, threshold});
    return *this;
}

// Sets the flag together with the number, because the flag is what tells an exit time of 0 from no
// exit time. The number is stored as given; the JSON reader checks its range before calling.
AnimatorTransition& AnimatorTransition::AtExitTime(float normalisedTime)
{
    hasExitTime = true;
    exitTime = normalisedTime;
    return *this;
}

// Length of the cross-fade in seconds, not in normalised time as for AtExitTime. Calling it again
// replaces the earlier value.
AnimatorTransition& AnimatorTransition::BlendOver(float seconds)
{
    duration = seconds;
    return *this;
}

// The Add methods store what they get without looking for duplicates, so a controller can be built
// in any order; Validate finds a repeated name afterwards. A trigger fills both default slots with
// unset values.
AnimatorController& AnimatorController::AddTrigger(std::string parameter)
{
    _parameters.push_back({std::move(parameter), AnimatorParameterType::Trigger, false, 0.0f});
    return *this;
}

AnimatorController& AnimatorController::AddBool(std::string parameter, bool defaultValue)
{
    _parameters.push_back({std::move(parameter), AnimatorParameterType::Bool, defaultValue, 0.0f});
    return *this;
}

// The float default goes in the last slot; the bool slot before it is unused for this type.
AnimatorController& AnimatorController::AddFloat(std::string parameter, float defaultValue)
{
    _parameters.push_back({std::move(parameter), AnimatorParameterType::Float, false, defaultValue});
    return *this;
}

// Appends the state and returns the stored element, so changes made through the reference reach
// the controller. The clip may be null.
AnimatorState& AnimatorController::AddState(std::string stateName, std::shared_ptr<const AnimationClip> clip,
                                            float speed)
{
    _states.push_back({std::move(stateName), std::move(clip), speed});
    return _states.back();
}

// Returns the stored transition so that conditions and timing can be chained onto it. Until a
// condition or an exit time is added, Validate refuses it. Neither name is looked up here, so a
// transition may be added before its states.
AnimatorTransition& AnimatorController::AddTransition(std::string from, std::string to)
{
    AnimatorTransition transition;
    transition.from = std::move(from);
    transition.to = std::move(to);
    _transitions.push_back(std::move(transition));
    return _transitions.back();
}

// The empty first argument is the any-state marker.
AnimatorTransition& AnimatorController::AddAnyStateTransition(std::string to) { return AddTransition({}, std::move(to)); }

// Gives -1 for two different reasons: there are no states, or the named default does not exist.
// With states Idle and Run, no name gives 0, "Run" gives 1 and "Jump" gives -1.
int AnimatorController::DefaultStateIndex() const
{
    if (_states.empty())
        return -1;
    if (_defaultState.empty())
        return 0;
    return FindState(_defaultState);
}

// Returns the index of the first state with exactly this name, case included, or -1. Validate's
// duplicate test depends on its being the first.
int AnimatorController::FindState(std::string_view stateName) const
{
    for (size_t i = 0; i < _states.size(); ++i)
        if (_states[i].name == stateName)
            return static_cast<int>(i);
    return -1;
}

// Same contract as FindState: the first exact match, or -1.
int AnimatorController::FindParameter(std::string_view parameter) const
{
    for (size_t i = 0; i < _parameters.size(); ++i)
        if (_parameters[i].name == parameter)
            return static_cast<int>(i);
    return -1;
}

// Checks a controller however it was built, and repeats several of the reader's tests because
// chained calls bypass the reader. It stops at the first problem and writes `error` only then.
bool AnimatorController::Validate(std::string& error) const
{
    const std::string who = "controller \"" + name + "\": ";
    if (_states.empty()) {
        error = who + "it has no state";
        return false;
    }
    // A name is repeated if its first match is not this entry. For Idle, Run, Idle the entry at 2
    // finds index 0 and is reported.
    for (size_t i = 0; i < _states.size(); ++i)
        if (FindState(_states[i].name) != static_cast<int>(i)) {
            error = who + "state \"" + _states[i].name + "\" is declared twice";
            return false;
        }
    for (size_t i = 0; i < _parameters.size(); ++i)
        if (FindParameter(_parameters[i].name) != static_cast<int>(i)) {
            error = who + "parameter \"" + _parameters[i].name + "\" is declared twice";
            return false;
        }
    // Having no states was ruled out above, so a negative index here can only mean a default name
    // that matches no state.
    if (DefaultStateIndex() < 0) {
        error = who + "unknown default state \"" + _defaultState + "\"";
        return false;
    }
    for (size_t i = 0; i < _transitions.size(); ++i) {
        const AnimatorTransition& t = _transitions[i];
        // Transitions have no name, so messages identify one by its zero-based index and its ends,
        // for example: transition 2 (AnyState -> Jump).
        const std::string which = who + "transition " + std::to_string(i) + " (" +
                                  (t.from.empty() ? std::string(ANY_STATE) : t.from) + " -> " + t.to + "): ";
        if (!t.from.empty() && FindState(t.from) < 0) {
            error = which + "unknown state \"" + t.from + "\"";
            return false;
        }
        if (FindState(t.to) < 0) {
            error = which + "unknown state \"" + t.to + "\"";
            return false;
        }
        if (t.conditions.empty() && !t.hasExitTime) {
            error = which + "it needs conditions or an exit time";
            return false;
        }
        for (const AnimatorCondition& c : t.conditions) {
            const int p = FindParameter(c.parameter);
            if (p < 0) {
                error = which + "unknown parameter \"" + c.parameter + "\"";
                return false;
            }
            const AnimatorParameterType type = _parameters[static_cast<size_t>(p)].type;
            // Catches mismatches from chained calls, such as WhenBool on a float parameter.
            if (!ModeSuits(c.mode, type)) {
                error = which + "the condition on \"" + c.parameter + "\" does not suit a " + TypeName(type);
                return false;
            }
        }
    }
    return true;
}

// Returns null with `error` set on failure. The result is not cached and is still mutable, which
// lets Load fill in a missing name.
std::shared_ptr<AnimatorController> AnimatorController::FromJson(const nlohmann::json& j,
                                                                 const std::string& fileNameForErrors,
                                                                 std::string& error, const std::string& clipRoot)
{
    FieldReader reader(fileNameForErrors);
    auto controller = std::make_shared<AnimatorController>();
    ControllerReader controllerReader(reader, *controller, clipRoot);
    if (!controllerReader.Read(j)) {
        // The fallback text keeps the message from being empty if reading failed without the
        // reader recording an error.
        error = reader.HasError() ? reader.ErrorMessage() : fileNameForErrors + ": not a controller";
        return nullptr;
    }
    std::string invalid;
    if (!controller->Validate(invalid)) {
        error = fileNameForErrors + ": " + invalid;
        return nullptr;
    }
    return controller;
}

std::shared_ptr<const AnimatorController> AnimatorController::Load(const std::string& path) { return Load(path, {}); }

// Returns the shared instance for this path, or null after logging. The key is the full path, so
// the same resource path under roots that resolve differently gets separate entries.
std::shared_ptr<const AnimatorController> AnimatorController::Load(const std::string& path, const std::string& root)
{
    const std::string fullPath = AnimationFile::FullPath(root, path);
    auto cached = Cache().find(fullPath);
    if (cached != Cache().end())
        return cached->second;

    const std::string fileName = path + ".json";
    nlohmann::json j;
    std::string error;
    std::shared_ptr<AnimatorController> controller;
    // If the file cannot be read, `controller` stays null and `error` holds the reason, so both
    // kinds of failure meet in the one branch below.
    if (AnimationFile::ReadJson(fullPath, fileName, j, error))
        controller = FromJson(j, fileName, error, root);
    if (!controller) {
        Log::Error("Cannot load animation controller \"" + path + "\": " + error);
        // Failures are not cached, so the next Load of this path tries the file again and logs
        // again if it still fails.
        return nullptr;
    }
    // Must come before the controller is handed out, since callers receive it as const. The name
    // also appears in Validate's messages.
    if (controller->name.empty())
        controller->name = path;
    Cache()[fullPath] = controller;
    return controller;
}

// Drops just the cache's own references: controllers still held elsewhere live on unchanged, while
// the next Load reads the file again and gives a new object.
void AnimatorController::ClearCache() { Cache().clear(); }

} // namespace Engine
