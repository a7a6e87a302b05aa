/*
 * Plays tweens and callbacks along one shared timeline. Parts can be added only before the
 * sequence starts, each stored with its start time and, for tweens, a span. Render then turns a
 * cycle and a position into an eased timeline position, and MoveTo brings the parts there. The
 * cycle and position last reached are kept between updates, since they decide which cycles still
 * have to be played out and which callbacks have been passed.
 */
#include "engine/tween/detail/SequenceState.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <string>

namespace Engine {
namespace {
constexpr double BEFORE_START = -1.0;
}

SequenceState::SequenceState() { ease = Ease::Linear; }

bool SequenceState::CanChange(const char* operation) const
{
    if (!IsActive()) {
        Log::Error(std::string("Sequence ") + operation + ": the sequence was killed");
        return false;
    }
    if (IsStarted() || Clock() > 0.0) {
        Log::Error(std::string("Sequence ") + operation + ": a sequence cannot change once it has started");
        return false;
    }
    return true;
}

void SequenceState::AddTween(double start, const std::shared_ptr<TweenState>& tween, const char* operation)
{
    if (!CanChange(operation))
        return;
    if (!tween || !tween->IsActive()) {
        Log::Error(std::string("Sequence ") + operation + ": the tween is empty or was killed");
        return;
    }
    if (tween.get() == this || tween->nested) {
        Log::Error(std::string("Sequence ") + operation + ": the tween already belongs to a sequence");
        return;
    }
    if (tween->IsStarted() || tween->Clock() > 0.0) {
        Log::Error(std::string("Sequence ") + operation + ": a tween that has started cannot join a sequence");
        return;
    }
    // Has to come before TotalTime is read below, so that the span stored is that of a single
    // play.
    if (tween->loops < 0) {
        Log::Error(std::string("Sequence ") + operation + ": endless loops inside a sequence play once");
        tween->loops = 1;
    }
    if (start < 0.0) {
        Log::Error(std::string("Sequence ") + operation + ": negative time, placed at 0");
        start = 0.0;
    }
    tween->nested = true;
    Part part;
    part.tween = tween;
    part.start = start;
    part.span = tween->TotalTime();
    _lastStart = start;
    // A part lengthens the timeline only if it ends later: in a 3 second sequence, a 1 second
    // tween inserted at 0.5 leaves 3, while an appended one makes it 4.
    _duration = std::max(_duration, start + part.span);
    _parts.push_back(std::move(part));
}

void SequenceState::AddCallback(double start, std::function<void()> callback)
{
    if (!CanChange("callback"))
        return;
    if (start < 0.0) {
        Log::Error("Sequence callback: negative time, placed at 0");
        start = 0.0;
    }
    Part part;
    // MoveTo tells callbacks from tweens by whether this function is set, so an empty one is
    // replaced by a no-op; otherwise the part's null tween would be dereferenced.
    part.callback = callback ? std::move(callback) : [] {};
    part.start = start;
    _lastStart = start;
    _duration = std::max(_duration, start);
    _parts.push_back(std::move(part));
}

void SequenceState::Append(const std::shared_ptr<TweenState>& tween) { AddTween(_duration, tween, "Append"); }

void SequenceState::Join(const std::shared_ptr<TweenState>& tween) { AddTween(_lastStart, tween, "Join"); }

void SequenceState::Insert(double time, const std::shared_ptr<TweenState>& tween) { AddTween(time, tween, "Insert"); }

void SequenceState::AppendInterval(double interval)
{
    if (!CanChange("AppendInterval"))
        return;
    // A Join after an interval therefore starts where the interval begins, not where it ends.
    _lastStart = _duration;
    _duration += std::max(interval, 0.0);
}

void SequenceState::AppendCallback(std::function<void()> callback) { AddCallback(_duration, std::move(callback)); }

void SequenceState::InsertCallback(double time, std::function<void()> callback)
{
    AddCallback(time, std::move(callback));
}

double SequenceState::TimelinePosition(int cycle, double position) const
{
    // Odd yoyo cycles are mirrored before easing: with a duration of 4, position 1 in cycle 1
    // gives u = 0.75, which is 3 on a linear timeline.
    double u = _duration > 0.0 ? position / _duration : 1.0;
    if (loopType == LoopType::Yoyo && (cycle % 2) == 1)
        u = 1.0 - u;
    return static_cast<double>(EaseAt(static_cast<float>(u))) * _duration;
}

void SequenceState::Render(int cycle, double position)
{
    // Going back to an earlier cycle is not played in reverse: the parts are rewound and the
    // cycles replayed from 0, so callbacks on the way fire again.
    if (cycle < _cycle) {
        RewindParts();
        _cycle = 0;
        _position = BEFORE_START;
    }
    // Cycles passed within one update are played to their end, so every part completes and every callback fires.
    while (_cycle < cycle) {
        MoveTo(TimelinePosition(_cycle, _duration));
        if (!IsActive())
            return;
        ++_cycle;
        // Incremental loops of a whole sequence play like restarts.
        if (loopType != LoopType::Yoyo) {
            // A yoyo skips this because its next cycle sets out from where this one ended.
            RewindParts();
            _position = BEFORE_START;
        }
    }
    MoveTo(TimelinePosition(cycle, position));
}

void SequenceState::MoveTo(double position)
{
    const double from = _position;
    _position = position;
    if (position >= from) {
        for (size_t i = 0; i < _parts.size(); ++i) {
            Part& part = _parts[i];
            if (part.callback) {
                // The old position is excluded and the new one included, so moving from 0 to 2 and
                // then to 3 fires a callback at 2 once, in the first move.
                if (from < part.start && part.start <= position) {
                    part.callback();
                    if (!IsActive())
                        return;
                }
                continue;
            }
            TweenState& tween = *part.tween;
            if (!tween.IsActive() || position < part.start)
                continue;
            if (!tween.TargetsAlive()) {
                tween.KillSilently();
                continue;
            }
            // Capped at the span, so a part that is jumped over still completes: start 1, span 2
            // and position 5 give 2.
            const double local = std::min(position - part.start, part.span);
            // A part that sits still is not written again, so it does not fight later writers.
            if (tween.IsStarted() && tween.Clock() == local)
                continue;
            tween.GotoTime(local);
            if (!IsActive())
                return;
        }
        return;
    }
    for (size_t i = _parts.size(); i-- > 0;) {
        Part& part = _parts[i];
        if (part.callback) {
            // Mirrors the forward test: going from 3 to 2 fires a callback at 2, but turning round
            // at 2 after reaching it going forward does not fire it again.
            if (position <= part.start && part.start < from) {
                part.callback();
                if (!IsActive())
                    return;
            }
            continue;
        }
        TweenState& tween = *part.tween;
        // A part that was never reached has read no start value to go back to.
        if (!tween.IsActive() || !tween.IsStarted())
            continue;
        if (!tween.TargetsAlive()) {
            tween.KillSilently();
            continue;
        }
        // The lower bound returns a part to its own beginning once the timeline is before it:
        // start 3 and position 1 give 0, not -2.
        const double local = std::clamp(position - part.start, 0.0, part.span);
        if (tween.Clock() == local)
            continue;
        tween.GotoTime(local);
        if (!IsActive())
            return;
    }
}

void SequenceState::RewindParts()
{
    // In reverse, so the earliest part's start value is the one left written.
    for (size_t i = _parts.size(); i-- > 0;)
        if (_parts[i].tween && _parts[i].tween->IsActive())
            _parts[i].tween->Rewind();
}

void SequenceState::RenderStart() { RewindParts(); }

// Resets only the bookkeeping, so the next forward move counts callbacks at 0 as passed again.
void SequenceState::OnRewound()
{
    _cycle = 0;
    _position = BEFORE_START;
}

void SequenceState::OnKilled()
{
    // The parts are killed but stay in the list, so a MoveTo loop still walking it when a callback
    // kills the sequence keeps valid references.
    for (Part& part : _parts)
        if (part.tween)
            part.tween->KillSilently();
}

} // namespace Engine
