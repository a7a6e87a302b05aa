#pragma once

#include "engine/base/Math.h"
#include "engine/tween/detail/TweenPlugin.h"
#include "engine/tween/detail/TweenState.h"

#include <cmath>
#include <functional>

namespace Engine {

/// Straight interpolation of a number or vector through a getter and a setter:
/// value = start + (end - start) * f(u). Positions, single axes, scales, values and colours use it.
template <class T>
class LerpPlugin final : public TweenPlugin {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(const T&)>;

    LerpPlugin(Getter getter, Setter setter, const T& end, bool snapping = false)
        : _getter(std::move(getter)), _setter(std::move(setter)), _givenEnd(end), _snapping(snapping)
    {
    }

    /// Starts from this value instead of reading the getter.
    void SetFrom(const T& from)
    {
        _from = from;
        _hasFrom = true;
    }

    void Startup(bool relative) override
    {
        _start = _hasFrom ? _from : _getter();
        _end = relative ? _start + _givenEnd : _givenEnd;
    }

    void Apply(float position, float duration, const TweenState& tween, int increments) override
    {
        const float u = duration > 0.0f ? position / duration : 1.0f;
        const float f = tween.EaseAt(u) + static_cast<float>(increments);
        // The end itself at the end: start + (end - start) can miss it by a rounding step.
        T value = f == 1.0f ? _end : _start + (_end - _start) * f;
        if (_snapping)
            value = Snap(value);
        _setter(value);
    }

private:
    static float Snap(float v) { return std::round(v); }
    template <class V>
    static V Snap(const V& v)
    {
        V r = v;
        for (int i = 0; i < V::length(); ++i)
            r[i] = std::round(v[i]);
        return r;
    }

    Getter _getter;
    Setter _setter;
    T _givenEnd;
    T _from{};
    T _start{};
    T _end{};
    bool _hasFrom = false;
    bool _snapping = false;
};

} // namespace Engine
