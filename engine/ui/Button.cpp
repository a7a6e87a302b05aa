/*
 * Turns pointer, hover and shortcut input into button states, tints and click events. Three
 * private flags hold the input; CurrentState combines them with IsInteractable, which also asks
 * the canvas groups above, and RefreshTint shows the result on the target graphic. UISystem knows
 * a button only between OnEnable and OnDisable. A pointer click needs PointerDown first and then
 * PointerUp inside, while Click skips the press.
 */
#include "engine/ui/Button.h"

#include "engine/assets/TypeDescription.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UISystem.h"

namespace Engine {

QV_REGISTER_COMPONENT(Button)

void Button::Describe(TypeDescription<Button>& d)
{
    d.Field("interactable", &Button::interactable)
        .Field("targetGraphic", &Button::targetGraphic)
        .Field("normalColor", &Button::normalColor)
        .Field("highlightedColor", &Button::highlightedColor)
        .Field("pressedColor", &Button::pressedColor)
        .Field("disabledColor", &Button::disabledColor)
        .Field("fadeDuration", &Button::fadeDuration)
        .Field("keyboardShortcut", &Button::keyboardShortcut);
}

void Button::OnCreate()
{
    // A graphic assigned beforehand is kept; only an unset target falls back to this object's own.
    if (!targetGraphic)
        targetGraphic = GetComponent<Graphic>();
}

void Button::OnEnable()
{
    UISystem::Instance().AddButton(this);
    RefreshTint(true);
}

void Button::OnDisable()
{
    // Forget the input first, so a press cut short by disabling cannot click after the button is
    // enabled again.
    _pressed = _pointerInside = _hovered = false;
    UISystem::Instance().RemoveButton(this);
    RefreshTint(true);
}

bool Button::IsInteractable() const
{
    if (!interactable || !IsActiveAndEnabled())
        return false;
    // The walk starts at the button's own object, so a group placed on it counts too.
    for (const Transform* t = &GetTransform(); t; t = t->Parent()) {
        const CanvasGroup* group = t->GetGameObject().GetComponent<CanvasGroup>();
        // A disabled group is passed over entirely, including its ignoreParentGroups.
        if (!group || !group->Enabled())
            continue;
        // Tested before ignoreParentGroups: such a group shuts out those above it but still
        // applies its own flag.
        if (!group->interactable)
            return false;
        if (group->ignoreParentGroups)
            break;
    }
    return true;
}

void Button::SetInteractable(bool value)
{
    interactable = value;
    // Ends the press for good: switching back on before the release does not bring the click back.
    if (!value)
        _pressed = false;
    RefreshTint();
}

ButtonState Button::CurrentState() const
{
    if (!IsInteractable())
        return ButtonState::Disabled;
    // A press outranks hovering, so dragging off the button gives Normal even while _hovered is
    // set.
    if (_pressed)
        return _pointerInside ? ButtonState::Pressed : ButtonState::Normal;
    return _hovered ? ButtonState::Highlighted : ButtonState::Normal;
}

Graphic* Button::GetTargetGraphic() const
{
    return targetGraphic ? targetGraphic.Get() : GetComponent<Graphic>();
}

void Button::RefreshTint(bool instant)
{
    Graphic* graphic = GetTargetGraphic();
    if (!graphic)
        return;
    Color target = normalColor;
    switch (CurrentState()) {
    case ButtonState::Normal:
        target = normalColor;
        break;
    case ButtonState::Highlighted:
        target = highlightedColor;
        break;
    case ButtonState::Pressed:
        target = pressedColor;
        break;
    case ButtonState::Disabled:
        target = disabledColor;
        break;
    }
    // The state is worked out afresh on each call, so a changed canvas group shows at the next
    // refresh.
    graphic->CrossFadeTint(target, instant ? 0.0f : fadeDuration);
}

bool Button::Click()
{
    if (!IsInteractable())
        return false;
    onClick.Raise();
    return true;
}

void Button::PointerDown()
{
    if (!IsInteractable())
        return;
    _pressed = true;
    _pointerInside = true;
    RefreshTint();
}

void Button::PointerMove(bool inside)
{
    if (!_pressed)
        return;
    _pointerInside = inside;
    RefreshTint();
}

void Button::PointerUp(bool inside)
{
    // Decided before the flags are cleared below, since it depends on _pressed.
    const bool click = _pressed && inside && IsInteractable();
    _pressed = false;
    _pointerInside = false;
    RefreshTint();
    // Last: a listener may hide or destroy this button.
    if (click)
        onClick.Raise();
}

void Button::PointerCancel()
{
    _pressed = false;
    _pointerInside = false;
    RefreshTint();
}

void Button::SetHovered(bool hovered)
{
    if (_hovered == hovered)
        return;
    _hovered = hovered;
    RefreshTint();
}

} // namespace Engine
