#pragma once

#include "engine/input/InputEvents.h"

#include <optional>

namespace Engine {

/// Turns a touch screen's fingers into the one pointer the game steers and presses buttons with, exactly as the
/// mouse is: the first finger down is the pointer until it lifts; fingers that touch while it is down are
/// ignored, and so is a finger still down when it lifts (taking one over would make the runner jump to it).
/// Events come out as pointer 0 in the position they were given.
class TouchFilter {
public:
    enum class Phase { Start, Move, End, Cancel };

    /// One changed finger. Answers the pointer event to push, or nothing for a finger that does not steer.
    std::optional<PointerEvent> Touch(long finger, Phase phase, Vector2 position);
    /// The page lost the touch screen (hidden, closed): a press in progress ends as cancelled.
    std::optional<PointerEvent> CancelAll();
    bool IsDown() const { return _down; }

private:
    long _finger = 0;
    bool _down = false;
    Vector2 _last{0.0f};
};

} // namespace Engine
