#include "engine/input/GestureSystem.h"

#include "engine/base/Screen.h"
#include "engine/base/Time.h"
#include "engine/input/Input.h"
#include "engine/input/PanGestureRecognizer.h"

#include <algorithm>

namespace Engine {

GestureSystem& GestureSystem::Instance()
{
    // Never destroyed: recognisers held by static objects may leave it during teardown.
    static GestureSystem* system = new GestureSystem();
    return *system;
}

GestureSystem::GestureSystem() = default;

void GestureSystem::Add(PanGestureRecognizer* recognizer)
{
    if (recognizer && !Contains(recognizer))
        _recognizers.push_back(recognizer);
}

void GestureSystem::Remove(PanGestureRecognizer* recognizer)
{
    std::erase(_recognizers, recognizer);
}

bool GestureSystem::Contains(const PanGestureRecognizer* recognizer) const
{
    return std::find(_recognizers.begin(), _recognizers.end(), recognizer) != _recognizers.end();
}

template <class F>
void GestureSystem::ForEach(F&& action)
{
    // Callbacks may create or destroy recognisers: walk a copy and skip those gone meanwhile.
    const std::vector<PanGestureRecognizer*> snapshot = _recognizers;
    for (PanGestureRecognizer* recognizer : snapshot)
        if (Contains(recognizer))
            action(*recognizer);
}

void GestureSystem::PointerDown(int pointerId, Vector2 position)
{
    ForEach([&](PanGestureRecognizer& r) { r.PointerDown(pointerId, position); });
}

void GestureSystem::PointerMove(int pointerId, Vector2 position)
{
    ForEach([&](PanGestureRecognizer& r) { r.PointerMove(pointerId, position); });
}

void GestureSystem::PointerUp(int pointerId, Vector2 position)
{
    ForEach([&](PanGestureRecognizer& r) { r.PointerUp(pointerId, position); });
}

void GestureSystem::PointerCancel(int pointerId)
{
    ForEach([&](PanGestureRecognizer& r) { r.PointerCancel(pointerId); });
}

void GestureSystem::SteerWithKeys()
{
    auto held = [](Key a, Key b) {
        return Input::GetKey(a) || Input::GetKeyDown(a) || Input::GetKey(b) || Input::GetKeyDown(b);
    };
    const bool left = held(Key::Left, Key::A);
    const bool right = held(Key::Right, Key::D);
    if (!left && !right)
        return;
    const float screenHeight = static_cast<float>(Screen::Height());
    if (!_keyboardActive) {
        _keyboardActive = true;
        _keyboardPosition = Vector2(static_cast<float>(Screen::Width()) * 0.5f, screenHeight * 0.5f);
    }
    // Pressed again every frame: a recogniser made, or switched back on, while the key is held joins in
    // (the others already hold a pointer and ignore it).
    PointerDown(KEYBOARD_POINTER_ID, _keyboardPosition);
    const float direction = (right ? 1.0f : 0.0f) - (left ? 1.0f : 0.0f);
    _keyboardPosition.x += direction * keyboardSteerSpeed * screenHeight * Time::UnscaledDeltaTime();
    PointerMove(KEYBOARD_POINTER_ID, _keyboardPosition);
}

void GestureSystem::OnStage(FrameStage stage)
{
    if (stage != FrameStage::Input)
        return;
    // Owners that went away take their gestures with them; inactive ones drop the press they had.
    std::erase_if(_recognizers, [](const PanGestureRecognizer* r) { return r->OwnerRemoved(); });
    ForEach([](PanGestureRecognizer& r) {
        if (r.HasPointer() && !r.IsListening())
            r.Cancel();
    });

    SteerWithKeys();
    ForEach([](PanGestureRecognizer& r) { r.Flush(); });

    const bool steering = Input::GetKey(Key::Left) || Input::GetKey(Key::Right) || Input::GetKey(Key::A) ||
                          Input::GetKey(Key::D);
    if (_keyboardActive && !steering) {
        _keyboardActive = false;
        PointerUp(KEYBOARD_POINTER_ID, _keyboardPosition);
    }
}

void GestureSystem::OnEngineReset()
{
    _recognizers.clear();
    _keyboardActive = false;
}

} // namespace Engine
