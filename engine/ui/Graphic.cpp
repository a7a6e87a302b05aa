/*
 * Fades a tint over a graphic's own colour without a per-frame update: the start tint, target,
 * start time and duration are stored, and the current value is worked out whenever it is asked
 * for.
 */
#include "engine/ui/Graphic.h"

#include "engine/assets/TypeDescription.h"
#include "engine/base/Time.h"

namespace Engine {

QV_REGISTER_COMPONENT(Graphic)

void Graphic::Describe(TypeDescription<Graphic>& d)
{
    d.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
}

// Starts from the tint showing now, read before the fade fields are overwritten, so an interrupted
// fade does not jump. Repeating the current target leaves a running fade alone.
void Graphic::CrossFadeTint(const Color& target, float duration)
{
    if (target == _tintTo)
        return;
    _tintFrom = Tint();
    _tintTo = target;
    _tintStart = Time::RealtimeSinceStartup();
    _tintDuration = duration > 0.0f ? duration : 0.0f;
}

Color Graphic::Tint() const
{
    // Also keeps the division below from dividing by zero.
    if (_tintDuration <= 0.0f)
        return _tintTo;
    // Real time: menus keep reacting while the game is paused with a zero time scale.
    const double t = (Time::RealtimeSinceStartup() - _tintStart) / _tintDuration;
    return Color::Lerp(_tintFrom, _tintTo, static_cast<float>(t));
}

Color Graphic::DrawColor(float groupAlpha) const
{
    Color c = Multiply(color, Tint());
    c.a *= groupAlpha;
    return c;
}

bool Graphic::HitTest(Vector2 screenPoint, const GraphicPlacement& placement) const
{
    return placement.rect.Contains(screenPoint);
}

} // namespace Engine
