#include "engine/tween/detail/TweenState.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace Engine {
namespace {

// Frame deltas arrive as floats and are summed in double; 0.02 s frames, for example, sum to a hair under
// one second after 50 frames. The tolerance keeps such a tween from finishing one frame late.
double Tolerance(double span) { return 1e-6 * std::max(1.0, span); }

} // namespace

void TweenState::SetTarget(const Object* object)
{
    _target = object ? object->Id() : ObjectId{};
    _hasTarget = object != nullptr;
}

bool TweenState::TargetsAlive() const { return (!_hasTarget || ObjectTable::IsAlive(_target)) && ContentAlive(); }

double TweenState::Duration(bool includeLoops) const
{
    const double cycle = CycleDuration();
    if (!includeLoops)
        return cycle;
    if (loops < 0)
        return std::numeric_limits<double>::infinity();
    return cycle * std::max(loops, 1);
}

double TweenState::TotalTime() const { return delay + Duration(true); }

double TweenState::Elapsed(bool includeLoops) const
{
    const double total = Duration(true);
    const double active = std::clamp(_time - delay, 0.0, total);
    if (includeLoops)
        return active;
    const double cycle = CycleDuration();
    if (_complete || cycle <= 0.0)
        return cycle;
    return active - std::floor(active / cycle) * cycle;
}

int TweenState::CompletedLoops() const
{
    const double cycle = CycleDuration();
    if (_complete)
        return std::max(loops, 1);
    if (cycle <= 0.0)
        return 0;
    const double active = std::max(0.0, _time - delay);
    return static_cast<int>(std::min(std::floor(active / cycle), static_cast<double>(INT_MAX)));
}

bool TweenState::GotoTime(double time)
{
    if (_killed)
        return false;
    _time = std::max(0.0, time);
    if (!_started) {
        // During the delay nothing happens, not even reading the start value.
        if (_time < delay - Tolerance(delay))
            return true;
        _started = true;
        if (!Startup()) {
            KillSilently();
            return false;
        }
        if (onStart) {
            onStart();
            if (_killed)
                return false;
        }
    }

    const double cycleLength = CycleDuration();
    const double active = std::max(0.0, _time - delay);
    bool complete = false;
    int cycle = 0;
    double position = 0.0;
    if (loops >= 0 && active >= Duration(true) - Tolerance(Duration(true))) {
        complete = true;
        cycle = std::max(loops, 1) - 1;
        position = cycleLength;
    } else if (cycleLength > 0.0) {
        const double whole = std::floor(active / cycleLength);
        cycle = static_cast<int>(std::min(whole, static_cast<double>(INT_MAX)));
        position = active - whole * cycleLength;
    } else {
        // Endless loops of nothing: sit at the end.
        position = 0.0;
    }

    Render(cycle, position);
    if (_killed)
        return false;
    if (onUpdate) {
        onUpdate();
        if (_killed)
            return false;
    }
    if (!complete) {
        _complete = false;
        return true;
    }
    if (_complete)
        return true;
    _complete = true;
    if (onComplete) {
        onComplete();
        if (_killed)
            return false;
    }
    // A sequence keeps its parts to play them again; only top-level tweens die on completion.
    if (autoKill && !nested && _complete)
        Kill();
    return !_killed;
}

void TweenState::Play()
{
    if (!_killed && !_complete)
        _playing = true;
}

void TweenState::Rewind()
{
    if (_killed)
        return;
    if (!TargetsAlive()) {
        KillSilently();
        return;
    }
    _playing = false;
    _complete = false;
    _time = 0.0;
    if (_started)
        RenderStart();
    OnRewound();
}

void TweenState::Restart()
{
    Rewind();
    Play();
}

void TweenState::Complete()
{
    if (_killed || _complete || loops < 0)
        return;
    if (!TargetsAlive()) {
        KillSilently();
        return;
    }
    GotoTime(TotalTime());
}

void TweenState::Kill(bool complete)
{
    if (_killed)
        return;
    if (complete)
        Complete();
    if (_killed)
        return;
    _killed = true;
    _playing = false;
    OnKilled();
    if (onKill) {
        // Move it out first: the callback may drop the last handle to this state.
        auto callback = std::move(onKill);
        callback();
    }
}

void TweenState::KillSilently()
{
    if (_killed)
        return;
    _killed = true;
    _playing = false;
    OnKilled();
}

} // namespace Engine
