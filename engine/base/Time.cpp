#include "engine/base/Time.h"

#include <algorithm>

namespace Engine {

double Time::_time = 0.0;
double Time::_delta = 0.0;
double Time::_unscaledTime = 0.0;
double Time::_unscaledDelta = 0.0;
double Time::_realtime = 0.0;
double Time::_fixedTime = 0.0;
double Time::_fixedDelta = 0.02;
double Time::_timeScale = 1.0;
double Time::_maxDelta = 1.0 / 3.0;
uint64_t Time::_frameCount = 0;
bool Time::_inFixedStep = false;

void Time::BeginFrame(double realDelta)
{
    realDelta = std::max(realDelta, 0.0);
    // The cap applies after scaling, so a slowed game is not also capped early.
    _delta = std::min(realDelta * _timeScale, _maxDelta);
    _time += _delta;
    _unscaledDelta = realDelta;
    _unscaledTime += realDelta;
    _realtime += realDelta;
    ++_frameCount;
}

bool Time::BeginFixedStep()
{
    // The tolerance absorbs rounding between the two sums (1/60 steps against 0.02 steps), so a step that is
    // due on paper is never pushed into the next frame.
    if (_timeScale <= 0.0 || _fixedTime + _fixedDelta > _time + 1e-9)
        return false;
    _fixedTime += _fixedDelta;
    _inFixedStep = true;
    return true;
}

void Time::Reset()
{
    _time = _delta = _unscaledTime = _unscaledDelta = _realtime = _fixedTime = 0.0;
    _fixedDelta = 0.02;
    _timeScale = 1.0;
    _maxDelta = 1.0 / 3.0;
    _frameCount = 0;
    _inFixedStep = false;
}

} // namespace Engine
