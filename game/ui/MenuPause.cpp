/*
 * Holds the game's time at scale zero from Pause() until Release(), with a countdown in real time
 * between them. Resume() only starts that countdown; OnUpdate() runs it down and then releases.
 * The button, a focus change and disabling all go through these same steps, and _holding tells
 * whether there is a saved time scale to give back.
 */
#include "game/ui/MenuPause.h"

#include "game/core/Game.h"
#include "game/services/QVManager.h"
#include "game/services/SoundManager.h"
#include "game/ui/MenuNavigation.h"

#include "engine/assets/TypeDescription.h"
#include "engine/base/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

#include <cmath>
#include <string>

namespace Quorvel {

QV_REGISTER_COMPONENT(MenuPause)

void MenuPause::Describe(Engine::TypeDescription<MenuPause>& d)
{
    d.Field("panel", &MenuPause::panel)
        .Field("bResume", &MenuPause::bResume)
        .Field("bHome", &MenuPause::bHome)
        .Field("tCountdown", &MenuPause::tCountdown);
}

void MenuPause::OnStart()
{
    bResume->onClick.Subscribe(this, [this] { Resume(); });
    bHome->onClick.Subscribe(this, [] {
        MenuNavigation::ThroughInterstitial([] { GAME->SetState(Game::States::Home); });
    });
}

void MenuPause::Pause()
{
    if (!GAME || GAME->GetState() != Game::States::Playing)
        return;
    // Pausing again during the countdown must not save the scale a second time: it would store 0,
    // and Release() would leave the game stopped.
    if (!_holding) {
        _holding = true;
        _savedTimeScale = Engine::Time::TimeScale();
        Engine::Time::SetTimeScale(0.0f);
        if (GameUtils::SoundManager* sound = QVMANAGER ? QVMANAGER->soundManager.Get() : nullptr)
            sound->PauseMusic();
    }
    // Cancels a running countdown, which would otherwise release the time behind the open panel.
    _countdown = 0.0f;
    if (tCountdown)
        tCountdown->GetGameObject().SetActive(false);
    if (panel)
        panel->SetActive(true);
}

void MenuPause::Resume()
{
    _byFocus = false;
    if (!_holding)
        return;
    if (panel)
        panel->SetActive(false);
    _countdown = COUNTDOWN_STEP * static_cast<float>(COUNTDOWN_FROM);
    ShowCountdown();
}

void MenuPause::OnUpdate(float)
{
    if (_countdown <= 0.0f)
        return;
    // Real time: the game's own stands still until the countdown is over.
    _countdown -= Engine::Time::UnscaledDeltaTime();
    if (_countdown > 0.0f) {
        ShowCountdown();
        return;
    }
    Release();
}

void MenuPause::ShowCountdown()
{
    if (!tCountdown)
        return;
    // Rounds up so each number stays for a full step: with 1.5 s left, 1.5 / 0.6 = 2.5 shows 3;
    // with 0.5 s left it shows 1.
    const int number = static_cast<int>(std::ceil(_countdown / COUNTDOWN_STEP));
    tCountdown->GetGameObject().SetActive(true);
    tCountdown->SetText(std::to_string(number < 1 ? 1 : number));
}

void MenuPause::Release()
{
    _countdown = 0.0f;
    if (tCountdown)
        tCountdown->GetGameObject().SetActive(false);
    if (panel)
        panel->SetActive(false);
    // Without a hold the current time scale belongs to someone else, so it stays untouched.
    if (!_holding)
        return;
    _holding = false;
    Engine::Time::SetTimeScale(_savedTimeScale);
    if (GameUtils::SoundManager* sound = QVMANAGER ? QVMANAGER->soundManager.Get() : nullptr)
        sound->UnPauseMusic();
}

void MenuPause::OnDisable()
{
    // The level is left (home, or the run ended under a late call): the time must not stay stopped.
    Release();
}

void MenuPause::OnApplicationPause(bool paused)
{
    if (paused) {
        // A choice the player opened before stays up when they come back; any other pause counts itself down.
        _byFocus = !_holding || IsCountingDown();
        // Comes after the test above, because Pause() sets _holding and clears the countdown.
        Pause();
        return;
    }
    // Outside a running level Pause() holds nothing, so _byFocus alone is not enough.
    if (_byFocus && _holding)
        Resume();
    _byFocus = false;
}

} // namespace Quorvel
