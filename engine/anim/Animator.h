#pragma once

#include "engine/anim/AnimatorController.h"
#include "engine/assets/TypeDescriptionFwd.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

/// Plays an animator controller on its object: parameters set by game code pick the state, the state's clip
/// moves the object and its descendants and calls named methods (animation events) on the object's components.
/// Evaluated once per frame after the routines and before the constraints, only while enabled on an active
/// object; being disabled or deactivated sends it back to the default state with default parameters.
/// Animated channels are written every evaluation; an Euler angle that no playing clip drives keeps the value
/// the object had when it was first animated, and a channel driven by only one side of a cross-fade blends
/// toward that first value too.
class Animator : public Behaviour {
    QV_COMPONENT(Animator, Behaviour)
public:
    /// Playback speed: clip time advances by game delta x speed; 0 freezes, negative plays backward.
    float speed = 1.0f;

    static void Describe(TypeDescription<Animator>& d);

    /// Loads a controller by resource path ("Animations/Fox"); an empty path removes the controller.
    void SetControllerPath(const std::string& path);
    const std::string& ControllerPath() const { return _controllerPath; }
    /// Plays `controller` from its default state; one that fails validation is refused with an error line.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const std::shared_ptr<const AnimatorController>& Controller() const { return _controller; }

    /// A set trigger stays set until a transition that tests it fires, or until it is reset.
    void SetTrigger(std::string_view parameter);
    void ResetTrigger(std::string_view parameter);
    bool IsTriggerSet(std::string_view parameter) const;
    void SetBool(std::string_view parameter, bool value);
    bool GetBool(std::string_view parameter) const;
    void SetFloat(std::string_view parameter, float value);
    float GetFloat(std::string_view parameter) const;

    /// Back to the default state with clip times 0 and every parameter at its default (triggers cleared).
    /// The state starts, firing its events at time 0, at the next evaluation.
    void Rebind();
    /// Jumps to a state (no blend) at a normalised time; it starts at the next evaluation.
    void Play(std::string_view stateName, float normalisedTime = 0.0f);

    /// The state being played; during a cross-fade, the one faded in.
    bool IsInState(std::string_view stateName) const;
    const std::string& CurrentStateName() const;
    /// Time in the current state over its clip's length: counts loops (1.5 = halfway through the second).
    float NormalisedTime() const;
    /// Clip time of the current state, in seconds within the clip.
    float StateTime() const;
    bool IsInTransition() const { return _fading.state >= 0; }
    /// The state fading out during a cross-fade, else empty.
    const std::string& PreviousStateName() const;

    /// One evaluation: transitions, clip advance by `deltaTime` x speed, events, then the animated channels.
    /// The animation stage calls it once per frame for every enabled animator on an active object.
    void Evaluate(float deltaTime);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class AnimationSystem;

    struct Playback {
        int state = -1;
        double time = 0.0;     // seconds of clip time since the state started, loops unwrapped
        double lastTime = 0.0; // before the latest advance, for once-per-loop exit times
    };
    struct ParameterValue {
        bool boolValue = false; // bools and triggers
        float floatValue = 0.0f;
    };
    /// An animated object with its pose when first bound (what channels blend toward when only one clip drives them).
    struct Target {
        Ref<Transform> transform;
        Vector3 restPosition{0.0f};
        Vector3 restEuler{0.0f};
        Vector3 restScale{1.0f};
        bool restActive = true;
        float sum[ANIMATED_PROPERTY_COUNT] = {};
        float weight[ANIMATED_PROPERTY_COUNT] = {};
        float activeWeight = 0.0f;
        bool touched = false;
    };
    struct ClipBinding {
        const AnimationClip* clip = nullptr;
        std::vector<int> targets; // per track: index in _targets, or -1 when the path is missing
    };

    void ResetState();
    void BindController();
    int FindParameterChecked(std::string_view parameter, AnimatorParameterType type, const char* operation) const;
    void Warn(const std::string& key, const std::string& message) const;

    bool StartTransitions(const AnimatorController& controller);
    bool ConditionsHold(const AnimatorController& controller, const AnimatorTransition& transition) const;
    bool ExitTimeReached(const AnimatorTransition& transition) const;
    void EnterState(int state, double time, float blendDuration);
    /// Fires the events at the playback's current time, as a state does when it starts.
    bool FireStartEvents(const AnimatorState& state, const Playback& playback);
    /// Advances one playback, firing the events it passes; false when a receiver reset or removed the animator.
    bool Advance(const AnimatorState& state, Playback& playback, double delta);
    bool Fire(const AnimationClip& clip, const std::string& function);
    static bool StillCurrent(const Animator* animator, ObjectId id, uint32_t epoch);

    void ApplyTracks(const AnimatorController& controller, float currentWeight);
    void Accumulate(const AnimationClip& clip, double time, float weight);
    ClipBinding& Binding(const AnimationClip& clip);
    int TargetFor(Transform& transform);

    static double ClipLength(const AnimatorState& state);
    static double SampleTime(const AnimatorState& state, double time);

    std::string _controllerPath;
    std::shared_ptr<const AnimatorController> _controller;
    std::vector<ParameterValue> _values;
    std::vector<std::vector<int>> _transitionsFrom; // per state: indices of its own transitions
    std::vector<int> _anyStateTransitions;
    std::vector<int> _transitionTargets;            // per transition: the index of its destination

    Playback _current;
    Playback _fading;
    float _blendElapsed = 0.0f;
    float _blendDuration = 0.0f;
    bool _startPending = true; // the current state has not started yet (its start events are due)
    uint32_t _epoch = 0;       // moves on at every reset, so an evaluation notices a reset made by an event
    bool _registered = false;

    std::vector<Target> _targets;
    std::vector<ClipBinding> _bindings;
    mutable std::vector<std::string> _warned;
};

} // namespace Engine
