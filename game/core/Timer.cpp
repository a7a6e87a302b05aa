/*
 * Runs a countdown as a routine that redraws the number and the clock once a frame. LaunchTimer
 * clears both flags, shows the group and starts the routine; StopTimer hides the group and raises
 * a flag that the routine reads at its next step.
 */
#include "game/core/Timer.h"

#include "game/services/QvFloatExtensions.h"

#include "engine/assets/TypeDescription.h"
#include "engine/base/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Quorvel {

QV_REGISTER_COMPONENT(Timer)

void Timer::Describe(Engine::TypeDescription<Timer>& d)
{
    d.Field("_container", &Timer::_container)
        .Field("_text", &Timer::_text)
        .Field("_clock", &Timer::_clock)
        .Field("_duration", &Timer::_duration);
}

void Timer::OnStart()
{
    _container->SetActive(false);
}

void Timer::LaunchTimer(float additionalTime)
{
    _stop = false;
    _isComplete = false;
    _container->SetActive(true);
    StartRoutine(Countdown(_duration + additionalTime));
}

void Timer::StopTimer()
{
    _stop = true;
    _isComplete = false;
    _container->SetActive(false);
}

Engine::Color Timer::ClockColor(float t, float duration)
{
    const float half = duration / 2.0f;
    // Each half of the time has its own blend: with a duration of 10, t = 7.5 gives (7.5 - 5) / 5
    // = 0.5, midway between yellow and green.
    if (t <= half)
        return Engine::Color::Lerp(RED, YELLOW, t / half);
    return Engine::Color::Lerp(YELLOW, GREEN, (t - half) / half);
}

Engine::Routine Timer::Countdown(float duration)
{
    float t = duration;
    while (true) {
        // Tested before anything is drawn, so a duration of 0 or less completes at once and never
        // reaches the division by it below.
        if (t <= 0.0f) {
            _isComplete = true;
            co_return;
        }
        if (_stop)
            co_return;
        _text->SetText(GameUtils::QvFloatExtensions::ToString0(t));
        _clock->SetFillAmount(t / duration);
        _clock->SetColor(ClockColor(t, duration));
        // This frame's step, then the next frame: the first step runs in the frame of the launch.
        t -= Engine::Time::DeltaTime();
        co_await Engine::WaitNextFrame();
    }
}

} // namespace Quorvel
