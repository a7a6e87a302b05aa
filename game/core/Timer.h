#pragma once

#include "game/core/QVSingleton.h"

#include "engine/base/Color.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"

namespace Engine {
class Image;
class Text;
} // namespace Engine

namespace Quorvel {

/// The countdown of the timed level end: remaining seconds as a number and a clock image whose fill shows the
/// remaining fraction, green at the start, yellow at half time, red at the end. Hidden while no countdown runs.
class Timer final : public QVSingleton<Timer> {
    QV_COMPONENT(Timer, QVSingleton<Timer>)
public:
    static constexpr Engine::Color GREEN{0.0f, 0.8f, 0.0f, 1.0f};
    static constexpr Engine::Color YELLOW{0.8f, 0.8f, 0.0f, 1.0f};
    static constexpr Engine::Color RED{1.0f, 0.0f, 0.0f, 1.0f};

    /// Shows the timer and starts a countdown of `_duration` + `additionalTime` seconds of game time. A second
    /// launch while one runs starts another beside it; both write the display until each ends.
    void LaunchTimer(float additionalTime);
    /// Hides the timer; the running countdown ends at its next step without completing.
    void StopTimer();
    /// True once a countdown has reached 0.
    bool IsComplete() const { return _isComplete; }

    /// The clock's colour with `t` of `duration` seconds left.
    static Engine::Color ClockColor(float t, float duration);

    static void Describe(Engine::TypeDescription<Timer>& d);

protected:
    void OnStart() override;

private:
    Engine::Routine Countdown(float duration);

    /// The timer's interface group (a child of the timer's object, so hiding it keeps the countdown running).
    Engine::Ref<Engine::GameObject> _container;
    Engine::Ref<Engine::Text> _text;
    Engine::Ref<Engine::Image> _clock;
    /// Base length of a countdown in seconds (scene value).
    float _duration = 10.0f;
    bool _stop = false;
    bool _isComplete = false;
};

} // namespace Quorvel
