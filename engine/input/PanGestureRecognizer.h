#pragma once

#include "engine/scene/Event.h"
#include "engine/base/Math.h"
#include "engine/scene/Object.h"

#include <memory>

namespace Engine {

/// A drag recogniser: one pointer that goes down, moves at least `threshold` pixels, and comes up again.
/// It registers itself with the gesture system when made and leaves it when destroyed; a gesture whose
/// owner has been removed is dropped and never calls back again, one whose owner is inactive or disabled
/// ignores pointers (an ongoing drag is cancelled).
///
/// onStateUpdate is raised on every state change and on every update of an ongoing drag, at most one update
/// per frame with the movement gathered since the previous one:
///
///   Possible --moved >= threshold--> Began --same frame--> Executing --moved--> Executing ... --up--> Ended
///   Possible --up before the threshold--> Failed;  Began/Executing --cancelled, disabled--> Cancelled
///
/// Began carries no movement; the first Executing update carries everything moved since the press, so the
/// DeltaX of the Executing updates adds up to the pointer's whole horizontal movement. After Ended, Failed
/// or Cancelled the recogniser is back to Possible, ready for the next press.
class PanGestureRecognizer {
public:
    enum class State : uint8_t { Possible, Began, Executing, Ended, Failed, Cancelled };

    explicit PanGestureRecognizer(const Object* owner = nullptr, float movementThreshold = 0.0f);
    ~PanGestureRecognizer();
    PanGestureRecognizer(const PanGestureRecognizer&) = delete;
    PanGestureRecognizer& operator=(const PanGestureRecognizer&) = delete;

    float threshold = 0.0f; // pixels from the press point before a drag begins
    bool enabled = true;
    Event<PanGestureRecognizer&> onStateUpdate;

    State GetState() const { return _state; }
    bool IsExecuting() const { return _state == State::Executing; }
    /// Movement in window pixels since the previous update (x right, y down).
    float DeltaX() const { return _delta.x; }
    float DeltaY() const { return _delta.y; }
    Vector2 Delta() const { return _delta; }
    /// Where the pointer is now, and where it went down (window pixels).
    Vector2 ScreenPosition() const { return _position; }
    Vector2 StartPosition() const { return _start; }
    bool HasPointer() const { return _hasPointer; }
    int PointerId() const { return _pointerId; }

    /// Whether it may take pointers: enabled, and its owner (if any) alive, active and enabled.
    bool IsListening() const;
    bool OwnerRemoved() const;

    /// Pointer events, from the gesture system (or a test driving the recogniser directly).
    void PointerDown(int pointerId, Vector2 position);
    void PointerMove(int pointerId, Vector2 position);
    void PointerUp(int pointerId, Vector2 position);
    void PointerCancel(int pointerId);
    /// Reports the movement gathered since the last update; the gesture system calls it once per frame.
    void Flush();
    /// Abandons the current press: Cancelled for a drag in progress, silently for one that had not begun.
    void Cancel();

private:
    /// Sets the state and raises the event; false when a listener destroyed this recogniser.
    bool Notify(State state, Vector2 delta);
    void Release();

    ObjectId _owner;
    bool _hasOwner = false;
    State _state = State::Possible;
    bool _hasPointer = false;
    int _pointerId = 0;
    Vector2 _start{0.0f};
    Vector2 _position{0.0f};
    Vector2 _reported{0.0f}; // position at the last update
    Vector2 _delta{0.0f};
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace Engine
