#pragma once

#include "engine/base/Math.h"
#include "engine/tween/detail/TweenPlugin.h"

#include <functional>
#include <utility>

namespace Engine {

/// A jump: the position travels to the end while the height makes `jumps` arcs of `power` above the path.
/// With s the eased progress and phi = frac(jumps * s):
///   x, z = start + (end - start) * s
///   y    = start + (end - start) * (1 - (1 - s)^2) + power * 4 * phi * (1 - phi)
/// All three axes are written on every update.
class JumpPlugin final : public TweenPlugin {
public:
    using Getter = std::function<Vector3()>;
    using Setter = std::function<void(const Vector3&)>;

    JumpPlugin(Getter getter, Setter setter, const Vector3& end, float power, int jumps, bool snapping)
        : _getter(std::move(getter)), _setter(std::move(setter)), _givenEnd(end), _power(power),
          _jumps(jumps < 1 ? 1 : jumps), _snapping(snapping)
    {
    }

    void Startup(bool relative) override;
    void Apply(float position, float duration, const TweenState& tween, int increments) override;

    /// The offset from the start at eased progress s, for a jump to `change`.
    static Vector3 Offset(const Vector3& change, float power, int jumps, float s);

private:
    Getter _getter;
    Setter _setter;
    Vector3 _givenEnd;
    float _power;
    int _jumps;
    bool _snapping;
    Vector3 _start{0.0f};
    Vector3 _end{0.0f};
};

} // namespace Engine
