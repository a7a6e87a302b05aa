#pragma once

#include "engine/base/Math.h"

#include <vector>

namespace Engine {

class RandomGenerator;
class TweenState;

/// The offsets a shake or a punch passes through: segment i runs from waypoint i - 1 (the start, for the
/// first) to waypoint i over durations[i]. The last waypoint is always zero, so the tween ends where it began.
class TweenWaypoints {
public:
    std::vector<Vector3> points;
    std::vector<float> durations;

    /// max(2, floor(vibrato * duration)).
    static int SegmentCount(float duration, int vibrato);

    /// Shake: amplitude `strength` (the vector's length for a per-axis strength) shrinking by strength / n after
    /// each waypoint when fading out (and later segments then last longer); successive directions roughly
    /// reverse, turned by up to `randomness` degrees; per-axis strengths clamp each component.
    static TweenWaypoints Shake(float duration, const Vector3& strength, bool perAxis, int vibrato, float randomness,
                                bool fadeOut, RandomGenerator& random);
    /// Punch: the punch itself first, then alternately back past the start (scaled by `elasticity`) and
    /// forward again, each swing shorter by |punch| / n; later segments last longer.
    static TweenWaypoints Punch(float duration, const Vector3& punch, int vibrato, float elasticity);

    /// The offset `time` seconds in, each segment eased with the tween's easing.
    Vector3 Evaluate(float time, const TweenState& tween) const;
    float TotalDuration() const;

private:
    static std::vector<float> Durations(float duration, int segments, bool growing);
};

} // namespace Engine
