#pragma once

#include "engine/scene/FrameSystem.h"
#include "engine/base/Math.h"

#include <vector>

namespace Engine {

class PanGestureRecognizer;

/// Delivers the pointers that no button took to the gesture recognisers, once per frame in the Input stage,
/// and turns the steering keys (arrows, A and D) into a drag at a steady speed through the same path, so
/// the game steers the same way with a keyboard as with a finger.
class GestureSystem : public FrameSystem {
public:
    static constexpr int KEYBOARD_POINTER_ID = -1;   // the drag made by the steering keys
    static constexpr float KEYBOARD_STEER_SPEED = 0.5f; // screen heights per second of real time

    static GestureSystem& Instance();

    /// Recognisers add and remove themselves; adding twice keeps one entry.
    void Add(PanGestureRecognizer* recognizer);
    void Remove(PanGestureRecognizer* recognizer);
    bool Contains(const PanGestureRecognizer* recognizer) const;
    size_t Count() const { return _recognizers.size(); }

    void PointerDown(int pointerId, Vector2 position);
    void PointerMove(int pointerId, Vector2 position);
    void PointerUp(int pointerId, Vector2 position);
    void PointerCancel(int pointerId);

    /// Speed of the keyboard drag in screen heights per second.
    float keyboardSteerSpeed = KEYBOARD_STEER_SPEED;
    bool IsKeyboardSteering() const { return _keyboardActive; }

    void OnStage(FrameStage stage) override;
    void OnEngineReset() override;

private:
    GestureSystem();
    template <class F>
    void ForEach(F&& action);
    void SteerWithKeys();

    std::vector<PanGestureRecognizer*> _recognizers;
    bool _keyboardActive = false;
    Vector2 _keyboardPosition{0.0f};
};

} // namespace Engine
