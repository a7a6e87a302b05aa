#include "engine/tween/TweenPath.h"

#include <algorithm>

namespace Engine {
namespace {
// Curve samples per segment for the distance table; straight segments need only their ends.
constexpr int CURVE_SAMPLES = 24;
} // namespace

TweenPath::TweenPath(std::vector<Vector3> points, PathType type) : _points(std::move(points)), _type(type)
{
    if (_points.empty())
        _points.emplace_back(0.0f);
    const int perSegment = _type == PathType::CatmullRom ? CURVE_SAMPLES : 1;
    _samples.push_back({0.0f, 0, 0.0f});
    Vector3 previous = _points.front();
    for (size_t segment = 0; segment + 1 < _points.size(); ++segment) {
        for (int k = 1; k <= perSegment; ++k) {
            const float t = static_cast<float>(k) / static_cast<float>(perSegment);
            const Vector3 p = SegmentPoint(segment, t);
            _length += glm::length(p - previous);
            _samples.push_back({_length, segment, t});
            previous = p;
        }
    }
}

Vector3 TweenPath::SegmentPoint(size_t segment, float t) const
{
    const Vector3& p1 = _points[segment];
    const Vector3& p2 = _points[segment + 1];
    if (_type == PathType::Linear)
        return p1 + (p2 - p1) * t;
    // Uniform Catmull-Rom; the missing neighbours at the ends are mirrored so the curve starts and ends straight.
    const Vector3 p0 = segment > 0 ? _points[segment - 1] : p1 * 2.0f - p2;
    const Vector3 p3 = segment + 2 < _points.size() ? _points[segment + 2] : p2 * 2.0f - p1;
    const float t2 = t * t;
    const float t3 = t2 * t;
    return 0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3);
}

Vector3 TweenPath::PointAt(float fraction) const
{
    if (fraction <= 0.0f || _samples.size() < 2 || _length <= 0.0f)
        return fraction >= 1.0f ? _points.back() : _points.front();
    if (fraction >= 1.0f)
        return _points.back();
    const float distance = fraction * _length;
    const auto it = std::lower_bound(_samples.begin(), _samples.end(), distance,
                                     [](const Sample& s, float d) { return s.distance < d; });
    const Sample& after = *it;
    const Sample& before = *(it - 1);
    const float span = after.distance - before.distance;
    const float k = span > 0.0f ? (distance - before.distance) / span : 1.0f;
    // Within one table step the parameter is close enough to linear in distance.
    const float tBefore = before.segment == after.segment ? before.t : 0.0f;
    return SegmentPoint(after.segment, tBefore + (after.t - tBefore) * k);
}

} // namespace Engine
