#pragma once

#include "engine/base/Math.h"

#include <utility>
#include <vector>

namespace Engine {

template <class E>
struct EnumNames;

enum class PathType {
    Linear,     // straight segments between the points
    CatmullRom, // a smooth curve through every point
};

template <>
struct EnumNames<PathType> {
    static constexpr std::pair<const char*, PathType> values[] = {{"Linear", PathType::Linear},
                                                                  {"CatmullRom", PathType::CatmullRom}};
};

/// A path through points, walked by distance so that a tween along it keeps a constant speed.
class TweenPath {
public:
    TweenPath() = default;
    TweenPath(std::vector<Vector3> points, PathType type);

    float Length() const { return _length; }
    /// The point at `fraction` of the length (clamped to [0, 1]); the first and last points exactly at the ends.
    Vector3 PointAt(float fraction) const;
    const std::vector<Vector3>& Points() const { return _points; }

private:
    /// Point on segment `segment` (from point i to point i + 1) at curve parameter t.
    Vector3 SegmentPoint(size_t segment, float t) const;

    struct Sample {
        float distance;
        size_t segment;
        float t;
    };

    std::vector<Vector3> _points;
    PathType _type = PathType::Linear;
    std::vector<Sample> _samples; // distance table along the path
    float _length = 0.0f;
};

} // namespace Engine
