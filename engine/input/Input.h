#pragma once

#include "engine/scene/FrameSystem.h"
#include "engine/base/Math.h"
#include "engine/scene/Ref.h"
#include "engine/input/InputEvents.h"

#include <array>
#include <vector>

namespace Engine {

class Button;

/// Pointer and keyboard input. The window pushes events whenever they come; they take effect at the start of
/// the next frame (Input stage), in the order they came:
/// - a press on an interactable button (the topmost hit) belongs to that button until released: it clicks
///   when released over it, and its movement never reaches the gestures;
/// - every other press and its movement go to the gesture recognisers (the steering drag);
/// - Space and Enter click the screen's Submit button, Escape its Cancel button.
class Input : public FrameSystem {
public:

    static Input& Instance();

    void PushPointer(const PointerEvent& event);
    void PushKey(const KeyEvent& event);

    /// Held now.
    static bool GetKey(Key key);
    /// Went down / up during this frame (a press and release between two frames gives both).
    static bool GetKeyDown(Key key);
    static bool GetKeyUp(Key key);

    /// Last known position of any pointer, window pixels (origin top left).
    static Vector2 PointerPosition();
    /// Some pointer is pressed.
    static bool IsPointerDown();
    /// The button a pointer is pressing, or nullptr.
    static Button* PressedButton(int pointerId = 0);

    /// Queue events as the window would (tests, autoplay bot); they apply at the next Input stage.
    static void SimulatePointer(PointerPhase phase, Vector2 position, int pointerId = 0);
    static void SimulateKey(Key key, bool pressed);
    /// A press and release at one point, in the same frame.
    static void SimulateTap(Vector2 position, int pointerId = 0);

    void OnStage(FrameStage stage) override;
    void OnEngineReset() override;

private:
    struct PendingEvent {
        bool isKey = false;
        PointerEvent pointer;
        KeyEvent key;
    };
    struct PointerState {
        int id = 0;
        bool down = false;
        bool toGestures = false; // the press went to the gestures
        Ref<Button> button;      // the press went to this button
    };

    Input();
    void ApplyKey(const KeyEvent& event);
    void ApplyPointer(const PointerEvent& event);
    PointerState& StateOf(int pointerId);
    void SetHovered(Button* button);

    std::vector<PendingEvent> _pending;
    std::array<bool, static_cast<size_t>(Key::Count)> _held{};
    std::array<bool, static_cast<size_t>(Key::Count)> _down{};
    std::array<bool, static_cast<size_t>(Key::Count)> _up{};
    std::vector<PointerState> _pointers;
    Ref<Button> _hovered;
    Vector2 _pointerPosition{0.0f};
};

} // namespace Engine
