/*
 * Forwards the building calls of a sequence handle to the shared SequenceState, which does the
 * checking, logging and timing. A default-constructed handle has no state, so its calls do
 * nothing. Returning the handle itself lets calls be chained even when the state refuses a part.
 */
#include "engine/tween/Sequence.h"

namespace Engine {

Sequence& Sequence::Append(const Tween& tween)
{
    if (_sequence)
        _sequence->Append(tween.State());
    return *this;
}

Sequence& Sequence::Join(const Tween& tween)
{
    if (_sequence)
        _sequence->Join(tween.State());
    return *this;
}

Sequence& Sequence::Insert(float time, const Tween& tween)
{
    if (_sequence)
        _sequence->Insert(time, tween.State());
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds)
{
    if (_sequence)
        _sequence->AppendInterval(seconds);
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback)
{
    if (_sequence)
        _sequence->AppendCallback(std::move(callback));
    return *this;
}

Sequence& Sequence::InsertCallback(float time, std::function<void()> callback)
{
    if (_sequence)
        _sequence->InsertCallback(time, std::move(callback));
    return *this;
}

} // namespace Engine
