#include "game/ui/MenuTransition.h"

#include "engine/assets/TypeDescription.h"
#include "engine/base/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/Easing.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UISystem.h"

namespace Quorvel {

QV_REGISTER_COMPONENT(MenuTransition)

void MenuTransition::Describe(Engine::TypeDescription<MenuTransition>& d)
{
    d.Field("duration", &MenuTransition::duration)
        .Field("fromScale", &MenuTransition::fromScale)
        .Field("exitDuration", &MenuTransition::exitDuration)
        .Field("exitScale", &MenuTransition::exitScale);
}

void MenuTransition::OnEnable()
{
    if (!_captured) {
        // The resting state is the one the content gave; every entrance returns to exactly it.
        _captured = true;
        _baseScale = GetTransform().LocalScale();
        _group = GetComponent<Engine::CanvasGroup>();
        if (!_group)
            _group = GetGameObject().AddComponent<Engine::CanvasGroup>();
        _baseAlpha = _group ? _group->alpha : 1.0f;
    }
    if (duration <= 0.0f) {
        Finish();
        return;
    }
    _playing = true;
    _elapsed = 0.0f;
    Apply(fromScale, 0.0f);
}

void MenuTransition::OnUpdate(float)
{
    if (!_playing)
        return;
    // A press ends it: the player who knows the screen does not wait for it.
    if (Engine::Input::IsPointerDown()) {
        Finish();
        return;
    }
    _elapsed += Engine::Time::UnscaledDeltaTime();
    const float u = Engine::Math::Clamp01(_elapsed / duration);
    if (u >= 1.0f) {
        Finish();
        return;
    }
    const float grow = Engine::Easing::Evaluate(Engine::Ease::OutBack, u);
    Apply(fromScale + (1.0f - fromScale) * grow, Engine::Easing::Evaluate(Engine::Ease::OutQuad, u));
}

void MenuTransition::OnDisable()
{
    Finish();
    // Only the object itself being switched off leaves on screen (not its whole interface going, nor the scene).
    if (!GetGameObject().ActiveSelf())
        Engine::UISystem::Instance().FadeOut(GetGameObject(), exitDuration, exitScale);
}

void MenuTransition::Finish()
{
    _playing = false;
    if (_captured)
        Apply(1.0f, 1.0f);
}

void MenuTransition::Apply(float scaleFactor, float alphaFactor)
{
    GetTransform().SetLocalScale(_baseScale * scaleFactor);
    if (_group)
        _group->alpha = _baseAlpha * alphaFactor;
}

} // namespace Quorvel
