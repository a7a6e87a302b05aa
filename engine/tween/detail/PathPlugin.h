#pragma once

#include "engine/base/Math.h"
#include "engine/tween/TweenPath.h"
#include "engine/tween/detail/TweenPlugin.h"

#include <functional>
#include <utility>
#include <vector>

namespace Engine {

/// Moves along a path that starts at the position read when the tween starts and passes through the
/// waypoints, at constant speed; the easing applies to the overall progress.
class PathPlugin final : public TweenPlugin {
public:
    using Getter = std::function<Vector3()>;
    using Setter = std::function<void(const Vector3&)>;

    PathPlugin(Getter getter, Setter setter, std::vector<Vector3> waypoints, PathType type)
        : _getter(std::move(getter)), _setter(std::move(setter)), _waypoints(std::move(waypoints)), _type(type)
    {
    }

    /// Relative: the waypoints are offsets from the start.
    void Startup(bool relative) override;
    void Apply(float position, float duration, const TweenState& tween, int increments) override;

    const TweenPath& Path() const { return _path; }

private:
    Getter _getter;
    Setter _setter;
    std::vector<Vector3> _waypoints;
    PathType _type;
    TweenPath _path;
};

} // namespace Engine
