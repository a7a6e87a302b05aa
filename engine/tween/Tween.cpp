/*
 * Forwards the calls on a tween handle to the state it shares with its copies. Settings go through
 * Live(), so they are written only while that state is active, and return the handle either way so
 * that a chain never breaks. Playback calls need only a state, active or not, and leave it to
 * decide what to do.
 */
#include "engine/tween/Tween.h"

#include "engine/base/Log.h"


namespace Engine {

Tween& Tween::SetEase(Ease ease)
{
    if (TweenState* s = Live()) {
        s->ease = ease;
        // Dropping the custom curve lets the last call win: after a function and then
        // Ease::Linear, only Linear is left. The other overload leaves the named ease as it was.
        s->customEase = nullptr;
    }
    return *this;
}

Tween& Tween::SetEase(EaseFunction ease)
{
    if (TweenState* s = Live())
        s->customEase = std::move(ease);
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type)
{
    if (TweenState* s = Live()) {
        if (s->nested) {
            Log::Error("Tween SetLoops: the loops of a tween inside a sequence are fixed when it is added");
            // Returns before either value is stored, so a refused call leaves the loop type
            // unchanged too.
            return *this;
        }
        // Any negative count is stored as -1 and zero as one cycle: -5 becomes -1, 0 becomes 1, 3
        // stays 3.
        s->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
        s->loopType = type;
    }
    return *this;
}

Tween& Tween::SetDelay(float seconds)
{
    if (TweenState* s = Live()) {
        if (s->nested) {
            Log::Error("Tween SetDelay: the delay of a tween inside a sequence is fixed when it is added");
            return *this;
        }
        // Negative delays become 0, and so does NaN, because its comparison is false.
        s->delay = seconds > 0.0f ? seconds : 0.0f;
    }
    return *this;
}

Tween& Tween::SetUpdate(bool independentOfTimeScale)
{
    if (TweenState* s = Live())
        s->independentUpdate = independentOfTimeScale;
    return *this;
}

Tween& Tween::SetRelative(bool relative)
{
    if (TweenState* s = Live()) {
        if (s->IsStarted())
            Log::Warning("Tween SetRelative: the tween has started, its end value is already fixed");
        else
            s->relative = relative;
    }
    return *this;
}

Tween& Tween::SetAutoKill(bool autoKill)
{
    if (TweenState* s = Live())
        s->autoKill = autoKill;
    return *this;
}

Tween& Tween::SetTarget(const Object* target)
{
    if (TweenState* s = Live())
        s->SetTarget(target);
    return *this;
}

Tween& Tween::SetId(std::string id)
{
    if (TweenState* s = Live())
        s->id = std::move(id);
    return *this;
}

Tween& Tween::OnStart(std::function<void()> callback)
{
    if (TweenState* s = Live())
        s->onStart = std::move(callback);
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> callback)
{
    if (TweenState* s = Live())
        s->onUpdate = std::move(callback);
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback)
{
    if (TweenState* s = Live())
        s->onComplete = std::move(callback);
    return *this;
}

Tween& Tween::OnKill(std::function<void()> callback)
{
    if (TweenState* s = Live())
        s->onKill = std::move(callback);
    return *this;
}

void Tween::Kill(bool complete)
{
    // Hold the state: a kill callback may drop the handle that called.
    if (std::shared_ptr<TweenState> s = _state)
        s->Kill(complete);
}

void Tween::Rewind()
{
    if (std::shared_ptr<TweenState> s = _state)
        s->Rewind();
}

void Tween::Play()
{
    if (_state)
        _state->Play();
}

void Tween::Pause()
{
    if (_state)
        _state->Pause();
}

void Tween::TogglePause()
{
    if (!_state)
        return;
    if (_state->IsPlaying())
        _state->Pause();
    else
        _state->Play();
}

void Tween::Restart()
{
    if (std::shared_ptr<TweenState> s = _state)
        s->Restart();
}

void Tween::Complete()
{
    // The local copy keeps the state alive while the completion callback runs, even if that
    // callback resets this handle.
    if (std::shared_ptr<TweenState> s = _state)
        s->Complete();
}

float Tween::Elapsed(bool includeLoops) const
{
    return _state ? static_cast<float>(_state->Elapsed(includeLoops)) : 0.0f;
}

float Tween::Duration(bool includeLoops) const
{
    return _state ? static_cast<float>(_state->Duration(includeLoops)) : 0.0f;
}

const std::string& Tween::Id() const
{
    // Static, because the method returns a reference and an empty handle has no state to refer to.
    // Otherwise the reference points into the state and is good only as long as that lives.
    static const std::string none;
    return _state ? _state->id : none;
}

} // namespace Engine
