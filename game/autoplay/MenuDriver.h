#pragma once

#include "game/core/Game.h"

#include <functional>
#include <string>

namespace Engine {
class Button;
} // namespace Engine

namespace Quorvel {

/// Drives the screens the way a player does, by taps at their buttons' centres: it closes the ads and panels
/// that come up, and presses each screen's button once the screen has shown a little while.
///
///   | screen            | what it does                                                 |
///   |-------------------|--------------------------------------------------------------|
///   | ad or panel       | closes it (consent: accept all, rating: not now)             |
///   | home              | with `shop` on, buys the cheapest character it can afford;   |
///   |                   | a bonus offer: on even levels watches the first offer's      |
///   |                   | video to the end, on odd ones (or with no video) no thanks;  |
///   |                   | with upgrades on, buys every upgrade its diamonds pay;       |
///   |                   | then, once the run is ready to watch (10 s at most), plays   |
///   | skin shop         | buys as above, then goes back                                |
///   | won / lost        | presses next / retry                                         |
class MenuDriver {
public:
    /// A character bought in the shop.
    struct Purchase {
        std::string label;
        int cost = 0;
        int diamondsLeft = 0;
    };
    /// Real seconds a tapped purchase may take to show in the save before it stops waiting for it.
    static constexpr double PURCHASE_TIMEOUT = 2.0;
    /// Real seconds a press that led nowhere waits before it is repeated.
    static constexpr double PRESS_AGAIN_AFTER = 2.0;
    /// Real seconds the home screen waits at most for the run to be ready before it plays anyway.
    static constexpr double HOME_WATCH_LIMIT = 10.0;

    /// True: once per return home, when the saved diamonds buy a locked character, it opens the shop and buys
    /// the cheapest. Off, it leaves the shop at once if it finds it open.
    bool shop = false;
    /// Real seconds a screen, ad or popup shows before it presses its button.
    float buttonDelay = 0.4f;
    /// Called when a purchase it made has gone through.
    std::function<void(const Purchase&)> purchased;

    /// Closes an ad or a popup in the way; true while one is up.
    bool HandleOverlays(double now);
    /// Notes the state the game is in; true when it changed (a new screen, whose delay starts now).
    bool See(Game::States state, double now);
    /// Presses the button of the screen the state shows: at home, after the shop and once `ready` (or after
    /// HOME_WATCH_LIMIT), play; won, next; lost, retry.
    void Drive(Game::States state, double now, bool ready);
    /// Real seconds it waits for a rewarded video to be ready before it declines the bonus offer.
    static constexpr double VIDEO_WAIT = 8.0;
    /// Back home: the shop may be visited again, a new bonus offer answered.
    void ReturnedHome()
    {
        _shopVisited = false;
        _bonusAsked = false;
        _bonusAnswer.clear();
    }
    /// What it answered the bonus offer of this visit: "" (none seen), "watched", "declined".
    const std::string& BonusAnswer() const { return _bonusAnswer; }

    /// Taps the button once the screen has shown long enough and no press is waiting for its effect; true when
    /// it tapped.
    bool PressWhenDue(Engine::Button* button, double now);
    /// Presses a button by a tap at its centre; false when it is not there to press.
    static bool Tap(Engine::Button* button);
    /// The cost of the cheapest locked character the saved diamonds buy, with its label; 0 when there is none.
    static int CheapestAffordable(std::string& label);

private:
    /// The home screen's shopping; true while the shop needs it (open, or about to be opened).
    bool HandleShop(double now);
    /// The bonus offer; true while it needs the home screen (offering, or a video on its way).
    bool HandleBonuses(double now);
    static bool AnyBonusChosen();
    /// Buys upgrades the diamonds pay for; true when it pressed one.
    bool HandleUpgrades(double now);

    Game::States _seenState = Game::States::None;
    double _stateSince = 0.0;
    double _lastPress = -1.0;
    bool _shopVisited = false;   // this return home
    bool _bonusAsked = false;    // this return home: a video was asked for
    std::string _bonusAnswer;
    Purchase _pendingPurchase;  // tapped, not yet seen through (empty label: none)
    double _overlaySince = -1.0;
};

} // namespace Quorvel
