#include "engine/tween/detail/WaypointPlugin.h"

#include <cmath>

namespace Engine {

void WaypointPlugin::Startup(bool relative)
{
    (void)relative; // offsets are relative by nature
    _start = _getter();
}

void WaypointPlugin::Apply(float position, float duration, const TweenState& tween, int increments)
{
    (void)increments; // every cycle ends where it began, so incremental loops are plain restarts
    const Vector3 offset = position >= duration ? _waypoints.points.back() : _waypoints.Evaluate(position, tween);
    Vector3 value = _start + offset;
    if (_snapping)
        value = {std::round(value.x), std::round(value.y), std::round(value.z)};
    _setter(value);
}

} // namespace Engine
