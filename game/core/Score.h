#pragma once

#include "game/core/QVSingleton.h"

#include "engine/scene/Ref.h"

namespace Engine {
class Text;
class TweenAnimation;
} // namespace Engine

namespace Quorvel {

/// The on-screen diamond counter, and the game's running diamond balance: loaded from the save data when the
/// game starts, raised by collected diamonds, lowered by purchases, saved on a win or a purchase and when the
/// application pauses or quits. Every change stops at the ends of the integer range instead of wrapping.
class Score final : public QVSingleton<Score> {
    QV_COMPONENT(Score, QVSingleton<Score>)
public:
    int GetScore() const { return _score; }
    /// Sets the counter without touching the display (callers follow with UpdateScore).
    void SetScore(int value) { _score = value; }

    /// Adds `value` (which may be negative), shows it and plays the pop.
    void AddScore(int value);
    /// Subtracts `value`, never below 0, and shows it; no pop.
    void RemoveScore(int value);
    /// Multiplies the counter by `value`, shows it and plays the pop.
    void MultiplyScore(int value);
    /// Shows the counter as a plain decimal number.
    void UpdateScore();

    static void Describe(Engine::TypeDescription<Score>& d);

protected:
    void OnCreate() override;

private:
    void Pop();

    /// Counter value at creation, before the game loads the saved diamonds (scene value).
    int _startScore = 10;
    Engine::Ref<Engine::Text> _text;
    /// The pop played when the counter grows; its shape is set in the scene.
    Engine::Ref<Engine::TweenAnimation> _anim;
    int _score = 10;
};

} // namespace Quorvel
