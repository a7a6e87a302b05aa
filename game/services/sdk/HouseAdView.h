#pragma once

#include "game/services/sdk/HouseAdCreative.h"

#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

#include <functional>

namespace Engine {
class Button;
class GameObject;
class Image;
class Text;
} // namespace Engine

namespace Quorvel::GameUtils {

/// A full-screen house ad: a bright card advertising one of the game's features over the dimmed game, with a
/// close button. A rewarded one first counts its "video" down in real time, offering only a small skip
/// button (which forfeits the reward); when the countdown ends it grants the reward and shows the close button.
/// Built by the house-ad service on its own canvas above every other interface, kept across scene loads.
class HouseAdView final : public Engine::Behaviour {
    QV_COMPONENT(HouseAdView, Engine::Behaviour)
public:
    static constexpr int SORTING_ORDER = 1000;

    enum class Kind { Interstitial, Rewarded };

    /// Builds the ad on a new root object. `rewardSeconds` is the rewarded countdown (real time);
    /// `personalised` only changes the ad's small label; `reward`, on a rewarded ad, is what watching it gives
    /// and becomes the card's title, so the card always speaks of the reward the player asked for.
    static HouseAdView* Create(Kind kind, const HouseAdCreative& creative, float rewardSeconds, bool personalised,
                               const std::string& reward = "");

    /// The card's call to action was pressed (on a rewarded ad it takes presses once the reward is earned,
    /// and then closes the ad to collect it).
    std::function<void()> onClicked;
    /// The rewarded countdown ended; raised once.
    std::function<void()> onRewarded;
    /// The player closed the ad (close or skip button); raised once, as the ad starts to go away.
    std::function<void()> onClosed;

    Kind GetKind() const { return _kind; }
    const HouseAdCreative& Creative() const { return _creative; }
    bool IsRewardGranted() const { return _rewardGranted; }
    bool IsClosed() const { return _closed; }
    /// Real seconds left of the rewarded countdown (0 for interstitials and once granted).
    float SecondsLeft() const;

    /// Present from the start on interstitials, only after the countdown on rewarded ads.
    Engine::Button* CloseButton() const { return _close.Get(); }
    /// Rewarded ads during their countdown only.
    Engine::Button* SkipButton() const { return _skip.Get(); }
    Engine::Button* ActionButton() const { return _action.Get(); }
    /// The label that tells the player what is happening ("Reward in 5 s").
    Engine::Text* StatusText() const { return _status.Get(); }

    /// Closes the ad as its close or skip button does; later calls do nothing.
    void Close();

protected:
    void OnUpdate(float dt) override;

private:
    void Refresh();
    void GrantReward();

    Kind _kind = Kind::Interstitial;
    HouseAdCreative _creative;
    double _shownAt = 0.0; // real time
    float _rewardSeconds = 0.0f;
    bool _rewardGranted = false;
    bool _closed = false;
    int _shownSeconds = -1; // the countdown number on screen

    Engine::Ref<Engine::Button> _close;
    Engine::Ref<Engine::Button> _skip;
    Engine::Ref<Engine::Button> _action;
    Engine::Ref<Engine::GameObject> _countdown;
    Engine::Ref<Engine::Image> _ring;
    Engine::Ref<Engine::Text> _seconds;
    Engine::Ref<Engine::Text> _status;
};

} // namespace Quorvel::GameUtils
