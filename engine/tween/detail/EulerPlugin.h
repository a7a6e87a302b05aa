#pragma once

#include "engine/base/Math.h"
#include "engine/tween/detail/TweenPlugin.h"

#include <functional>
#include <utility>

namespace Engine {

/// How a rotation tween gets from its start to its end.
enum class RotateMode {
    Fast,          // through Euler angles, each axis the shortest way (never past 360)
    FastBeyond360, // through Euler angles, the full given change (a turn of 720 spins twice)
    LocalAxisAdd,  // turns by the given angles about the object's own axes: start * Euler(e * f)
    WorldAxisAdd,  // turns by the given angles about the world's axes: Euler(e * f) * start
};

/// Rotation through Euler angles: the start triple is read when the tween starts and the value written is
/// Euler(start + change * f).
class EulerPlugin final : public TweenPlugin {
public:
    using Getter = std::function<Quaternion()>;
    using Setter = std::function<void(const Quaternion&)>;

    EulerPlugin(Getter getter, Setter setter, const Vector3& endEuler, RotateMode mode)
        : _getter(std::move(getter)), _setter(std::move(setter)), _givenEnd(endEuler), _mode(mode)
    {
    }
    /// The end angles are worked out when the tween starts (a look-at reads the position then).
    void SetEndAtStartup(std::function<Vector3()> end) { _endAtStartup = std::move(end); }

    void Startup(bool relative) override;
    void Apply(float position, float duration, const TweenState& tween, int increments) override;

    const Vector3& StartEuler() const { return _start; }
    const Vector3& Change() const { return _change; }

private:
    Getter _getter;
    Setter _setter;
    Vector3 _givenEnd;
    RotateMode _mode;
    std::function<Vector3()> _endAtStartup;
    Quaternion _startRotation = Math::Identity();
    Vector3 _start{0.0f};
    Vector3 _change{0.0f};
};

} // namespace Engine
