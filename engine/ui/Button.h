#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/base/Color.h"
#include "engine/scene/Event.h"
#include "engine/scene/Ref.h"

#include <utility>

namespace Engine {

class Graphic;
template <class T>
class TypeDescription;
template <class E>
struct EnumNames;

/// Which key presses a button for players without a touch screen.
enum class ButtonShortcut : uint8_t {
    None,
    Submit, // Space or Enter: the screen's main button
    Cancel, // Escape: back
};

enum class ButtonState : uint8_t { Normal, Highlighted, Pressed, Disabled };

/// A pressable control. A press that begins on the button and is released over it clicks; releasing
/// elsewhere does not. The state tints the target graphic:
///
///   | interactable | pointer down on it | pointer over it | state       |
///   |--------------|--------------------|-----------------|-------------|
///   | no           | any                | any             | Disabled    |
///   | yes          | yes                | yes             | Pressed     |
///   | yes          | yes                | no              | Normal      |
///   | yes          | no                 | yes (mouse)     | Highlighted |
///   | yes          | no                 | no              | Normal      |
///
/// The press logic takes no part in drawing: the input router (or a test) calls the Pointer* operations.
class Button final : public Behaviour {
    QV_COMPONENT(Button, Behaviour)
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic; // tinted; the graphic on the button's own object when left unset
    Color normalColor = Color::White();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float fadeDuration = 0.1f; // seconds of real time for a tint change
    ButtonShortcut keyboardShortcut = ButtonShortcut::None;

    /// Raised on every click. Subscribe with an owner to get a token for Unsubscribe; Clear removes them all.
    Event<> onClick;

    /// The flag, the object active and the button enabled, and every canvas group above letting presses through.
    bool IsInteractable() const;
    void SetInteractable(bool value);
    ButtonState CurrentState() const;
    bool IsPressed() const { return _pressed; }
    /// The tinted graphic: targetGraphic, or the graphic on the button's own object.
    Graphic* GetTargetGraphic() const;

    /// Clicks as a completed press would (keyboard shortcuts, the autoplay bot); false when not interactable.
    bool Click();

    /// A press begins on the button.
    void PointerDown();
    /// The pressing pointer moved; `inside` tells whether it is still over the button.
    void PointerMove(bool inside);
    /// The press ends; clicks when released over the button and still interactable.
    void PointerUp(bool inside);
    /// The press is abandoned (touch cancelled, button hidden): no click.
    void PointerCancel();
    /// A mouse hovers over the button without pressing.
    void SetHovered(bool hovered);

    /// Brings the target graphic's tint to the current state (fading unless `instant`).
    void RefreshTint(bool instant = false);

    static void Describe(TypeDescription<Button>& d);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    bool _pressed = false;
    bool _pointerInside = false;
    bool _hovered = false;
};

template <>
struct EnumNames<ButtonShortcut> {
    static constexpr std::pair<const char*, ButtonShortcut> values[] = {
        {"None", ButtonShortcut::None},
        {"Submit", ButtonShortcut::Submit},
        {"Cancel", ButtonShortcut::Cancel},
    };
};

} // namespace Engine
