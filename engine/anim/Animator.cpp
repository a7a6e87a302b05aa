/*
 * Plays an AnimatorController on a game object: picks states by parameters, advances their clips,
 * calls the methods named by clip events and writes the blended channels to the transforms.
 * SetController validates the controller, indexes its transitions and resets playback; after that
 * AnimationSystem calls Evaluate once per frame while the component is enabled. Two Playback
 * records hold the position, one for the current state and one for the state fading out. Event
 * calls and activation can run arbitrary code, so each reset or Play raises _epoch, and the steps
 * compare it after such calls to learn whether they must stop.
 */
#include "engine/anim/Animator.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/assets/TypeDescription.h"
#include "engine/scene/GameObject.h"
#include "engine/base/Log.h"
#include "engine/base/Math.h"
#include "engine/scene/Transform.h"

#include <algorithm>
#include <cmath>

namespace Engine {

QV_REGISTER_COMPONENT(Animator)

namespace {

// A tiny looping clip at a huge speed could pass thousands of loops in one frame; past this many the
// earlier loops' events are skipped rather than stalling the frame.
constexpr double MAX_LOOPS_PER_EVALUATION = 1000.0;

// The name queries return references, so their empty answer needs an object that outlives the
// call.
const std::string NO_NAME;

} // namespace

void Animator::Describe(TypeDescription<Animator>& d)
{
    // The controller goes through its setter, so giving a path also loads and binds the
    // controller; speed is written directly.
    d.Property("controller", &Animator::SetControllerPath).Field("speed", &Animator::speed).Method("Rebind", &Animator::Rebind);
}

// ---- controller and parameters ----

void Animator::SetControllerPath(const std::string& path)
{
    _controllerPath = path;
    SetController(path.empty() ? nullptr : AnimatorController::Load(path));
}

// A refused controller counts as none: the old one is released and the animator stands idle.
// Validation matters because later steps use the results of FindState and FindParameter as indices
// without testing for -1.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller)
{
    if (controller) {
        std::string error;
        if (!controller->Validate(error)) {
            Log::Error("Animator on \"" + Name() + "\" refuses its controller: " + error);
            controller = nullptr;
        }
    }
    _controller = std::move(controller);
    // Clip addresses may be reused by a later controller's clips, so bindings never outlive their controller.
    _bindings.clear();
    // Must run before ResetState, which writes one default into _values for each parameter and
    // relies on the size set here.
    BindController();
    ResetState();
}

// Resolves state names to indices once, so the per-frame search for a transition compares no state
// names. The lists hold transition indices in file order, which decides priority when several
// transitions could start.
void Animator::BindController()
{
    _transitionsFrom.clear();
    _anyStateTransitions.clear();
    _transitionTargets.clear();
    _values.clear();
    if (!_controller)
        return;
    const AnimatorController& c = *_controller;
    _values.resize(c.Parameters().size());
    _transitionsFrom.resize(c.States().size());
    for (size_t i = 0; i < c.Transitions().size(); ++i) {
        const AnimatorTransition& t = c.Transitions()[i];
        // Exactly one entry is pushed per transition, so _transitionTargets[i] is the destination
        // of transition i.
        _transitionTargets.push_back(c.FindState(t.to));
        if (t.IsFromAnyState())
            _anyStateTransitions.push_back(static_cast<int>(i));
        else
            _transitionsFrom[static_cast<size_t>(c.FindState(t.from))].push_back(static_cast<int>(i));
    }
}

// Puts playback and parameters back to their defaults but writes nothing to the transforms: they
// keep the last animated pose until the next evaluation.
void Animator::ResetState()
{
    // Makes an evaluation further up the call stack stop when an event receiver caused this reset.
    ++_epoch;
    _current = Playback{};
    _fading = Playback{};
    _blendElapsed = _blendDuration = 0.0f;
    _startPending = true;
    _bindings.clear();
    // Targets that are still set stay, along with the rest values taken when they were first
    // bound; taking them again now could record an animated pose as the rest pose. Erasing shifts
    // the indices that bindings hold, so the bindings have to be cleared as well.
    std::erase_if(_targets, [](const Target& t) { return !t.transform.IsSet(); });
    if (!_controller)
        return;
    const std::vector<AnimatorParameter>& parameters = _controller->Parameters();
    // Only Bool parameters can start as true; triggers begin unset, whatever defaultBool says.
    for (size_t i = 0; i < parameters.size(); ++i)
        _values[i] = ParameterValue{parameters[i].type == AnimatorParameterType::Bool && parameters[i].defaultBool,
                                    parameters[i].defaultFloat};
    _current.state = _controller->DefaultStateIndex();
}

// Logs once per key for this animator, which keeps a mistake repeated each frame from flooding the
// log. A reset or a new controller does not clear the keys.
void Animator::Warn(const std::string& key, const std::string& message) const
{
    if (std::find(_warned.begin(), _warned.end(), key) != _warned.end())
        return;
    _warned.push_back(key);
    Log::Warning(message);
}

// Returns the parameter's index, or -1 after a warning when there is no controller, no such name
// or a different type. Setters then do nothing, and getters answer false or 0.
int Animator::FindParameterChecked(std::string_view parameter, AnimatorParameterType type, const char* operation) const
{
    const std::string who = "Animator on \"" + Name() + "\": " + operation + "(\"" + std::string(parameter) + "\")";
    if (!_controller) {
        Warn("no controller", who + " without a controller");
        return -1;
    }
    const int index = _controller->FindParameter(parameter);
    if (index < 0) {
        Warn("missing " + std::string(parameter), who + ": the controller has no such parameter");
        return -1;
    }
    if (_controller->Parameters()[static_cast<size_t>(index)].type != type) {
        Warn("kind " + std::string(parameter), who + ": the parameter is of another kind");
        return -1;
    }
    return index;
}

// The trigger stays set across frames until a transition that tests it starts, ResetTrigger is
// called or the animator is reset.
void Animator::SetTrigger(std::string_view parameter)
{
    const int i = FindParameterChecked(parameter, AnimatorParameterType::Trigger, "SetTrigger");
    if (i >= 0)
        _values[static_cast<size_t>(i)].boolValue = true;
}

void Animator::ResetTrigger(std::string_view parameter)
{
    const int i = FindParameterChecked(parameter, AnimatorParameterType::Trigger, "ResetTrigger");
    if (i >= 0)
        _values[static_cast<size_t>(i)].boolValue = false;
}

bool Animator::IsTriggerSet(std::string_view parameter) const
{
    const int i = FindParameterChecked(parameter, AnimatorParameterType::Trigger, "IsTriggerSet");
    return i >= 0 && _values[static_cast<size_t>(i)].boolValue;
}

void Animator::SetBool(std::string_view parameter, bool value)
{
    const int i = FindParameterChecked(parameter, AnimatorParameterType::Bool, "SetBool");
    if (i >= 0)
        _values[static_cast<size_t>(i)].boolValue = value;
}

bool Animator::GetBool(std::string_view parameter) const
{
    const int i = FindParameterChecked(parameter, AnimatorParameterType::Bool, "GetBool");
    return i >= 0 && _values[static_cast<size_t>(i)].boolValue;
}

void Animator::SetFloat(std::string_view parameter, float value)
{
    const int i = FindParameterChecked(parameter, AnimatorParameterType::Float, "SetFloat");
    if (i >= 0)
        _values[static_cast<size_t>(i)].floatValue = value;
}

float Animator::GetFloat(std::string_view parameter) const
{
    const int i = FindParameterChecked(parameter, AnimatorParameterType::Float, "GetFloat");
    return i >= 0 ? _values[static_cast<size_t>(i)].floatValue : 0.0f;
}

void Animator::Rebind() { ResetState(); }

void Animator::Play(std::string_view stateName, float normalisedTime)
{
    const int state = _controller ? _controller->FindState(stateName) : -1;
    if (state < 0) {
        Warn("play " + std::string(stateName),
             "Animator on \"" + Name() + "\": Play(\"" + std::string(stateName) + "\"): no such state");
        return;
    }
    // When an event receiver calls Play, this ends the running evaluation, so the new state first
    // advances on the next one.
    ++_epoch;
    const AnimatorState& s = _controller->States()[static_cast<size_t>(state)];
    double time = normalisedTime * ClipLength(s);
    // A looping clip may start beyond its first loop, so 1.5 is kept; for any other state it
    // becomes the end of the clip.
    if (!(s.clip && s.clip->looping))
        time = std::clamp(time, 0.0, ClipLength(s));
    _current = Playback{state, time, time};
    _fading = Playback{};
    _blendElapsed = _blendDuration = 0.0f;
    _startPending = true;
}

// ---- queries ----

bool Animator::IsInState(std::string_view stateName) const { return CurrentStateName() == stateName; }

const std::string& Animator::CurrentStateName() const
{
    if (!_controller || _current.state < 0)
        return NO_NAME;
    return _controller->States()[static_cast<size_t>(_current.state)].name;
}

// Has a name only while a cross-fade is running; otherwise the answer is empty.
const std::string& Animator::PreviousStateName() const
{
    if (!_controller || _fading.state < 0)
        return NO_NAME;
    return _controller->States()[static_cast<size_t>(_fading.state)].name;
}

// Keeps counting past 1 on looping clips: 0.9 s into a 0.6 s loop gives 1.5. A clip of length 0
// counts as finished and gives 1.
float Animator::NormalisedTime() const
{
    if (!_controller || _current.state < 0)
        return 0.0f;
    const double length = ClipLength(_controller->States()[static_cast<size_t>(_current.state)]);
    return length > 0.0 ? static_cast<float>(_current.time / length) : 1.0f;
}

// Seconds within the clip, wrapped for loops: 0.9 s of play in a 0.6 s loop gives 0.3.
float Animator::StateTime() const
{
    if (!_controller || _current.state < 0)
        return 0.0f;
    return static_cast<float>(SampleTime(_controller->States()[static_cast<size_t>(_current.state)], _current.time));
}

double Animator::ClipLength(const AnimatorState& state)
{
    // A state without a clip behaves like a silent one-second clip, so exit times still mean something.
    return state.clip ? static_cast<double>(state.clip->duration) : 1.0;
}

// Maps unwrapped play time to a time inside the clip. At exactly the length, a looping clip gives
// 0 while any other gives its end.
double Animator::SampleTime(const AnimatorState& state, double time)
{
    const double length = ClipLength(state);
    if (length <= 0.0)
        return 0.0;
    if (state.clip && state.clip->looping) {
        const double wrapped = std::fmod(time, length);
        // fmod keeps the sign of the time, so reverse play needs the shift: -0.1 in a 0.6 s loop
        // becomes 0.5.
        return wrapped < 0.0 ? wrapped + length : wrapped;
    }
    return std::clamp(time, 0.0, length);
}

// ---- lifecycle ----

void Animator::OnEnable()
{
    AnimationSystem::Instance().AddAnimator(*this);
    // Lets AnimationSystem skip an animator that was removed during its walk, and tells OnDestroy
    // whether a removal is still due.
    _registered = true;
}

// Because of the reset, an animator that is enabled again begins in the default state with default
// parameters.
void Animator::OnDisable()
{
    AnimationSystem::Instance().RemoveAnimator(*this);
    _registered = false;
    ResetState();
}

void Animator::OnDestroy()
{
    if (_registered)
        AnimationSystem::Instance().RemoveAnimator(*this);
    _registered = false;
}

// ---- evaluation ----
//
// One evaluation, in order:
//   1. a state that has not started yet (default state, after Play or a reset) starts: its events at the
//      start time fire;
//   2. unless a cross-fade is running, the first transition whose conditions (and exit time) hold starts:
//      any-state transitions first, then the current state's, in file order; it consumes its triggers and
//      its destination starts at time 0;
//   3. the fading-out clip, then the current one, advance by delta x speed x state speed, firing every
//      event they pass;
//   4. the cross-fade moves on; the channels of both clips are written, blended by weight.
// An event receiver may reset, deactivate or destroy the animator: the evaluation stops right there.

bool Animator::StillCurrent(const Animator* animator, ObjectId id, uint32_t epoch)
{
    // The id first: a receiver may have destroyed the component outright, and then nothing else may be read.
    return ObjectTable::IsAlive(id) && animator->_epoch == epoch && animator->IsActiveAndEnabled();
}

// Does nothing without a controller or a current state. The state indices are read again after
// each step, as StartTransitions may have changed them.
void Animator::Evaluate(float deltaTime)
{
    // The local reference keeps the clips alive while receivers run, whatever they do to this animator.
    const std::shared_ptr<const AnimatorController> controller = _controller;
    if (!controller || _current.state < 0)
        return;
    const std::vector<AnimatorState>& states = controller->States();

    // Each step answers false once a receiver has reset, deactivated or removed the animator.
    if (_startPending) {
        // Cleared before the events fire: a receiver that calls Play sets the flag again, and
        // clearing it afterwards would lose that state's start events.
        _startPending = false;
        if (!FireStartEvents(states[static_cast<size_t>(_current.state)], _current))
            return;
    }
    if (!IsInTransition() && !StartTransitions(*controller))
        return;
    // A negative speed gives a negative delta, which plays the clips backwards and fires their
    // events in reverse.
    const double delta = static_cast<double>(deltaTime) * speed;
    if (_fading.state >= 0) {
        const AnimatorState& fading = states[static_cast<size_t>(_fading.state)];
        if (!Advance(fading, _fading, delta * fading.speed))
            return;
    }
    const AnimatorState& current = states[static_cast<size_t>(_current.state)];
    if (!Advance(current, _current, delta * current.speed))
        return;

    float weight = 1.0f;
    if (_fading.state >= 0) {
        // The absolute value lets a fade finish during reverse play too; state speeds do not
        // affect it. With a fade of 0.2 s and a frame of 0.05 s at speed 1, the current clip's
        // weight after one frame is 0.25.
        _blendElapsed += deltaTime * std::fabs(speed);
        if (_blendElapsed >= _blendDuration)
            _fading = Playback{};
        else
            weight = _blendElapsed / _blendDuration;
    }
    ApplyTracks(*controller, weight);
}

// Returns true when no transition starts as well as after a normal start; false means only that a
// receiver ended this evaluation.
bool Animator::StartTransitions(const AnimatorController& controller)
{
    const std::vector<AnimatorTransition>& transitions = controller.Transitions();
    int chosen = -1;
    for (int index : _anyStateTransitions) {
        const AnimatorTransition& t = transitions[static_cast<size_t>(index)];
        // Without this test an any-state transition whose condition stays true would restart its
        // own state again and again.
        if (!t.canTransitionToSelf && _transitionTargets[static_cast<size_t>(index)] == _current.state)
            continue;
        if (ConditionsHold(controller, t) && (!t.hasExitTime || ExitTimeReached(t))) {
            chosen = index;
            break;
        }
    }
    // The current state's own transitions are looked at only if no any-state transition was
    // chosen.
    if (chosen < 0)
        for (int index : _transitionsFrom[static_cast<size_t>(_current.state)]) {
            const AnimatorTransition& t = transitions[static_cast<size_t>(index)];
            if (ConditionsHold(controller, t) && (!t.hasExitTime || ExitTimeReached(t))) {
                chosen = index;
                break;
            }
        }
    if (chosen < 0)
        return true;

    const AnimatorTransition& t = transitions[static_cast<size_t>(chosen)];
    // Triggers are used up before the start events run, so a receiver can set the same one again
    // for a later transition. Only triggers named by the chosen transition are cleared.
    for (const AnimatorCondition& condition : t.conditions) {
        const int p = controller.FindParameter(condition.parameter);
        if (controller.Parameters()[static_cast<size_t>(p)].type == AnimatorParameterType::Trigger)
            _values[static_cast<size_t>(p)].boolValue = false;
    }
    // The new state starts at 0 and is then advanced by this frame's full delta when Evaluate goes
    // on.
    EnterState(_transitionTargets[static_cast<size_t>(chosen)], 0.0, t.duration);
    return FireStartEvents(controller.States()[static_cast<size_t>(_current.state)], _current);
}

// All conditions must hold, and a transition without conditions always passes.
bool Animator::ConditionsHold(const AnimatorController& controller, const AnimatorTransition& transition) const
{
    for (const AnimatorCondition& condition : transition.conditions) {
        const int p = controller.FindParameter(condition.parameter);
        const ParameterValue& value = _values[static_cast<size_t>(p)];
        switch (condition.mode) {
        case AnimatorConditionMode::If:
            if (!value.boolValue)
                return false;
            break;
        case AnimatorConditionMode::IfNot:
            if (value.boolValue)
                return false;
            break;
        case AnimatorConditionMode::Greater:
            // Written as a negated comparison so that a NaN value fails the condition, here and in
            // Less.
            if (!(value.floatValue > condition.threshold))
                return false;
            break;
        case AnimatorConditionMode::Less:
            if (!(value.floatValue < condition.threshold))
                return false;
            break;
        }
    }
    return true;
}

// Times are measured in clip lengths since the state's time 0. A clip of length 0 is at its end at
// once, so any exit time is reached.
bool Animator::ExitTimeReached(const AnimatorTransition& transition) const
{
    const AnimatorState& state = _controller->States()[static_cast<size_t>(_current.state)];
    const double length = ClipLength(state);
    if (length <= 0.0)
        return true;
    const double now = _current.time / length;
    const double exit = transition.exitTime;
    const bool looping = state.clip && state.clip->looping;
    // A clip that does not loop stops at its end, so exit times past 1 count as 1.
    if (!looping)
        return now >= std::min(exit, 1.0);
    // Values from 1 up count whole loops: 2.5 opens halfway through the third loop and then stays
    // open during forward play.
    if (exit >= 1.0)
        return now >= exit;
    // Looping, exit time inside the loop: open from that point of every loop until the loop ends, and also
    // when the last advance jumped over it.
    const double fraction = now - std::floor(now);
    const double before = _current.lastTime / length;
    // The second test catches a jump across the loop's end. With exit 0.9, going from 0.8 to 1.1
    // leaves a fraction of only 0.1, but floor(0.2) = 0 is greater than floor(-0.1) = -1, so the
    // exit counts as reached.
    return fraction >= exit || std::floor(now - exit) > std::floor(before - exit);
}

// Unlike Play, this leaves _epoch alone, since the evaluation that called it has to continue.
void Animator::EnterState(int state, double time, float blendDuration)
{
    if (blendDuration > 0.0f)
        _fading = _current;
    else
        _fading = Playback{};
    // lastTime equals time, so the exit test sees no jump before the first advance.
    _current = Playback{state, time, time};
    _blendElapsed = 0.0f;
    _blendDuration = blendDuration;
}

// Advance leaves out events at the exact time it starts from, so events placed on a state's start
// time have to be fired here.
bool Animator::FireStartEvents(const AnimatorState& state, const Playback& playback)
{
    if (!state.clip)
        return true;
    const double start = SampleTime(state, playback.time);
    const ObjectId self = Id();
    const uint32_t epoch = _epoch;
    // Holds the clip while its event list is walked, as a receiver may replace the controller.
    const std::shared_ptr<const AnimationClip> clip = state.clip;
    for (const AnimationEvent& event : clip->Events()) {
        // Exact equality is intended: on entry at 0 an event at 0 fires now, and one at 0.15 is
        // left to Advance.
        if (static_cast<double>(event.time) != start)
            continue;
        if (!Fire(*clip, event.function) || !StillCurrent(this, self, epoch))
            return false;
    }
    return true;
}

// Moves the playback and fires the events it passes; false means that a receiver ended the
// evaluation. Time is not wrapped for loops, which lets exit times count loops.
bool Animator::Advance(const AnimatorState& state, Playback& playback, double delta)
{
    const double length = ClipLength(state);
    // A looping clip of length 0 is treated as not looping, so the divisions by length below never
    // meet zero.
    const bool looping = state.clip && state.clip->looping && length > 0.0;
    const double from = playback.time;
    double to = from + delta;
    if (!looping)
        to = std::clamp(to, 0.0, std::max(length, 0.0));
    // Both times are stored before any event fires, so a receiver that asks for the state's time
    // sees where this frame ends.
    playback.lastTime = from;
    playback.time = to;
    if (!state.clip || state.clip->Events().empty() || to == from)
        return true;

    // Receivers may do anything; the clip stays alive through the controller held by Evaluate.
    const AnimationClip& clip = *state.clip;
    const std::vector<AnimationEvent>& events = clip.Events();
    const ObjectId self = Id();
    const uint32_t epoch = _epoch;
    auto fire = [&](const AnimationEvent& event) { return Fire(clip, event.function) && StillCurrent(this, self, epoch); };

    if (!looping) {
        // The span excludes its start and includes its end, so an event on a frame boundary fires
        // once: going 0.1, 0.15, 0.2, an event at 0.15 belongs to the first step alone.
        if (to > from) {
            for (const AnimationEvent& event : events)
                if (event.time > from && event.time <= to && !fire(event))
                    return false;
        } else {
            // Backwards, later events are met first, hence the reverse walk. The end reached is
            // again included and the start left out.
            for (auto it = events.rbegin(); it != events.rend(); ++it)
                if (it->time >= to && it->time < from && !fire(*it))
                    return false;
        }
        return true;
    }

    // Looping: event e recurs at e + k x length; every occurrence inside the advanced span fires.
    if (to > from) {
        // first and last are the loops the span touches. With length 0.6, going from 0.5 to 1.3
        // covers loops 0 to 2; an event at 0.15 recurs at 0.15, 0.75 and 1.35, and only 0.75 lies
        // inside.
        double first = std::floor(from / length);
        const double last = std::floor(to / length);
        if (last - first > MAX_LOOPS_PER_EVALUATION) {
            Warn("loops " + clip.name, "Animator on \"" + Name() + "\": clip \"" + clip.name +
                                           "\" passed more loops in one frame than are played out; early loops skipped");
            // Keeps the loops nearest the end of the span, so the events that fire are the most
            // recent ones.
            first = last - MAX_LOOPS_PER_EVALUATION;
        }
        for (double k = first; k <= last; k += 1.0)
            for (const AnimationEvent& event : events) {
                const double at = k * length + event.time;
                if (at > from && at <= to && !fire(event))
                    return false;
            }
    } else {
        // In reverse the loop numbers fall: from 0.7 to 0.1 with length 0.6 runs loop 1, then loop
        // 0, and an event at 0.15 fires in loop 0.
        double first = std::floor(from / length);
        const double last = std::floor(to / length);
        if (first - last > MAX_LOOPS_PER_EVALUATION) {
            Warn("loops " + clip.name, "Animator on \"" + Name() + "\": clip \"" + clip.name +
                                           "\" passed more loops in one frame than are played out; early loops skipped");
            first = last + MAX_LOOPS_PER_EVALUATION;
        }
        for (double k = first; k >= last; k -= 1.0)
            for (auto it = events.rbegin(); it != events.rend(); ++it) {
                const double at = k * length + it->time;
                if (at >= to && at < from && !fire(*it))
                    return false;
            }
    }
    return true;
}

// Calls the method on every component that has it. False is returned only when this animator was
// destroyed; callers check for a reset or deactivation with StillCurrent, after the remaining
// receivers have been called.
bool Animator::Fire(const AnimationClip& clip, const std::string& function)
{
    // Receivers are gathered first: a call may add or remove components on this object.
    struct Receiver {
        Ref<Behaviour> behaviour;
        const MethodInfo* method;
    };
    std::vector<Receiver> receivers;
    for (const auto& component : GetGameObject().Components()) {
        auto* behaviour = dynamic_cast<Behaviour*>(component.get());
        if (!behaviour || !behaviour->IsAlive() || !behaviour->Type())
            continue;
        if (const MethodInfo* method = behaviour->Type()->FindMethod(function))
            receivers.push_back({behaviour, method});
    }
    if (receivers.empty()) {
        // A missing receiver is a warning and not a failure, so playback goes on.
        Warn("event " + function, "Animation event \"" + function + "\" of clip \"" + clip.name + "\" on \"" + Name() +
                                      "\" has no receiver: no component there has a method of that name");
        return true;
    }
    // Copied to a local because the member must not be read once a receiver has destroyed the
    // animator.
    const ObjectId self = Id();
    for (Receiver& receiver : receivers) {
        // An earlier receiver may have destroyed this one; the reference then yields null and the
        // call is skipped.
        if (Behaviour* target = receiver.behaviour.Get())
            receiver.method->call(*target);
        if (!ObjectTable::IsAlive(self))
            return false;
    }
    return true;
}

// ---- animated channels ----

int Animator::TargetFor(Transform& transform)
{
    // One target per transform, shared by all clips, so that two blended clips add into the same
    // sums.
    for (size_t i = 0; i < _targets.size(); ++i)
        if (_targets[i].transform.Get() == &transform)
            return static_cast<int>(i);
    Target target;
    target.transform = &transform;
    // The rest pose is taken when a clip first binds the transform, before this animator has
    // written to it. Later bindings find the existing target and keep these values.
    target.restPosition = transform.LocalPosition();
    target.restEuler = transform.LocalEulerAngles();
    target.restScale = transform.LocalScale();
    target.restActive = transform.GetGameObject().ActiveSelf();
    _targets.push_back(target);
    // An index stays valid when _targets grows, while a pointer would not.
    return static_cast<int>(_targets.size() - 1);
}

// Looks up the clip's paths on first use and remembers the result by clip address. The returned
// reference holds until the next binding is added, as that may move the vector.
Animator::ClipBinding& Animator::Binding(const AnimationClip& clip)
{
    for (ClipBinding& binding : _bindings)
        if (binding.clip == &clip)
            return binding;
    ClipBinding binding;
    binding.clip = &clip;
    for (const PropertyTrack& track : clip.Tracks()) {
        Transform* transform = track.path.empty() ? &GetTransform() : GetTransform().Find(track.path);
        if (!transform)
            Warn("path " + track.path, "Animator on \"" + Name() + "\": clip \"" + clip.name + "\" animates \"" +
                                           track.path + "\", which is not found below the object");
        // Missing paths are stored as -1 to keep targets[i] in step with track i. The path is not
        // searched again until the bindings are cleared.
        binding.targets.push_back(transform ? TargetFor(*transform) : -1);
    }
    _bindings.push_back(std::move(binding));
    return _bindings.back();
}

// Adds value times weight, and the weight itself, to each channel the clip drives. Two clips
// giving 10 and 30 at weights 0.25 and 0.75 leave a sum of 25 and a weight of 1.
void Animator::Accumulate(const AnimationClip& clip, double time, float weight)
{
    if (clip.Tracks().empty() || weight <= 0.0f)
        return;
    const ClipBinding& binding = Binding(clip);
    const float at = static_cast<float>(time);
    for (size_t i = 0; i < clip.Tracks().size(); ++i) {
        const int index = binding.targets[i];
        if (index < 0)
            continue;
        const PropertyTrack& track = clip.Tracks()[i];
        Target& target = _targets[static_cast<size_t>(index)];
        // The enum value is the index into sum and weight, so both arrays need a slot for every
        // AnimatedProperty.
        const int channel = static_cast<int>(track.property);
        const float value = track.property == AnimatedProperty::Active ? (track.curve.EvaluateStep(at) >= 0.5f ? 1.0f : 0.0f)
                                                                       : track.curve.Evaluate(at);
        target.sum[channel] += value * weight;
        target.weight[channel] += weight;
        target.touched = true;
    }
}

// Clears the sums, adds the current and the fading clip with weights that total 1, then writes
// transforms first and active flags last.
void Animator::ApplyTracks(const AnimatorController& controller, float currentWeight)
{
    for (Target& target : _targets) {
        std::fill(std::begin(target.sum), std::end(target.sum), 0.0f);
        std::fill(std::begin(target.weight), std::end(target.weight), 0.0f);
        target.touched = false;
    }
    const std::vector<AnimatorState>& states = controller.States();
    const AnimatorState& current = states[static_cast<size_t>(_current.state)];
    if (current.clip)
        Accumulate(*current.clip, SampleTime(current, _current.time), currentWeight);
    if (_fading.state >= 0) {
        const AnimatorState& fading = states[static_cast<size_t>(_fading.state)];
        if (fading.clip)
            Accumulate(*fading.clip, SampleTime(fading, _fading.time), 1.0f - currentWeight);
    }

    // A channel driven by only one of two blended clips blends toward its rest value.
    auto blended = [](const Target& t, int channel, float rest) {
        const float w = std::min(t.weight[channel], 1.0f);
        // With a rest value of 10 and only the fading clip driving the channel with 30 at weight
        // 0.75, the result is 10 x 0.25 + 22.5 = 25.
        return rest * (1.0f - w) + t.sum[channel];
    };
    bool anyActive = false;
    for (Target& target : _targets) {
        Transform* transform = target.transform.Get();
        if (!target.touched || !transform)
            continue;
        Vector3 position = transform->LocalPosition();
        bool positionDriven = false;
        // Rotation starts from the rest angles, while position and scale start from the current
        // values. So when one angle is driven, the other two return to rest, whereas undriven
        // position and scale axes keep what other code has set.
        Vector3 euler = target.restEuler;
        bool rotationDriven = false;
        Vector3 scale = transform->LocalScale();
        bool scaleDriven = false;
        for (int axis = 0; axis < 3; ++axis) {
            const int p = static_cast<int>(AnimatedProperty::LocalPositionX) + axis;
            const int r = static_cast<int>(AnimatedProperty::LocalEulerX) + axis;
            const int s = static_cast<int>(AnimatedProperty::LocalScaleX) + axis;
            if (target.weight[p] > 0.0f) {
                position[axis] = blended(target, p, target.restPosition[axis]);
                positionDriven = true;
            }
            if (target.weight[r] > 0.0f) {
                euler[axis] = blended(target, r, target.restEuler[axis]);
                rotationDriven = true;
            }
            if (target.weight[s] > 0.0f) {
                scale[axis] = blended(target, s, target.restScale[axis]);
                scaleDriven = true;
            }
        }
        // Unchanged values are not written, so transforms that did not move keep their world version.
        if (positionDriven && position != transform->LocalPosition())
            transform->SetLocalPosition(position);
        if (rotationDriven) {
            // The three angles make one rotation, so they are combined and compared as a
            // quaternion instead of axis by axis.
            const Quaternion rotation = Math::Euler(euler);
            if (rotation != transform->LocalRotation())
                transform->SetLocalRotation(rotation);
        }
        if (scaleDriven && scale != transform->LocalScale())
            transform->SetLocalScale(scale);
        anyActive = anyActive || target.weight[static_cast<int>(AnimatedProperty::Active)] > 0.0f;
    }
    if (!anyActive)
        return;

    // Activation runs enable and disable steps, which may do anything: written last, re-checked after each.
    const ObjectId self = Id();
    const uint32_t epoch = _epoch;
    const int a = static_cast<int>(AnimatedProperty::Active);
    for (size_t i = 0; i < _targets.size(); ++i) {
        const Target& target = _targets[i];
        Transform* transform = target.transform.Get();
        if (!target.touched || !transform || target.weight[a] <= 0.0f)
            continue;
        // The blended flag switches at one half. If the rest state is on and only the fading clip
        // holds the object off, the value equals the current clip's weight: 0.25 is still off, and
        // 0.5 turns it on.
        const bool active = blended(target, a, target.restActive ? 1.0f : 0.0f) >= 0.5f;
        GameObject& object = transform->GetGameObject();
        // SetActive is called only on a real change, so an unchanged flag does not cause the check
        // below.
        if (object.ActiveSelf() != active) {
            object.SetActive(active);
            // A reset inside SetActive can shorten _targets, and it changes _epoch too, so the
            // loop leaves before reading the list again. Deactivating the animator's own object
            // ends it here as well.
            if (!StillCurrent(this, self, epoch))
                return;
        }
    }
}

} // namespace Engine
