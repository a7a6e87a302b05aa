/*
 * Writes a vector as a captured start plus an offset that depends on the time within the cycle.
 * Each Apply computes from _start afresh, so offsets do not pile up.
 */
#pragma once

#include "engine/base/Math.h"
#include "engine/tween/detail/TweenPlugin.h"
#include "engine/tween/TweenWaypoints.h"

#include <functional>
#include <utility>

namespace Engine {

/// Shakes and punches: the start value plus the offset of the waypoints at the current time.
class WaypointPlugin final : public TweenPlugin {
public:
    using Getter = std::function<Vector3()>;
    using Setter = std::function<void(const Vector3&)>;

    WaypointPlugin(Getter getter, Setter setter, TweenWaypoints waypoints, bool snapping)
        : _getter(std::move(getter)), _setter(std::move(setter)), _waypoints(std::move(waypoints)), _snapping(snapping)
    {
    }

    void Startup(bool relative) override;
    void Apply(float position, float duration, const TweenState& tween, int increments) override;

    const TweenWaypoints& Waypoints() const { return _waypoints; }

private:
    Getter _getter;
    Setter _setter;
    // Needs at least one point: Apply takes points.back() once position reaches duration.
    TweenWaypoints _waypoints;
    bool _snapping;
    // Set by Startup, which must run before Apply.
    Vector3 _start{0.0f};
};

} // namespace Engine
