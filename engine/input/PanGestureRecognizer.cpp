/*
 * Turns one pointer's press, moves and release into drag states for listeners. PointerMove only
 * stores the position; Flush later turns the gathered movement into at most one Executing update
 * per call. Listeners run inside Notify and may cancel or destroy the recogniser, so code that
 * goes on after an event first checks what is left.
 */
#include "engine/input/PanGestureRecognizer.h"

#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/input/GestureSystem.h"

namespace Engine {

PanGestureRecognizer::PanGestureRecognizer(const Object* owner, float movementThreshold)
    : threshold(movementThreshold), _owner(owner ? owner->Id() : ObjectId{}), _hasOwner(owner != nullptr)
{
    GestureSystem::Instance().Add(this);
}

PanGestureRecognizer::~PanGestureRecognizer()
{
    *_alive = false;
    GestureSystem::Instance().Remove(this);
}

bool PanGestureRecognizer::OwnerRemoved() const
{
    // _hasOwner separates a recogniser made without an owner, which never counts as removed, from
    // one whose owner has died.
    return _hasOwner && !ObjectTable::IsAlive(_owner);
}

bool PanGestureRecognizer::IsListening() const
{
    if (!enabled)
        return false;
    if (!_hasOwner)
        return true;
    const Object* owner = ObjectTable::Resolve(_owner);
    if (!owner)
        return false;
    if (const auto* behaviour = dynamic_cast<const Behaviour*>(owner))
        return behaviour->IsActiveAndEnabled();
    if (const auto* object = dynamic_cast<const GameObject*>(owner))
        return object->ActiveInHierarchy();
    return true;
}

bool PanGestureRecognizer::Notify(State state, Vector2 delta)
{
    _state = state;
    _delta = delta;
    // This copy keeps the flag readable after a listener destroys the recogniser: the destructor
    // sets it false and _alive itself is gone.
    const std::shared_ptr<bool> alive = _alive;
    onStateUpdate.Raise(*this);
    return *alive;
}

void PanGestureRecognizer::Release()
{
    _hasPointer = false;
    _state = State::Possible;
    _delta = Vector2(0.0f);
}

void PanGestureRecognizer::PointerDown(int pointerId, Vector2 position)
{
    if (_hasPointer || !IsListening())
        return;
    _hasPointer = true;
    _pointerId = pointerId;
    _start = _position = _reported = position;
    _delta = Vector2(0.0f);
    _state = State::Possible;
}

void PanGestureRecognizer::PointerMove(int pointerId, Vector2 position)
{
    if (_hasPointer && pointerId == _pointerId)
        _position = position;
}

void PanGestureRecognizer::Flush()
{
    if (!_hasPointer)
        return;
    if (_state == State::Possible) {
        const Vector2 moved = _position - _start;
        const float distance = glm::length(moved);
        // With threshold 10, a press at x = 100 moved to 106 waits; at 112 the drag begins and
        // Executing carries all 12. Zero movement never begins a drag, even with threshold 0.
        if (distance <= 0.0f || distance < threshold)
            return;
        _reported = _position;
        // A Began listener that cancels leaves the state at Possible, so no Executing may follow.
        if (!Notify(State::Began, Vector2(0.0f)) || _state != State::Began || !_hasPointer)
            return;
        Notify(State::Executing, moved);
        return;
    }
    if (_state == State::Began || _state == State::Executing) {
        const Vector2 moved = _position - _reported;
        if (moved == Vector2(0.0f))
            return;
        _reported = _position;
        Notify(State::Executing, moved);
    }
}

void PanGestureRecognizer::PointerUp(int pointerId, Vector2 position)
{
    if (!_hasPointer || pointerId != _pointerId)
        return;
    _position = position;
    // The last bit of movement still counts.
    const std::shared_ptr<bool> alive = _alive;
    Flush();
    // The flush raises events too: a listener may have destroyed this object or cancelled the
    // press, and then no ending is due.
    if (!*alive || !_hasPointer)
        return;
    const bool began = _state == State::Began || _state == State::Executing;
    if (!Notify(began ? State::Ended : State::Failed, Vector2(0.0f)))
        return;
    Release();
}

void PanGestureRecognizer::PointerCancel(int pointerId)
{
    if (_hasPointer && pointerId == _pointerId)
        Cancel();
}

void PanGestureRecognizer::Cancel()
{
    if (!_hasPointer)
        return;
    const bool began = _state == State::Began || _state == State::Executing;
    if (began && !Notify(State::Cancelled, Vector2(0.0f)))
        return;
    Release();
}

} // namespace Engine
