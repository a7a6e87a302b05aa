#pragma once

#include "engine/tween/detail/SequenceState.h"
#include "engine/tween/Tween.h"

#include <functional>

namespace Engine {

/// A handle to a sequence: tweens, intervals and callbacks on one timeline, played, looped and eased as one
/// tween (linear unless set). Build it completely before its first update; parts are owned by the sequence
/// from then on and their own handles should no longer be controlled.
///
///     Sequence s = Tweens::CreateSequence();
///     s.Append(Tweens::MoveY(t, 3.0f, 2.0f)).AppendInterval(1.0f).AppendCallback([this] { Tremble(); });
class Sequence : public Tween {
public:
    Sequence() = default;
    explicit Sequence(std::shared_ptr<SequenceState> state) : Tween(state), _sequence(std::move(state)) {}

    /// At the end of the timeline so far.
    Sequence& Append(const Tween& tween);
    /// At the same time as the part added last.
    Sequence& Join(const Tween& tween);
    /// At `time` seconds from the start of the timeline.
    Sequence& Insert(float time, const Tween& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float time, std::function<void()> callback);

private:
    std::shared_ptr<SequenceState> _sequence;
};

} // namespace Engine
