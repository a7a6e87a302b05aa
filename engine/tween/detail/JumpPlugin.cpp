/*
 * Carries a position through arcs: Startup fixes both ends, then each Apply eases the elapsed
 * time, gets the displacement from Offset and passes the sum to the setter.
 */
#include "engine/tween/detail/JumpPlugin.h"

#include "engine/tween/detail/TweenState.h"

#include <cmath>

namespace Engine {

void JumpPlugin::Startup(bool relative)
{
    _start = _getter();
    _end = relative ? _start + _givenEnd : _givenEnd;
}

Vector3 JumpPlugin::Offset(const Vector3& change, float power, int jumps, float s)
{
    const double progress = s;
    const double arcs = jumps * progress;
    // The fraction of the current arc: with 2 jumps, s = 0.25 gives phi 0.5 and the full power,
    // while s = 0.5 gives phi 0, a touch-down between arcs.
    const double phi = arcs - std::floor(arcs);
    const double rise = 1.0 - (1.0 - progress) * (1.0 - progress);
    return {static_cast<float>(change.x * progress),
            static_cast<float>(change.y * rise + power * 4.0 * phi * (1.0 - phi)),
            static_cast<float>(change.z * progress)};
}

void JumpPlugin::Apply(float position, float duration, const TweenState& tween, int increments)
{
    // A zero duration counts as finished, which also avoids dividing by zero.
    const float u = duration > 0.0f ? position / duration : 1.0f;
    const Vector3 change = _end - _start;
    const float s = tween.EaseAt(u);
    // Lands on the end itself: start + (end - start) can miss it by a rounding step.
    Vector3 value = s == 1.0f && increments == 0
                        ? _end
                        : _start + change * static_cast<float>(increments) + Offset(change, _power, _jumps, s);
    if (_snapping)
        value = {std::round(value.x), std::round(value.y), std::round(value.z)};
    _setter(value);
}

} // namespace Engine
