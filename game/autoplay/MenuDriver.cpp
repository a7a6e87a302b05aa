/*
 * Chooses which button to tap for the ad, panel or game state now showing, and sends the tap as
 * simulated input. See stamps the moment a state begins and forgets the last press; PressWhenDue
 * measures its delays from both, so See has to run before Drive whenever the state changes. On the
 * home screen Drive asks the shop, the bonus offer and the upgrades in that order, and one that
 * returns true keeps the rest, and the play button, untouched for that call. Overlays time their
 * own appearance but share the last press with the screens.
 */
#include "game/autoplay/MenuDriver.h"

#include "game/core/DataManager.h"
#include "game/core/QVBehaviour.h"
#include "game/core/ResourcesManager.h"
#include "game/progression/MenuSkins.h"
#include "game/progression/MenuSkinsButton.h"
#include "game/progression/SkinManager.h"
#include "game/services/GdprManager.h"
#include "game/services/QVManager.h"
#include "game/services/RateManager.h"
#include "game/services/SettingManager.h"
#include "game/services/sdk/HouseAdSdk.h"
#include "game/services/sdk/HouseAdView.h"
#include "game/ui/MenuHome.h"
#include "game/pickups/BonusManager.h"
#include "game/pickups/Bonuses.h"
#include "game/progression/UI_Upgrade.h"
#include "game/progression/Upgrade.h"
#include "game/progression/UpgradeManager.h"
#include "game/ui/MenuLose.h"
#include "game/ui/MenuWin.h"

#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"

#include <vector>

namespace Quorvel {

using namespace Engine;

bool MenuDriver::HandleOverlays(double now)
{
    Button* close = nullptr;
    bool shown = false;
    // An open ad comes first; the framework's panels are only looked at when there is none.
    if (GameUtils::HouseAdView* ad = GameUtils::HouseAdSdk::Instance().FullscreenView(); ad && !ad->IsClosed()) {
        shown = true;
        // A video asked for a bonus is watched to its reward; any other is skipped.
        close = ad->CloseButton() ? ad->CloseButton() : _bonusAsked ? nullptr : ad->SkipButton();
    } else if (GameUtils::QVManager* framework = QVBehaviour::QVMANAGER.Get()) {
        // The framework's panels, answered the quickest way: accept, not now, close.
        if (GameUtils::GdprManager* consent = framework->gdprManager.Get(); consent && consent->IsShow()) {
            shown = true;
            close = consent->bAcceptAll.Get();
        } else if (GameUtils::RateManager* rate = framework->rateManager.Get(); rate && rate->IsShow()) {
            shown = true;
            close = rate->bLater.Get();
        } else if (GameUtils::SettingManager* settings = framework->settingManager.Get();
                   settings && settings->IsShow()) {
            shown = true;
            close = settings->bClose.Get();
        }
    }
    if (!shown) {
        _overlaySince = -1.0;
        return false;
    }
    // Negative means nothing was up on the previous call. With a 0.4 s delay, an overlay first
    // seen at 10.0 is tapped from about 10.4, and again 2 s later if it is still there.
    if (_overlaySince < 0.0)
        _overlaySince = now;
    // Without a usable button Tap fails and the press time stays as it was, so the next call
    // simply tries again.
    if (now - _overlaySince >= buttonDelay && (_lastPress < 0.0 || now - _lastPress >= PRESS_AGAIN_AFTER) &&
        Tap(close))
        _lastPress = now;
    return true;
}

bool MenuDriver::See(Game::States state, double now)
{
    if (state == _seenState)
        return false;
    _seenState = state;
    _stateSince = now;
    // Lets the new screen's first press go out after buttonDelay alone, without the repeat wait of
    // a press on the old screen.
    _lastPress = -1.0;
    return true;
}

void MenuDriver::Drive(Game::States state, double now, bool ready)
{
    Game* game = QVBehaviour::GAME.Get();
    switch (state) {
    case Game::States::Home:
        if (HandleShop(now))
            break;
        if (HandleBonuses(now) || HandleUpgrades(now))
            break;
        // Like a player who looks before tapping: the run is ready to be watched first.
        if (!ready && now - _stateSince < HOME_WATCH_LIMIT)
            break;
        // An upgrade tapped moments ago holds this back too: both go through PressWhenDue, which
        // lets nothing out for 2 s after a press.
        if (auto* home = dynamic_cast<MenuHome*>(game->menuHome.Get()))
            PressWhenDue(home->bPlay.Get(), now);
        break;
    case Game::States::Win:
        if (auto* win = dynamic_cast<MenuWin*>(game->menuWin.Get()))
            PressWhenDue(win->bNext.Get(), now);
        break;
    case Game::States::Lose:
        if (auto* lose = dynamic_cast<MenuLose*>(game->menuLose.Get()))
            PressWhenDue(lose->bRetry.Get(), now);
        break;
    case Game::States::Playing:
    case Game::States::None:
        break;
    }
}

int MenuDriver::CheapestAffordable(std::string& label)
{
    int cheapest = 0;
    const int diamonds = QVBehaviour::DATAMANAGER->GetGems();
    for (const TemplateRef& character : QVBehaviour::RESOURCESMANAGER->characters) {
        const ResourcesManager::CharacterEntry entry = ResourcesManager::ReadCharacter(*character);
        // Free entries are skipped, which keeps 0 unambiguous as the result for nothing found.
        if (entry.cost <= 0 || entry.cost > diamonds || QVBehaviour::DATAMANAGER->IsUnlockCharacter(entry.label))
            continue;
        // With 500 gems and locked characters at 300, 200 and 800, this ends at 200. Equal costs
        // keep the earlier one, and label is untouched when none fits.
        if (cheapest == 0 || entry.cost < cheapest) {
            cheapest = entry.cost;
            label = entry.label;
        }
    }
    return cheapest;
}

bool MenuDriver::HandleShop(double now)
{
    Game* game = QVBehaviour::GAME.Get();
    auto* skins = dynamic_cast<MenuSkins*>(game->menuSkins.Get());
    if (!skins)
        return false;
    // A tapped purchase is settled before anything else: the save showing the character as
    // unlocked is the proof that it went through.
    if (!_pendingPurchase.label.empty()) {
        if (QVBehaviour::DATAMANAGER->IsUnlockCharacter(_pendingPurchase.label)) {
            // Read only now, since the gems are known to be spent once the unlock shows.
            _pendingPurchase.diamondsLeft = QVBehaviour::DATAMANAGER->GetGems();
            if (purchased)
                purchased(_pendingPurchase);
            _pendingPurchase = {};
        } else if (now - _lastPress > PURCHASE_TIMEOUT) {
            _pendingPurchase = {}; // the tap bought nothing: leave it at that for this visit
        } else {
            return true;
        }
    }
    if (!skins->GetGameObject().ActiveInHierarchy()) {
        std::string label;
        if (!shop || _shopVisited || CheapestAffordable(label) == 0)
            return false;
        if (auto* home = dynamic_cast<MenuHome*>(game->menuHome.Get()))
            PressWhenDue(home->bSkins.Get(), now);
        // True even when no tap was due yet, so that the bonus offer and play do not get in before
        // the shop opens.
        return true;
    }
    const std::vector<MenuSkinsButton*> buttons = skins->GetMenuSkinsButtons();
    if (buttons.empty())
        return true; // the shop builds its buttons when it first starts
    // One purchase a visit, then back to the home screen.
    std::string label;
    // A cost of 0 matches no button below, which leads straight to the back button.
    const int cost = shop && !_shopVisited ? CheapestAffordable(label) : 0;
    for (MenuSkinsButton* button : buttons)
        if (cost > 0 && button->Character() && button->Character()->label == label) {
            if (PressWhenDue(button->iSticker.Get(), now)) {
                // Recorded only once the tap has gone out; diamondsLeft is filled in when the
                // unlock is seen.
                _pendingPurchase = {label, cost, 0};
                _shopVisited = true;
            }
            return true;
        }
    // Also reached with nothing bought, and keeps the shop from being reopened during this visit.
    _shopVisited = true;
    PressWhenDue(skins->bBack.Get(), now);
    return true;
}

bool MenuDriver::HandleBonuses(double now)
{
    auto* home = dynamic_cast<MenuHome*>(QVBehaviour::GAME->menuHome.Get());
    Bonuses* panel = home ? home->bonuses.Get() : nullptr;
    if (!panel || !panel->GetGameObject().ActiveInHierarchy()) {
        // The panel is gone after a video was asked for: a bonus now set means it was earned. An
        // answer already given, such as declined, is kept.
        if (_bonusAsked && _bonusAnswer.empty() && AnyBonusChosen())
            _bonusAnswer = "watched";
        return false;
    }
    const int slot = panel->bonusIndexes[0];
    if (slot < 0 || slot >= static_cast<int>(panel->OfferButtons().size()))
        return false;
    Button* offer = panel->OfferButtons()[static_cast<size_t>(slot)].Get();
    // Level 4 asks for the video, level 5 declines. Until the offer can be tapped it is retried on
    // each call, for at most 8 s after the state began.
    const bool watch = QVBehaviour::DATAMANAGER->GetLevel() % 2 == 0 && now - _stateSince < VIDEO_WAIT;
    if (watch && !_bonusAsked) {
        if (PressWhenDue(offer, now))
            _bonusAsked = true;
        return true;
    }
    // Counted from the latest press, so closing an overlay extends the wait.
    if (_bonusAsked && now - _lastPress < VIDEO_WAIT)
        return true; // the video runs; the overlays are closed when it is over
    // No thanks fades in after a moment; pressing it starts the level.
    Button* no = panel->bNo.Get();
    if (no && no->GetGameObject().ActiveInHierarchy() && PressWhenDue(no, now))
        _bonusAnswer = "declined";
    return true;
}

bool MenuDriver::AnyBonusChosen()
{
    const BonusManager* manager = QVBehaviour::GAME ? QVBehaviour::GAME->bonusManager.Get() : nullptr;
    if (!manager)
        return false;
    // Starts at 1, so the enum's value 0 does not count as a chosen bonus.
    for (int i = 1; i < BonusManager::COUNT; ++i)
        if (manager->GetBonus(static_cast<BonusManager::Bonus>(i)))
            return true;
    return false;
}

bool MenuDriver::HandleUpgrades(double now)
{
    UpgradeManager* upgrades = UpgradeManager::Instance().Get();
    if (!upgrades || !upgrades->GetGameObject().ActiveInHierarchy())
        return false;
    // Speed goes first; Time gets its turn when Speed's gem button is missing, hidden or not
    // interactable. One tap at most goes out per call.
    for (UpgradeType type : {UpgradeType::Speed, UpgradeType::Time}) {
        const Upgrade* upgrade = upgrades->GetUpgrade(type);
        UI_Upgrade* card = upgrade ? upgrade->UI() : nullptr;
        Button* gem = card ? card->GemButton() : nullptr;
        if (gem && gem->GetGameObject().ActiveInHierarchy() && PressWhenDue(gem, now))
            return true;
    }
    return false;
}

bool MenuDriver::PressWhenDue(Button* button, double now)
{
    if (now - _stateSince < buttonDelay)
        return false;
    if (_lastPress >= 0.0 && now - _lastPress < PRESS_AGAIN_AFTER)
        return false;
    if (!Tap(button))
        return false;
    // Stamped only after a tap that was sent, so a button that is not interactable yet costs no
    // repeat wait.
    _lastPress = now;
    return true;
}

bool MenuDriver::Tap(Button* button)
{
    if (!button || !button->IsInteractable())
        return false;
    const RectTransform* rect = button->GetComponent<RectTransform>();
    if (!rect)
        return false;
    // True means the tap was sent, not that the button reacted, which is why callers press again
    // after a while.
    Input::SimulateTap(rect->ScreenRect().Center());
    return true;
}

} // namespace Quorvel
