#pragma once

#include "game/core/QVBehaviour.h"

#include "engine/scene/Ref.h"

namespace Engine {
class Button;
class GameObject;
class Text;
} // namespace Engine

namespace Quorvel {

/// The pause of a running level, a panel of the in-level overlay. The game's time stands still while the panel
/// shows and during the countdown that follows it, so nothing moves while the player is away or deciding. It
/// pauses by itself when the application loses focus or is minimised, and counts down again when it comes back;
/// the in-level back button opens it too, so leaving a level always asks first.
class MenuPause final : public QVBehaviour {
    QV_COMPONENT(MenuPause, QVBehaviour)
public:
    /// Seconds of real time each number of the countdown stays up.
    static constexpr float COUNTDOWN_STEP = 0.6f;
    static constexpr int COUNTDOWN_FROM = 3;

    // Controls, set in the scene.
    Engine::Ref<Engine::GameObject> panel; // the choice: resume or home
    Engine::Ref<Engine::Button> bResume;
    Engine::Ref<Engine::Button> bHome;
    Engine::Ref<Engine::Text> tCountdown; // "3", "2", "1"

    /// Stops the game's time and shows the choice. Does nothing outside a running level.
    void Pause();
    /// Hides the choice and starts the countdown; the time runs again when it ends.
    void Resume();

    /// Whether the game's time is held here (the choice or the countdown is up).
    bool IsHolding() const { return _holding; }
    bool IsCountingDown() const { return _countdown > 0.0f; }

    static void Describe(Engine::TypeDescription<MenuPause>& d);

protected:
    void OnStart() override;
    void OnUpdate(float dt) override;
    void OnDisable() override;
    void OnApplicationPause(bool paused) override;

private:
    void Release();
    void ShowCountdown();

    bool _holding = false;
    float _savedTimeScale = 1.0f;
    float _countdown = 0.0f;
    /// The pause came with a focus loss, so the return counts down by itself.
    bool _byFocus = false;
};

} // namespace Quorvel
