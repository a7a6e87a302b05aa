/*
 * Moves a position along a path built at startup from the getter's value and the waypoints, then
 * sampled at eased progress.
 */
#include "engine/tween/detail/PathPlugin.h"

#include "engine/tween/detail/TweenState.h"

namespace Engine {

void PathPlugin::Startup(bool relative)
{
    const Vector3 start = _getter();
    std::vector<Vector3> points;
    points.reserve(_waypoints.size() + 1);
    points.push_back(start);
    for (const Vector3& w : _waypoints)
        points.push_back(relative ? start + w : w);
    _path = TweenPath(std::move(points), _type);
}

void PathPlugin::Apply(float position, float duration, const TweenState& tween, int increments)
{
    const float u = duration > 0.0f ? position / duration : 1.0f;
    // Each increment shifts the path by its end-to-start difference: from 0 to 5, two increments
    // add 10.
    const Vector3 offset = (_path.Points().back() - _path.Points().front()) * static_cast<float>(increments);
    _setter(_path.PointAt(tween.EaseAt(u)) + offset);
}

} // namespace Engine
