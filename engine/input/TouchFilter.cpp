#include "engine/input/TouchFilter.h"

namespace Engine {

std::optional<PointerEvent> TouchFilter::Touch(long finger, Phase phase, Vector2 position)
{
    PointerEvent event;
    event.pointerId = 0;
    event.position = position;
    if (!_down) {
        // Only a new finger starts a press; moves and ends of fingers from before (the one that was ignored
        // when the steering finger lifted, say) stay ignored until they lift.
        if (phase != Phase::Start)
            return std::nullopt;
        _down = true;
        _finger = finger;
        _last = position;
        event.phase = PointerPhase::Down;
        return event;
    }
    if (finger != _finger)
        return std::nullopt;
    switch (phase) {
    case Phase::Start:
        // The browser lost the end of this finger's last touch: the new one carries on the press it was.
        event.phase = PointerPhase::Move;
        break;
    case Phase::Move:
        if (position == _last)
            return std::nullopt;
        event.phase = PointerPhase::Move;
        break;
    case Phase::End:
        _down = false;
        event.phase = PointerPhase::Up;
        break;
    case Phase::Cancel:
        _down = false;
        event.phase = PointerPhase::Cancel;
        break;
    }
    _last = position;
    return event;
}

std::optional<PointerEvent> TouchFilter::CancelAll()
{
    if (!_down)
        return std::nullopt;
    _down = false;
    PointerEvent event;
    event.phase = PointerPhase::Cancel;
    event.position = _last;
    return event;
}

} // namespace Engine
