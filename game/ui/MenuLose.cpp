/*
 * Shows how far the lost run went each time the screen is enabled, and sends its one button home
 * through the interstitial gate.
 */
#include "game/ui/MenuLose.h"

#include "game/core/Game.h"
#include "game/core/LevelProgress.h"
#include "game/ui/MenuNavigation.h"

#include "engine/assets/TypeDescription.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Quorvel {

QV_REGISTER_COMPONENT(MenuLose)

void MenuLose::Describe(Engine::TypeDescription<MenuLose>& d)
{
    d.Field("bRetry", &MenuLose::bRetry)
        .Field("tMessage", &MenuLose::tMessage)
        .Field("iProgress", &MenuLose::iProgress)
        .Field("tProgress", &MenuLose::tProgress);
}

void MenuLose::OnEnable()
{
    // Without a level the progress counts as zero. The message, the bar and the percentage all
    // take this one value, so they cannot disagree, and each is skipped when the scene leaves it
    // unset.
    const LevelProgress* level = LevelProgress::Instance().Get();
    const float progress = level ? level->GetProgress() : 0.0f;
    if (tMessage)
        tMessage->SetText(LevelProgress::LoseMessage(progress));
    if (iProgress)
        iProgress->fillAmount = progress;
    if (tProgress)
        tProgress->SetText(LevelProgress::PercentLabel(progress));
}

void MenuLose::OnStart()
{
    bRetry->onClick.Subscribe(this, [] {
        MenuNavigation::ThroughInterstitial([] { GAME->SetState(Game::States::Home); });
    });
}

} // namespace Quorvel
