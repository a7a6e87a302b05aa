/*
 * Plays back the result of a won level. Enabling the screen takes a snapshot of the run's diamonds
 * and the stars they earn, and each update then moves the shown figures towards it, first the
 * count and then the stars. One clock, _elapsed, drives both phases, while ShowTally and ShowStars
 * draw whatever _tallied and _lit hold. A press skips to the end through FinishTally.
 */
#include "game/ui/MenuWin.h"

#include "game/core/Game.h"
#include "game/core/LevelProgress.h"
#include "game/services/QVManager.h"
#include "game/services/SoundManager.h"
#include "game/ui/MenuNavigation.h"

#include "engine/assets/TypeDescription.h"
#include "engine/base/Color.h"
#include "engine/base/Math.h"
#include "engine/base/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <string>

namespace Quorvel {

QV_REGISTER_COMPONENT(MenuWin)

namespace {
const Engine::Color STAR_LIT = Engine::Color(1.0f, 0.776f, 0.161f, 1.0f);
const Engine::Color STAR_DARK = Engine::Color(0.05f, 0.09f, 0.19f, 0.45f);
} // namespace

void MenuWin::Describe(Engine::TypeDescription<MenuWin>& d)
{
    d.Field("bNext", &MenuWin::bNext)
        .Field("stars", &MenuWin::stars)
        .Field("tDiamonds", &MenuWin::tDiamonds)
        .Field("confetti", &MenuWin::confetti);
}

void MenuWin::OnStart()
{
    bNext->onClick.Subscribe(this, [] {
        MenuNavigation::ThroughInterstitial([] { GAME->SetState(Game::States::Home); });
    });
}

void MenuWin::OnEnable()
{
    // Without a progress object the screen shows "0 / 0" and takes its stars from those zeros.
    const LevelProgress* progress = LevelProgress::Instance().Get();
    _taken = progress ? progress->DiamondsTaken() : 0;
    _total = progress ? progress->DiamondsTotal() : 0;
    _earned = LevelProgress::Stars(_taken, _total);
    _elapsed = 0.0f;
    _lit = 0;
    _tallied = 0;
    // Drawn with both counters at zero, so a screen shown again does not start on the figures of
    // its last showing.
    ShowTally();
    ShowStars();
    if (confetti)
        confetti->SetActive(true);
}

void MenuWin::OnDisable()
{
    if (confetti)
        confetti->SetActive(false);
}

void MenuWin::OnUpdate(float)
{
    // The goal is the smaller of the earned stars and the labels in the scene; with the full
    // earned count, a scene with fewer labels would never reach the early return below.
    const int starsShown = static_cast<int>(std::min<size_t>(stars.size(), static_cast<size_t>(_earned)));
    if (_tallied >= _taken && _lit >= starsShown)
        return;
    // A press shows the result at once.
    if (Engine::Input::IsPointerDown()) {
        FinishTally();
        return;
    }
    // Real time, like the rest of the interface.
    _elapsed += Engine::Time::UnscaledDeltaTime();
    // The cast rounds down: with 12 taken, 0.5 s gives 6, and the full 12 waits for the whole
    // second. With nothing taken the count stays 0, so the division by _taken below is not
    // reached.
    const int tallied = _taken <= 0 ? 0
                                    : static_cast<int>(static_cast<float>(_taken) *
                                                       Engine::Math::Clamp01(_elapsed / TALLY_SECONDS));
    if (tallied != _tallied) {
        _tallied = std::min(tallied, _taken);
        ShowTally();
        if (QVMANAGER && QVMANAGER->soundManager)
            QVMANAGER->soundManager->PlayEffect("Gems", 0.12f, 1.6f + 0.6f * static_cast<float>(_tallied) /
                                                                           static_cast<float>(_taken),
                                                "", 0.05f);
    }
    // The first star falls due at 1.0 s and the second at 1.25 s. Shortly before 1.0 s the cast
    // rounds a negative fraction up to 0 and this already gives 1, which is why the time is tested
    // as well.
    const int lit = std::min(starsShown, static_cast<int>((_elapsed - TALLY_SECONDS) / STAR_STEP) + 1);
    if (_elapsed >= TALLY_SECONDS && lit > _lit) {
        _lit = lit;
        ShowStars();
        // After a long frame several stars can light together; the last one gets the punch, and
        // one sound plays for them all.
        if (Engine::Text* star = stars[static_cast<size_t>(_lit - 1)].Get())
            Engine::Tweens::PunchScale(star->GetTransform(), Engine::Vector3(0.45f), 0.35f, 6, 0.8f).SetUpdate(true);
        if (QVMANAGER && QVMANAGER->soundManager)
            QVMANAGER->soundManager->PlayEffect("Bonus", 0.5f, 0.9f + 0.15f * static_cast<float>(_lit), "", 0.03f);
    }
}

void MenuWin::FinishTally()
{
    _elapsed = TALLY_SECONDS + STAR_STEP * static_cast<float>(stars.size());
    _tallied = _taken;
    _lit = static_cast<int>(std::min<size_t>(stars.size(), static_cast<size_t>(_earned)));
    ShowTally();
    ShowStars();
}

void MenuWin::ShowTally()
{
    if (Engine::Text* text = tDiamonds.Get())
        text->SetText(std::to_string(_tallied) + " / " + std::to_string(_total));
}

void MenuWin::ShowStars()
{
    for (size_t i = 0; i < stars.size(); ++i)
        if (Engine::Text* star = stars[i].Get())
            star->color = static_cast<int>(i) < _lit ? STAR_LIT : STAR_DARK;
}

} // namespace Quorvel
