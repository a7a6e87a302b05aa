#pragma once

#include "game/ui/AMenu.h"

#include "engine/scene/Ref.h"

#include <vector>

namespace Engine {
class Button;
class GameObject;
class Text;
} // namespace Engine

namespace Quorvel {

/// The screen of a won level. It counts up the diamonds the run took out of the level's, lights a star for each
/// step of that share (LevelProgress::Stars) and throws confetti. Its button leads home, where the next level is
/// waiting.
class MenuWin final : public AMenu {
    QV_COMPONENT(MenuWin, AMenu)
public:
    /// Seconds of real time the tally takes to count up; each star then lights STAR_STEP later than the last.
    static constexpr float TALLY_SECONDS = 1.0f;
    static constexpr float STAR_STEP = 0.25f;

    /// Set in the scene: continues to the home screen after a won level.
    Engine::Ref<Engine::Button> bNext;
    /// Set in the scene (optional): the stars, left to right.
    std::vector<Engine::Ref<Engine::Text>> stars;
    /// Set in the scene (optional): the diamond tally, "12 / 30".
    Engine::Ref<Engine::Text> tDiamonds;
    /// Set in the scene (optional): the confetti, active while the screen shows.
    Engine::Ref<Engine::GameObject> confetti;

    /// The stars this win earned (known from the moment the screen shows).
    int EarnedStars() const { return _earned; }
    /// The stars lit so far and the diamonds the tally shows so far.
    int LitStars() const { return _lit; }
    int TalliedDiamonds() const { return _tallied; }
    /// Ends the count at once: every figure at its final value.
    void FinishTally();

    static void Describe(Engine::TypeDescription<MenuWin>& d);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;
    void OnUpdate(float dt) override;

private:
    void ShowTally();
    void ShowStars();

    float _elapsed = 0.0f;
    int _taken = 0;
    int _total = 0;
    int _earned = 0;
    int _lit = 0;
    int _tallied = 0;
};

} // namespace Quorvel
