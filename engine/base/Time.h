#pragma once

#include <cstdint>

namespace Engine {

/// The engine's clocks. Game time follows the time scale and is capped per frame; inside a physics step
/// the game time and delta read the fixed step's values. Internally kept in double precision so long runs
/// do not drift.
class Time {
public:
    static float GameTime() { return static_cast<float>(_inFixedStep ? _fixedTime : _time); }
    /// The frame's game time, also when read inside a physics step (what scaled waits are measured against).
    static double FrameGameTime() { return _time; }
    static float DeltaTime() { return static_cast<float>(_inFixedStep ? _fixedDelta : _delta); }
    static float UnscaledTime() { return static_cast<float>(_unscaledTime); }
    static float UnscaledDeltaTime() { return static_cast<float>(_unscaledDelta); }
    static double RealtimeSinceStartup() { return _realtime; }
    static float FixedDeltaTime() { return static_cast<float>(_fixedDelta); }
    static float FixedTime() { return static_cast<float>(_fixedTime); }
    static double FixedTimeExact() { return _fixedTime; }
    static float TimeScale() { return static_cast<float>(_timeScale); }
    static float MaximumDeltaTime() { return static_cast<float>(_maxDelta); }
    static uint64_t FrameCount() { return _frameCount; }
    static bool InFixedStep() { return _inFixedStep; }

    static void SetTimeScale(float scale) { _timeScale = scale < 0.0f ? 0.0 : scale; }
    static void SetFixedDeltaTime(float delta) { _fixedDelta = delta > 0.0f ? delta : _fixedDelta; }
    static void SetMaximumDeltaTime(float delta) { _maxDelta = delta > 0.0f ? delta : _maxDelta; }

    /// Driven by the application's loop: starts a frame with the real time that passed since the last one.
    static void BeginFrame(double realDelta);
    /// Steps the fixed clock once; returns false when the fixed clock has caught up with game time.
    static bool BeginFixedStep();
    static void EndFixedStep() { _inFixedStep = false; }
    /// Back to the state of a fresh process (tests, scene harnesses).
    static void Reset();

private:
    static double _time;
    static double _delta;
    static double _unscaledTime;
    static double _unscaledDelta;
    static double _realtime;
    static double _fixedTime;
    static double _fixedDelta;
    static double _timeScale;
    static double _maxDelta;
    static uint64_t _frameCount;
    static bool _inFixedStep;
};

} // namespace Engine
