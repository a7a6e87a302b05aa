#include "engine/tween/detail/EulerPlugin.h"

#include "engine/tween/detail/TweenState.h"

namespace Engine {

void EulerPlugin::Startup(bool relative)
{
    _startRotation = _getter();
    _start = Math::ToEuler(_startRotation);
    if (_mode == RotateMode::LocalAxisAdd || _mode == RotateMode::WorldAxisAdd) {
        _change = _givenEnd;
        return;
    }
    if (_endAtStartup) {
        relative = false;
        _givenEnd = _endAtStartup();
    }
    if (relative || _mode == RotateMode::FastBeyond360) {
        // An offset is taken as given, so a relative half turn is a half turn and 360 a full one.
        _change = relative ? _givenEnd : _givenEnd - _start;
        return;
    }
    // Each axis the short way; exactly half a turn goes the positive way.
    for (int i = 0; i < 3; ++i)
        _change[i] = Math::DeltaAngle(_start[i], _givenEnd[i]);
}

void EulerPlugin::Apply(float position, float duration, const TweenState& tween, int increments)
{
    const float u = duration > 0.0f ? position / duration : 1.0f;
    const float f = tween.EaseAt(u) + static_cast<float>(increments);
    switch (_mode) {
    case RotateMode::LocalAxisAdd: _setter(_startRotation * Math::Euler(_change * f)); break;
    case RotateMode::WorldAxisAdd: _setter(Math::Euler(_change * f) * _startRotation); break;
    default: _setter(Math::Euler(_start + _change * f)); break;
    }
}

} // namespace Engine
