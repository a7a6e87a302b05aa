#pragma once

#include "engine/base/Math.h"
#include "engine/tween/detail/TweenPlugin.h"

#include <functional>
#include <utility>

namespace Engine {

/// Rotation by spherical interpolation from the start rotation to an end rotation, the short way.
class SlerpPlugin final : public TweenPlugin {
public:
    using Getter = std::function<Quaternion()>;
    using Setter = std::function<void(const Quaternion&)>;

    SlerpPlugin(Getter getter, Setter setter, const Quaternion& end)
        : _getter(std::move(getter)), _setter(std::move(setter)), _givenEnd(end)
    {
    }

    /// Relative: the end is the start turned further by the given rotation about the object's own axes.
    void Startup(bool relative) override;
    void Apply(float position, float duration, const TweenState& tween, int increments) override;

private:
    Getter _getter;
    Setter _setter;
    Quaternion _givenEnd;
    Quaternion _start = Math::Identity();
    Quaternion _end = Math::Identity();
};

} // namespace Engine
