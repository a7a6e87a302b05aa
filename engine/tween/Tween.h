#pragma once

#include "engine/tween/Easing.h"
#include "engine/tween/detail/TweenState.h"

#include <functional>
#include <memory>
#include <string>

namespace Engine {

class Object;

/// A handle to a running tween, made by the `Tweens` factories. Settings chain fluently and should be made
/// before the tween's first update (the frame after its creation). Copies share one tween; a default-made
/// handle, or one whose tween was killed, ignores every call and reads as inactive.
///
///     Tweens::Scale(transform, 1.2f, 0.2f).SetEase(Ease::OutBack).OnComplete([this] { OpenLid(); });
class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<TweenState> state) : _state(std::move(state)) {}

    Tween& SetEase(Ease ease);
    /// A custom curve (for example an animation curve): progress in [0, 1] to eased progress.
    Tween& SetEase(EaseFunction ease);
    /// `loops` cycles (-1 for ever; 0 counts as 1).
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& SetDelay(float seconds);
    /// True: advance by real time, ignoring the time scale.
    Tween& SetUpdate(bool independentOfTimeScale);
    /// The end value is an offset from the start value read at the first update.
    Tween& SetRelative(bool relative = true);
    /// False: the tween survives its completion, to be rewound and played again.
    Tween& SetAutoKill(bool autoKill = true);
    /// The object whose removal kills the tween silently; transform tweens target their transform already.
    Tween& SetTarget(const Object* target);
    Tween& SetId(std::string id);

    Tween& OnStart(std::function<void()> callback);
    Tween& OnUpdate(std::function<void()> callback);
    /// Once, after the final value of the last cycle was written; never for endless loops.
    Tween& OnComplete(std::function<void()> callback);
    Tween& OnKill(std::function<void()> callback);

    void Kill(bool complete = false);
    /// Back to the start values, paused.
    void Rewind();
    /// Runs on from the current position; nothing once complete (use Restart).
    void Play();
    void Pause();
    void TogglePause();
    /// Rewind, then play (the delay runs again).
    void Restart();
    /// Straight to the end of the last cycle, with the completion callback.
    void Complete();

    bool IsActive() const { return _state && _state->IsActive(); }
    bool IsPlaying() const { return _state && _state->IsPlaying(); }
    bool IsComplete() const { return _state && _state->IsComplete(); }
    /// Seconds played after the delay, of all cycles or of the current one.
    float Elapsed(bool includeLoops = true) const;
    /// Seconds of all cycles (infinite for endless loops) or of one, without the delay.
    float Duration(bool includeLoops = true) const;
    int CompletedLoops() const { return _state ? _state->CompletedLoops() : 0; }
    float Delay() const { return _state ? _state->delay : 0.0f; }
    const std::string& Id() const;

    explicit operator bool() const { return IsActive(); }
    bool operator==(const Tween& other) const { return _state == other._state; }

    const std::shared_ptr<TweenState>& State() const { return _state; }

protected:
    /// The state when it can still take settings.
    TweenState* Live() const { return _state && _state->IsActive() ? _state.get() : nullptr; }

private:
    std::shared_ptr<TweenState> _state;
};

} // namespace Engine
