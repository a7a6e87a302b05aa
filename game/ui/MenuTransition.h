#pragma once

#include "game/core/QVBehaviour.h"

#include "engine/base/Math.h"

namespace Engine {
class CanvasGroup;
} // namespace Engine

namespace Quorvel {

/// The entrance and exit of a screen or popup: each time its object becomes active it grows from a little
/// smaller and fades in over a few tenths of a second of real time (a paused game or an ad's stopped clock do
/// not hold it back); a press anywhere finishes it at once. It always ends on the scale and alpha the object had
/// before, so a screen shown twice looks the same both times. When the object is deactivated it goes at once
/// for the game (no steps, no presses) while the interface keeps drawing it shrinking and fading out.
class MenuTransition final : public QVBehaviour {
    QV_COMPONENT(MenuTransition, QVBehaviour)
public:
    /// Seconds of the entrance.
    float duration = 0.25f;
    /// The share of its scale the object starts from.
    float fromScale = 0.88f;
    /// Seconds of the exit (0: none) and the share of its scale it shrinks to.
    float exitDuration = 0.18f;
    float exitScale = 0.92f;

    bool IsPlaying() const { return _playing; }
    /// Jumps to the end: the object's own scale and alpha.
    void Finish();

    static void Describe(Engine::TypeDescription<MenuTransition>& d);

protected:
    void OnEnable() override;
    void OnUpdate(float dt) override;
    void OnDisable() override;

private:
    void Apply(float scaleFactor, float alphaFactor);

    bool _captured = false;
    bool _playing = false;
    float _elapsed = 0.0f;
    Engine::Vector3 _baseScale{1.0f};
    float _baseAlpha = 1.0f;
    Engine::CanvasGroup* _group = nullptr;
};

} // namespace Quorvel
