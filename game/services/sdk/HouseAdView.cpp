/*
 * Builds a full-screen ad as a tree of canvas objects, then drives it from button presses and
 * per-frame updates until it closes. Create lays out the tree, puts the view on the canvas root
 * and returns it, after which the caller assigns the callbacks. An interstitial then just waits
 * for its buttons. A rewarded ad passes through Refresh on each update until the time left reaches
 * zero and GrantReward swaps the countdown for the close button. Two flags that are set once and
 * never cleared, reward granted and closed, decide which of these steps may still run.
 */
#include "game/services/sdk/HouseAdView.h"

#include "game/services/sdk/HouseAdLayout.h"

#include "engine/assets/TypeDescription.h"
#include "engine/scene/GameObject.h"
#include "engine/base/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Quorvel::GameUtils {

QV_REGISTER_COMPONENT(HouseAdView)

namespace {

using Engine::Color;
using Engine::UIShape;
using Engine::Vector2;
using Place = HouseAdLayout::Place;

constexpr Color SHADE{0.02f, 0.02f, 0.06f, 0.82f};
constexpr Color INK{0.12f, 0.09f, 0.18f, 1.0f};
constexpr Color PAPER{1.0f, 1.0f, 1.0f, 0.96f};
constexpr Color SOFT_WHITE{1.0f, 1.0f, 1.0f, 0.85f};
constexpr Color SMOKE{0.0f, 0.0f, 0.0f, 0.55f};

constexpr Vector2 TOP_LEFT{0.0f, 1.0f};
constexpr Vector2 TOP_RIGHT{1.0f, 1.0f};
constexpr Vector2 CORNER_BUTTON{150.0f, 150.0f};
constexpr Vector2 CORNER_MARGIN_RIGHT{-48.0f, -48.0f};
constexpr Vector2 CORNER_MARGIN_LEFT{48.0f, -48.0f};

std::string CountdownText(int seconds)
{
    return "Reward in " + std::to_string(seconds) + " s";
}

} // namespace

// Builds the parts both kinds share first, then adds the countdown and skip button for a rewarded
// ad. The view is a component of the canvas root, so destroying that root in Close takes the whole
// ad with it. The button handlers test the callbacks when pressed, so they can be assigned after
// this returns.
HouseAdView* HouseAdView::Create(Kind kind, const HouseAdCreative& creative, float rewardSeconds, bool personalised,
                                 const std::string& reward)
{
    // An empty reward text falls back to the creative's own headline and body, and an interstitial
    // ignores the text altogether.
    const bool namedReward = kind == Kind::Rewarded && !reward.empty();
    Engine::Canvas& canvas = HouseAdLayout::MakeCanvas(kind == Kind::Rewarded ? "HouseAdRewarded" : "HouseAdInterstitial",
                                                       SORTING_ORDER);
    Engine::GameObject& root = canvas.GetGameObject();

    // The shade takes every press that misses the ad's buttons, so nothing reaches the game underneath.
    HouseAdLayout::MakeImage(root, "Shade", Place::Fill(), SHADE);

    Engine::Image& card = HouseAdLayout::MakeImage(root, "Card", Place::At(Vector2(0.5f), Vector2(0.0f, -40.0f),
                                                                         Vector2(1040.0f, 1640.0f)),
                                                   creative.color, UIShape::RoundedRectangle, 72.0f);
    Engine::GameObject& cardObject = card.GetGameObject();
    HouseAdLayout::MakeText(cardObject, "AdLabel", Place::At(TOP_LEFT, Vector2(44.0f, -36.0f), Vector2(700.0f, 60.0f)),
                            personalised ? "Ad" : "Ad \u00B7 not personalised", 38, SOFT_WHITE, false,
                            Engine::TextAnchor::UpperLeft);
    Engine::Image& badge = HouseAdLayout::MakeImage(
        cardObject, "Badge", Place::At(Vector2(0.5f), Vector2(0.0f, 470.0f), Vector2(420.0f)), creative.accent,
        UIShape::Circle);
    HouseAdLayout::MakeText(badge.GetGameObject(), "Glyph", Place::Fill(), creative.badge, 260, creative.color);
    HouseAdLayout::MakeText(cardObject, "Headline", Place::At(Vector2(0.5f), Vector2(0.0f, 90.0f), Vector2(920.0f, 260.0f)),
                            namedReward ? "Your reward:\n" + reward : creative.headline, 84, Color::White(), true);
    HouseAdLayout::MakeText(cardObject, "Body", Place::At(Vector2(0.5f), Vector2(0.0f, -170.0f), Vector2(900.0f, 240.0f)),
                            namedReward ? "Watch to the end and it is yours." : creative.body, 52, Color::White());
    Engine::Button& action = HouseAdLayout::MakeButton(
        cardObject, "Action", Place::At(Vector2(0.5f), Vector2(0.0f, -540.0f), Vector2(700.0f, 170.0f)),
        creative.accent, UIShape::RoundedRectangle, 85.0f, creative.action, 64, INK);
    // Rounded up, so 4.2 seconds reads "Reward in 5 s" and the label does not reach 0 while time
    // is left.
    Engine::Text& status = HouseAdLayout::MakeText(
        cardObject, "Status", Place::At(Vector2(0.5f), Vector2(0.0f, -720.0f), Vector2(900.0f, 80.0f)),
        kind == Kind::Rewarded ? CountdownText(static_cast<int>(std::ceil(rewardSeconds))) : "", 44, SOFT_WHITE);

    Engine::Button& close = HouseAdLayout::MakeButton(root, "Close",
                                                      Place::At(TOP_RIGHT, CORNER_MARGIN_RIGHT, CORNER_BUTTON), PAPER,
                                                      UIShape::Circle, 0.0f, "\u2715", 72, INK);
    // The skip button uses the same shortcut. The two are never active together: a rewarded ad
    // hides this one until GrantReward has hidden the other.
    close.keyboardShortcut = Engine::ButtonShortcut::Cancel;

    auto* view = root.AddComponent<HouseAdView>();
    view->_kind = kind;
    view->_creative = creative;
    // The countdown is measured from this moment rather than summed from frame times, so a slow
    // frame does not stretch it.
    view->_shownAt = Engine::Time::RealtimeSinceStartup();
    view->_close = &close;
    view->_action = &action;
    view->_status = &status;
    close.onClick.Subscribe(&root, [view] { view->Close(); });
    action.onClick.Subscribe(&root, [view] {
        if (view->_closed)
            return;
        // This runs before the ad closes, so the click is reported ahead of onClosed. If the
        // callback closes the ad itself, the Close below returns at once.
        if (view->onClicked)
            view->onClicked();
        // A rewarded ad's button collects the reward it has earned, as the close button does.
        if (view->_kind == Kind::Rewarded && view->_rewardGranted)
            view->Close();
    });

    if (kind == Kind::Rewarded) {
        // A negative length counts as zero, which grants the reward at the first update.
        view->_rewardSeconds = std::max(rewardSeconds, 0.0f);
        // The countdown sits where the close button will appear, so the player's eye is already there.
        Engine::Image& countdown = HouseAdLayout::MakeImage(
            root, "Countdown", Place::At(TOP_RIGHT, CORNER_MARGIN_RIGHT, CORNER_BUTTON), SMOKE, UIShape::Circle);
        Engine::Image& ring = HouseAdLayout::MakeImage(countdown.GetGameObject(), "Ring", Place::Fill(), creative.accent,
                                                       UIShape::Circle);
        ring.imageType = Engine::ImageType::Filled;
        ring.fillMethod = Engine::FillMethod::Radial360;
        ring.fillOrigin = 2;
        // The ring and the hole are only decoration and take no presses.
        ring.raycastTarget = false;
        Engine::Image& hole = HouseAdLayout::MakeImage(countdown.GetGameObject(), "Hole", Place::Fill(14.0f),
                                                       Color(0.05f, 0.05f, 0.1f, 1.0f), UIShape::Circle);
        hole.raycastTarget = false;
        view->_seconds = &HouseAdLayout::MakeText(countdown.GetGameObject(), "Seconds", Place::Fill(), "", 64,
                                                   Color::White(), true);
        // Ring, hole and number are all children of this object, so GrantReward hides them
        // together by switching it off.
        view->_countdown = &countdown.GetGameObject();
        view->_ring = &ring;

        Engine::Button& skip = HouseAdLayout::MakeButton(
            root, "Skip", Place::At(TOP_LEFT, CORNER_MARGIN_LEFT, Vector2(220.0f, 100.0f)), SMOKE,
            UIShape::RoundedRectangle, 50.0f, "skip", 44, Color::White());
        skip.keyboardShortcut = Engine::ButtonShortcut::Cancel;
        skip.onClick.Subscribe(&root, [view] { view->Close(); });
        view->_skip = &skip;
        // Nothing to collect before the countdown ends.
        action.SetInteractable(false);
        close.GetGameObject().SetActive(false);
        // The first frame only shows the full countdown; even a zero-second one grants at the next update,
        // once the service has hooked up its callbacks.
        view->_shownSeconds = static_cast<int>(std::ceil(view->_rewardSeconds));
        view->_seconds->text = std::to_string(view->_shownSeconds);
    }
    return view;
}

// Subtracts in double and narrows only the small difference, which keeps fractions of a second
// exact enough however long the game has been running. The result never goes below zero, even when
// an update comes late.
float HouseAdView::SecondsLeft() const
{
    if (_kind != Kind::Rewarded || _rewardGranted)
        return 0.0f;
    const double elapsed = Engine::Time::RealtimeSinceStartup() - _shownAt;
    return std::max(0.0f, _rewardSeconds - static_cast<float>(elapsed));
}

// Shared by the close button, the skip button and the action button of an earned reward. Closing
// before the grant forfeits the reward, because Refresh does nothing once the ad is closed and
// onRewarded is never raised.
void HouseAdView::Close()
{
    if (_closed)
        return;
    // Set before anything else, so a call that comes back here from onClosed cannot raise it
    // twice.
    _closed = true;
    GetGameObject().SetActive(false);
    Engine::Object::Destroy(&GetGameObject());
    // Comes last, when the ad is already inactive and marked closed, so the handler finds it gone
    // from the screen.
    if (onClosed)
        onClosed();
}

void HouseAdView::OnUpdate(float)
{
    // The game stands still under the ad (time scale 0), so the countdown reads the real clock.
    Refresh();
}

void HouseAdView::Refresh()
{
    // Stops the work for interstitials, and after the grant or the close, which keeps GrantReward
    // to a single run.
    if (_kind != Kind::Rewarded || _rewardGranted || _closed)
        return;
    const float left = SecondsLeft();
    if (left <= 0.0f) {
        GrantReward();
        return;
    }
    // The ring shows the share of time left: 2.5 of 5 seconds fills half of it. It moves on each
    // update, while the texts below change only with the whole number.
    if (_ring)
        _ring->SetFillAmount(_rewardSeconds > 0.0f ? left / _rewardSeconds : 0.0f);
    // With a 5 second countdown, 4.7 left still rounds up to 5 and nothing is rewritten; at 3.9
    // the number becomes 4 and both labels change.
    const int shown = static_cast<int>(std::ceil(left));
    if (shown != _shownSeconds) {
        _shownSeconds = shown;
        if (_seconds)
            _seconds->text = std::to_string(shown);
        if (_status)
            _status->text = CountdownText(shown);
    }
}

void HouseAdView::GrantReward()
{
    // Set first, so SecondsLeft already returns 0 and the action button's handler is able to close
    // the ad by the time onRewarded runs.
    _rewardGranted = true;
    if (_countdown)
        _countdown->SetActive(false);
    if (_skip)
        _skip->GetGameObject().SetActive(false);
    if (_close)
        _close->GetGameObject().SetActive(true);
    if (_action)
        _action->SetInteractable(true);
    if (_status)
        _status->text = "Reward earned! Close the ad to collect it.";
    // Raised after the buttons have been swapped, so a handler that looks at the ad, or closes it,
    // finds it in its final state.
    if (onRewarded)
        onRewarded();
}

} // namespace Quorvel::GameUtils
