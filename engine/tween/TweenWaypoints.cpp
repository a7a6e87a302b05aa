/*
 * Builds the list of offsets and segment times for shakes and punches, and evaluates it at a given
 * time. Shake and Punch both take their segment count from SegmentCount and their times from
 * Durations, so points and durations have equal length, which Evaluate relies on when it indexes
 * both with one counter. Evaluate finds the segment holding the time and eases between its two
 * ends.
 */
#include "engine/tween/TweenWaypoints.h"

#include "engine/base/Random.h"
#include "engine/tween/detail/TweenState.h"

#include <algorithm>
#include <cmath>

namespace Engine {

int TweenWaypoints::SegmentCount(float duration, int vibrato)
{
    // The small bias keeps products such as 0.7 * 10 from flooring to 6 through rounding.
    const double product = static_cast<double>(vibrato) * static_cast<double>(duration) + 1e-4;
    // Written as a negation so that a NaN product also gives 2. A duration of 0.05 with vibrato 10
    // gives about 0.5 and so 2 segments; a duration of 1 gives 10.
    if (!(product > 2.0))
        return 2;
    return static_cast<int>(std::min(std::floor(product), 100000.0));
}

std::vector<float> TweenWaypoints::Durations(float duration, int segments, bool growing)
{
    std::vector<float> out(static_cast<size_t>(segments));
    // The sum 1 + 2 + ... + n makes the growing shares add up to the duration: 1 second in 4
    // segments gives 0.1, 0.2, 0.3 and 0.4.
    const double sum = segments * (segments + 1) / 2.0;
    for (int i = 0; i < segments; ++i)
        out[static_cast<size_t>(i)] = static_cast<float>(growing ? duration * (i + 1) / sum : duration / segments);
    return out;
}

TweenWaypoints TweenWaypoints::Shake(float duration, const Vector3& strength, bool perAxis, int vibrato,
                                     float randomness, bool fadeOut, RandomGenerator& random)
{
    const int n = SegmentCount(duration, vibrato);
    randomness = std::clamp(randomness, 0.0f, 180.0f);
    // A single strength is read from x alone; the length of a vector with three equal components
    // would be about 1.73 times too large.
    const float full = perAxis ? glm::length(strength) : strength.x;
    const float step = full / static_cast<float>(n);
    const Vector3 limit = glm::abs(strength);

    TweenWaypoints out;
    out.durations = Durations(duration, n, fadeOut);
    out.points.reserve(static_cast<size_t>(n));
    float amplitude = full;
    float angle = static_cast<float>(random.NextDouble() * 360.0);
    for (int i = 0; i < n; ++i) {
        if (i == n - 1) {
            out.points.emplace_back(0.0f);
            break;
        }
        // With randomness 0 each direction is the exact reverse of the one before: 30 degrees,
        // then -150, then -330, which is 30 again.
        if (i > 0)
            angle = angle - 180.0f + random.Range(-randomness, randomness);
        const float radians = angle * Math::DEG2RAD;
        Vector3 direction(std::cos(radians), std::sin(radians), 0.0f);
        // Directions start in the XY plane; this turn about Y is what gives them a z part, so with
        // randomness 0 the shake stays in that plane.
        direction = Math::AngleAxis(random.Range(-randomness, randomness), Vector3(0, 1, 0)) * direction;
        Vector3 point = direction * amplitude;
        if (perAxis)
            point = glm::clamp(point, -limit, limit);
        out.points.push_back(point);
        if (fadeOut)
            amplitude -= step;
    }
    return out;
}

TweenWaypoints TweenWaypoints::Punch(float duration, const Vector3& punch, int vibrato, float elasticity)
{
    const int n = SegmentCount(duration, vibrato);
    elasticity = std::clamp(elasticity, 0.0f, 1.0f);
    const float length = glm::length(punch);
    // A zero punch has no direction; the guard avoids dividing by zero and leaves the offsets at
    // zero.
    const Vector3 direction = length > 0.0f ? punch / length : Vector3(0.0f);
    const float step = length / static_cast<float>(n);

    TweenWaypoints out;
    out.durations = Durations(duration, n, true);
    out.points.reserve(static_cast<size_t>(n));
    // A punch of length 4 in 4 segments with elasticity 0.5 passes through 4, -1.5, 2 and 0 along
    // its direction, as swing falls 4, 3, 2, 1.
    float swing = length;
    for (int i = 0; i < n; ++i) {
        if (i == n - 1)
            out.points.emplace_back(0.0f);
        else if (i == 0)
            out.points.push_back(punch);
        else if (i % 2 == 1)
            out.points.push_back(-direction * (swing * elasticity));
        else
            out.points.push_back(direction * swing);
        swing -= step;
    }
    return out;
}

float TweenWaypoints::TotalDuration() const
{
    float total = 0.0f;
    for (float d : durations)
        total += d;
    return total;
}

Vector3 TweenWaypoints::Evaluate(float time, const TweenState& tween) const
{
    if (points.empty())
        return Vector3(0.0f);
    if (time >= TotalDuration())
        return points.back();
    Vector3 from(0.0f);
    float segmentStart = 0.0f;
    for (size_t i = 0; i < points.size(); ++i) {
        const float length = durations[i];
        const bool last = i + 1 == points.size();
        // Accepting the last segment regardless of the time means rounding in the running sum
        // cannot leave a time without a segment.
        if (time < segmentStart + length || last) {
            // With durations 0.1, 0.2, 0.3 and 0.4, time 0.2 falls in the second segment, which
            // starts at 0.1, so u is 0.5. A segment without length counts as finished.
            const float u = length > 0.0f ? std::clamp((time - segmentStart) / length, 0.0f, 1.0f) : 1.0f;
            const float f = tween.EaseAt(u);
            // The segment's end itself at its end, so the last waypoint (zero) puts the value back exactly.
            return f == 1.0f ? points[i] : from + (points[i] - from) * f;
        }
        from = points[i];
        segmentStart += length;
    }
    return points.back();
}

} // namespace Engine
