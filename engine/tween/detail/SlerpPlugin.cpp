/*
 * Captures a start rotation, settles the end rotation once, then writes a normalized blend of the
 * two on each Apply.
 */
#include "engine/tween/detail/SlerpPlugin.h"

#include "engine/tween/detail/TweenState.h"

#include <glm/gtc/quaternion.hpp>

namespace Engine {

void SlerpPlugin::Startup(bool relative)
{
    _start = Math::Normalize(_getter());
    _end = Math::Normalize(relative ? _start * _givenEnd : _givenEnd);
    // q and -q are the same rotation; a non-negative dot product picks the shorter arc.
    if (glm::dot(_start, _end) < 0.0f)
        _end = -_end;
}

void SlerpPlugin::Apply(float position, float duration, const TweenState& tween, int increments)
{
    const float u = duration > 0.0f ? position / duration : 1.0f;
    const float f = tween.EaseAt(u);
    // Overshooting curves extrapolate along the same arc; whole increments stack the full turn.
    Quaternion value = glm::slerp(_start, _end, f);
    if (increments > 0) {
        // This step turns _start into _end, so one increment at f = 0 yields _end.
        const Quaternion step = _end * glm::inverse(_start);
        for (int i = 0; i < increments; ++i)
            value = step * value;
    }
    _setter(Math::Normalize(value));
}

} // namespace Engine
