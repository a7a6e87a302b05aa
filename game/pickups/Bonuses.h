#pragma once

#include "game/core/QVBehaviour.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"

#include <array>
#include <functional>
#include <vector>

namespace Engine {
class Button;
} // namespace Engine

namespace Quorvel {

class BonusActivation;
class BonusBehaviour;

/// The bonus choice panel of the home screen: two different offers drawn by weight from the offer buttons
/// under `bParent` (leaving out what the level map excludes), each bought with a rewarded video watched to the
/// end; a no-thanks button fades in after 1.5 s and starts the level without a bonus. Off outside the A/B test
/// "bonuses" and while a bonus lasting several attempts still runs.
class Bonuses final : public QVBehaviour {
    QV_COMPONENT(Bonuses, QVBehaviour)
public:
    static constexpr float FADE_TIME = 1.5f;
    static constexpr float NO_DELAY = 1.5f;

    static inline bool HideBonuses = false;

    Engine::Ref<Engine::Button> bNo;
    Engine::Ref<Engine::Button> bPlay;
    Engine::Ref<Engine::GameObject> bParent;
    /// The launcher: an offer it cannot launch (no object, no map) is never shown. Unset: every offer is shown.
    Engine::Ref<BonusBehaviour> bonusBehaviour;
    /// The offers shown in slot 0 and slot 1 (indexes of the offer buttons); -1 for an empty slot.
    std::array<int, 2> bonusIndexes{-1, -1};

    /// The drawn index for a draw r in [0, sum of chances): the first whose running sum reaches r (0 when none).
    static int SelectIndex(const std::vector<int>& chances, int r);
    /// Two different offers for the slots: drawn by weight as SelectIndex does, redrawn when excluded (`allowed`
    /// false) or equal to slot 0. A draw that keeps failing falls back to the first allowed offer in order, so
    /// the panel never hangs; a slot stays -1 only when no allowed offer is left for it. `random(n)` gives an
    /// integer in [0, n).
    static std::array<int, 2> Draw(const std::vector<int>& chances, const std::vector<bool>& allowed,
                                   const std::function<int(int)>& random);

    /// Clears the choice and hides all offers; called each time the home screen is entered.
    void Reset();
    /// Shows a new pair of offers; called after Reset from the second level on.
    void Activate();
    void SetActive() { _bonusActive = true; }

    /// The offer buttons, in hierarchy order.
    const std::vector<Engine::Ref<Engine::Button>>& OfferButtons() const { return _bValidate; }
    /// Grants the offer of slot `slot` when the video was watched to the reward.
    void Grant(int slot, bool earned);

    static void Describe(Engine::TypeDescription<Bonuses>& d);

protected:
    void OnCreate() override;

private:
    void ActivateNo();
    void ActivatePlay();
    static void FadeIn(Engine::Button& button);
    void ShowOffer(int slot);

    std::vector<Engine::Ref<BonusActivation>> _bonusInfos;
    std::vector<Engine::Ref<Engine::Button>> _bValidate;
    bool _bonusActive = false;
    int _currentTimeBonusActive = 0;
};

} // namespace Quorvel
