/*
 * Queues pointer and key events and plays them back in the Input stage of the frame, turning them
 * into key flags, button presses and gestures. The Push and Simulate calls do no more than queue,
 * so their effect shows after the next OnStage. There ApplyKey updates the held, down and up flags
 * and may click a shortcut button, while ApplyPointer gives each press to one receiver, a button
 * or the gesture system, and later events of that press go to the same one. The static queries
 * read this state through the single Instance.
 */
#include "engine/input/Input.h"

#include "engine/input/GestureSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/UISystem.h"

#include <algorithm>

namespace Engine {

namespace {

size_t KeyIndex(Key key)
{
    return static_cast<size_t>(key);
}

bool ValidKey(Key key)
{
    return KeyIndex(key) < static_cast<size_t>(Key::Count);
}

} // namespace

Input& Input::Instance()
{
    // Never deleted, so the static queries still work while other static objects are torn down.
    static Input* input = new Input();
    return *input;
}

Input::Input() = default;

void Input::PushPointer(const PointerEvent& event)
{
    PendingEvent pending;
    pending.pointer = event;
    _pending.push_back(pending);
}

void Input::PushKey(const KeyEvent& event)
{
    // ApplyKey indexes the flag arrays without a check, so out-of-range keys have to be stopped
    // here.
    if (!ValidKey(event.key))
        return;
    PendingEvent pending;
    pending.isKey = true;
    pending.key = event;
    _pending.push_back(pending);
}

bool Input::GetKey(Key key)
{
    return ValidKey(key) && Instance()._held[KeyIndex(key)];
}

bool Input::GetKeyDown(Key key)
{
    return ValidKey(key) && Instance()._down[KeyIndex(key)];
}

bool Input::GetKeyUp(Key key)
{
    return ValidKey(key) && Instance()._up[KeyIndex(key)];
}

Vector2 Input::PointerPosition()
{
    return Instance()._pointerPosition;
}

bool Input::IsPointerDown()
{
    const auto& pointers = Instance()._pointers;
    return std::any_of(pointers.begin(), pointers.end(), [](const PointerState& p) { return p.down; });
}

Button* Input::PressedButton(int pointerId)
{
    for (const PointerState& p : Instance()._pointers)
        if (p.id == pointerId && p.down)
            return p.button.Get();
    return nullptr;
}

void Input::SimulatePointer(PointerPhase phase, Vector2 position, int pointerId)
{
    Instance().PushPointer({pointerId, phase, position});
}

void Input::SimulateKey(Key key, bool pressed)
{
    Instance().PushKey({key, pressed});
}

void Input::SimulateTap(Vector2 position, int pointerId)
{
    // Both events are played back in the same stage, so this pointer is up again once that stage
    // has run.
    SimulatePointer(PointerPhase::Down, position, pointerId);
    SimulatePointer(PointerPhase::Up, position, pointerId);
}

Input::PointerState& Input::StateOf(int pointerId)
{
    for (PointerState& p : _pointers)
        if (p.id == pointerId)
            return p;
    // Growing the vector may move its contents, so a reference returned earlier must not be used
    // after a call that adds a new id.
    _pointers.push_back({});
    _pointers.back().id = pointerId;
    return _pointers.back();
}

void Input::SetHovered(Button* button)
{
    Button* previous = _hovered.Get();
    if (previous == button)
        return;
    _hovered = button;
    if (previous)
        previous->SetHovered(false);
    if (button)
        button->SetHovered(true);
}

void Input::ApplyKey(const KeyEvent& event)
{
    const size_t index = KeyIndex(event.key);
    if (event.pressed) {
        // Key repeat from the window is not a new press.
        if (_held[index])
            return;
        _held[index] = true;
        // A press and release in one batch leave held false but down and up both true, so a quick
        // tap is still seen that frame.
        _down[index] = true;
    } else {
        if (!_held[index])
            return;
        _held[index] = false;
        _up[index] = true;
    }
    if (!event.pressed)
        return;
    // The flags are already set here, so a click handler that reads GetKeyDown sees this press.
    UISystem& ui = UISystem::Instance();
    if (event.key == Key::Space || event.key == Key::Enter) {
        if (Button* button = ui.FindShortcutButton(ButtonShortcut::Submit))
            button->Click();
    } else if (event.key == Key::Escape) {
        if (Button* button = ui.FindShortcutButton(ButtonShortcut::Cancel))
            button->Click();
    }
}

void Input::ApplyPointer(const PointerEvent& event)
{
    _pointerPosition = event.position;
    UISystem& ui = UISystem::Instance();
    GestureSystem& gestures = GestureSystem::Instance();
    PointerState& state = StateOf(event.pointerId);
    const int id = event.pointerId;

    switch (event.phase) {
    case PointerPhase::Down: {
        if (state.down)
            return; // a second press without a release: the first one still counts
        SetHovered(nullptr);
        state.down = true;
        // A button that is already pressed, for instance by another finger, is not pressed twice;
        // the new pointer goes to the gestures instead.
        if (Button* button = ui.RaycastButton(event.position); button && !button->IsPressed()) {
            state.button = button;
            state.toGestures = false;
            button->PointerDown();
        } else {
            state.button = nullptr;
            state.toGestures = true;
            gestures.PointerDown(id, event.position);
        }
        return;
    }
    case PointerPhase::Move:
        if (!state.down) {
            // Only a mouse moves without pressing.
            SetHovered(ui.RaycastButton(event.position));
            return;
        }
        // The button learns whether the pointer is still over it, and it stays the receiver even
        // when the drag crosses another button.
        if (Button* button = state.button.Get())
            button->PointerMove(ui.RaycastButton(event.position) == button);
        else if (state.toGestures)
            gestures.PointerMove(id, event.position);
        return;
    case PointerPhase::Up: {
        if (!state.down)
            return;
        const Ref<Button> button = state.button;
        const bool toGestures = state.toGestures;
        // The state is reset before the receiver is told, so handlers find this pointer up; the
        // copies above keep the receiver known.
        state = PointerState{};
        state.id = id;
        if (Button* pressed = button.Get())
            pressed->PointerUp(ui.RaycastButton(event.position) == pressed);
        else if (toGestures)
            gestures.PointerUp(id, event.position);
        return;
    }
    case PointerPhase::Cancel: {
        if (!state.down)
            return;
        const Ref<Button> button = state.button;
        const bool toGestures = state.toGestures;
        state = PointerState{};
        state.id = id;
        if (Button* pressed = button.Get())
            pressed->PointerCancel();
        else if (toGestures)
            gestures.PointerCancel(id);
        return;
    }
    }
}

void Input::OnStage(FrameStage stage)
{
    if (stage != FrameStage::Input)
        return;
    // Down and up flags last from one Input stage to the next, so they are cleared before new
    // events are applied.
    _down.fill(false);
    _up.fill(false);
    // Handlers run from here may push further events (a bot reacting to a click): those wait a frame.
    std::vector<PendingEvent> events;
    events.swap(_pending);
    for (const PendingEvent& event : events) {
        if (event.isKey)
            ApplyKey(event.key);
        else
            ApplyPointer(event.pointer);
    }
}

void Input::OnEngineReset()
{
    // Forgets presses and hover without telling the buttons or gestures about it.
    _pending.clear();
    _held.fill(false);
    _down.fill(false);
    _up.fill(false);
    _pointers.clear();
    _hovered = nullptr;
    _pointerPosition = Vector2(0.0f);
}

} // namespace Engine
