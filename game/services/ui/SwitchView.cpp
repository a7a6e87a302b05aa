/*
 * Draws an on/off switch whose knob and track colour slide between two ends. SetOn stores the
 * state, OnUpdate moves the position towards it, and Apply paints the result.
 */
#include "game/services/ui/SwitchView.h"

#include "engine/assets/TypeDescription.h"
#include "engine/base/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace Quorvel::GameUtils {

QV_REGISTER_COMPONENT(SwitchView)

void SwitchView::Describe(Engine::TypeDescription<SwitchView>& d)
{
    d.Field("track", &SwitchView::track)
        .Field("knob", &SwitchView::knob)
        .Field("onColor", &SwitchView::onColor)
        .Field("offColor", &SwitchView::offColor)
        .Field("knobTravel", &SwitchView::knobTravel)
        .Field("slideSeconds", &SwitchView::slideSeconds)
        .Field("badge", &SwitchView::badge)
        .Field("offMark", &SwitchView::offMark)
        .Field("badgeOffColor", &SwitchView::badgeOffColor);
}

void SwitchView::SetOn(bool on, bool instant)
{
    _on = on;
    // Without active updates nothing would finish the slide, so the position jumps to its end.
    if (instant || slideSeconds <= 0.0f || !IsActiveAndEnabled())
        _position = on ? 1.0f : 0.0f;
    Apply();
}

void SwitchView::OnEnable()
{
    // A switch that was hidden mid-slide comes back settled.
    _position = _on ? 1.0f : 0.0f;
    Apply();
}

void SwitchView::OnUpdate(float)
{
    const float target = _on ? 1.0f : 0.0f;
    if (_position == target)
        return;
    // A 0.2 second slide and a 0.05 second frame give a step of 0.25. Clamping to the target below
    // lets the equality test above end the slide.
    const float step = slideSeconds > 0.0f ? Engine::Time::UnscaledDeltaTime() / slideSeconds : 1.0f;
    _position = _position < target ? std::min(target, _position + step) : std::max(target, _position - step);
    Apply();
}

void SwitchView::Apply()
{
    if (Engine::Image* image = track.Get())
        image->color = Engine::Color::Lerp(offColor, onColor, _position);
    // Positions 0, 0.5 and 1 put the knob at -knobTravel, 0 and +knobTravel.
    if (Engine::RectTransform* rect = knob.Get())
        rect->anchoredPosition.x = (2.0f * _position - 1.0f) * knobTravel;
    if (Engine::Image* image = badge.Get()) {
        // The authored colour is saved before the first overwrite, or the off colour could be kept
        // as the on colour.
        if (!_badgeKnown) {
            _badgeKnown = true;
            _badgeOnColor = image->color;
        }
        image->color = _on ? _badgeOnColor : badgeOffColor;
    }
    if (Engine::GameObject* mark = offMark.Get())
        mark->SetActive(!_on);
}

} // namespace Quorvel::GameUtils
