/*
 * Runs the choice of level bonuses. Reset clears the flags and rebuilds `_bonusInfos`, Activate
 * draws a pair by weight and shows it, and a press leads through the rewarded video to Grant,
 * which sets the flag in the BonusManager and swaps the panel for the play button. `_bValidate`
 * and `_bonusInfos` run parallel, so an index from `bonusIndexes` fits both. When nothing can be
 * offered, the play button is shown straight away.
 */
#include "game/pickups/Bonuses.h"

#include "game/core/Game.h"
#include "game/core/Map.h"
#include "game/pickups/BonusActivation.h"
#include "game/pickups/BonusBehaviour.h"
#include "game/pickups/BonusManager.h"
#include "game/services/AdsManager.h"
#include "game/services/QVManager.h"
#include "game/ui/MenuNavigation.h"

#include "engine/assets/TypeDescription.h"
#include "engine/base/Random.h"
#include "engine/scene/Transform.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <algorithm>

namespace Quorvel {

QV_REGISTER_COMPONENT(Bonuses)

namespace {

constexpr int MAX_DRAWS = 64; // redraws before the fallback takes the first allowed offer

} // namespace

void Bonuses::Describe(Engine::TypeDescription<Bonuses>& d)
{
    // The string "ActivateNo" is also what Activate passes to CallLater and CancelCall; change it
    // in all three places together.
    d.Field("bNo", &Bonuses::bNo)
        .Field("bPlay", &Bonuses::bPlay)
        .Field("bParent", &Bonuses::bParent)
        .Field("bonusBehaviour", &Bonuses::bonusBehaviour)
        .Method("ActivateNo", &Bonuses::ActivateNo);
}

void Bonuses::OnCreate()
{
    QVBehaviour::OnCreate();
    // The buttons are collected here and nowhere else, so one added under bParent later takes no
    // part in the draw.
    _bValidate.clear();
    if (bParent)
        for (Engine::Button* button : bParent->GetComponentsInChildren<Engine::Button>())
            _bValidate.emplace_back(button);
}

// Walks the running sum of the positive weights. With {0, 5} and r = 0 the first offer is skipped
// and index 1 returned. The 0 at the end also stands for "no weight at all", so the caller must
// still check that the index may be used.
int Bonuses::SelectIndex(const std::vector<int>& chances, int r)
{
    int sum = 0;
    for (size_t i = 0; i < chances.size(); ++i) {
        // An offer without weight is never drawn, also not by r = 0, which every running sum reaches.
        if (chances[i] <= 0)
            continue;
        sum += chances[i];
        if (sum >= r)
            return static_cast<int>(i);
    }
    return 0;
}

// Fills slot 0 first, because slot 1 is checked against it. Example: chances {50, 50, 0}, allowed
// {false, true, true}. Slot 0 redraws until it gets 1. For slot 1 the draw yields only 0
// (excluded) or 1 (taken), so the redraws run out; the fallback's first pass finds no weighted
// offer, its second takes 2, and the result is {1, 2}.
std::array<int, 2> Bonuses::Draw(const std::vector<int>& chances, const std::vector<bool>& allowed,
                                 const std::function<int(int)>& random)
{
    std::array<int, 2> slots{-1, -1};
    const int n = static_cast<int>(chances.size());
    if (n == 0)
        return slots;
    int total = 0;
    for (int c : chances)
        total += std::max(0, c);
    // With a total of 0 the range for `random` would be empty, so it is not called and SelectIndex
    // falls through to 0.
    auto draw = [&] { return SelectIndex(chances, total > 0 ? random(total) : 0); };
    // An index beyond the end of `allowed` counts as allowed, so a short or empty vector excludes
    // nothing there.
    auto usable = [&](int slot, int i) {
        return i >= 0 && i < n && (i < static_cast<int>(allowed.size()) ? allowed[static_cast<size_t>(i)] : true) &&
               !(slot == 1 && i == slots[0]);
    };
    for (int slot = 0; slot < 2; ++slot) {
        int i = draw() % n;
        for (int tries = 0; tries < MAX_DRAWS && !usable(slot, i); ++tries)
            i = draw() % n;
        if (!usable(slot, i)) {
            // Weights that leave nothing drawable, or everything but one excluded: the first offer in order
            // that may be shown, preferring one that has a weight.
            i = -1;
            for (int pass = 0; pass < 2 && i < 0; ++pass)
                for (int k = 0; k < n && i < 0; ++k)
                    if (usable(slot, k) && (pass == 1 || chances[static_cast<size_t>(k)] > 0))
                        i = k;
        }
        slots[static_cast<size_t>(slot)] = i;
    }
    return slots;
}

void Bonuses::Reset()
{
    // With the feature off, flags, offers and buttons are left untouched; Activate hides the panel
    // in that case.
    if (!GAME->AB_Bonuses() || HideBonuses)
        return;
    if (_bonusActive)
        ++_currentTimeBonusActive;
    if (_currentTimeBonusActive >= 1) {
        _bonusActive = false;
        _currentTimeBonusActive = 0;
    } else if (_bonusActive) {
        return;
    }
    if (GAME->bonusManager)
        GAME->bonusManager->ResetBonuses();
    _bonusInfos.clear();
    for (const Engine::Ref<Engine::Button>& button : _bValidate) {
        Engine::Ref<BonusActivation> info = button ? button->GetComponent<BonusActivation>() : nullptr;
        if (info)
            info->Reset();
        // A button without a BonusActivation still gets its null entry, otherwise every later
        // index would point to the wrong button.
        _bonusInfos.push_back(info);
    }
    for (const Engine::Ref<Engine::Button>& button : _bValidate)
        if (button)
            button->GetGameObject().SetActive(false);
    // An empty pair also makes Grant ignore a video that was started before this Reset.
    bonusIndexes = {-1, -1};
}

void Bonuses::Activate()
{
    if (!GAME->AB_Bonuses() || HideBonuses) {
        GetGameObject().SetActive(false);
        if (bPlay)
            bPlay->GetGameObject().SetActive(true);
        return;
    }
    // The infos are built only in Reset, so an Activate that comes first catches up here.
    if (_bonusInfos.size() != _bValidate.size())
        Reset();
    std::vector<int> chances;
    std::vector<bool> allowed;
    const Map* map = GAME->map.Get();
    for (const Engine::Ref<BonusActivation>& info : _bonusInfos) {
        // A missing info gets weight 0 and is excluded below as well, so neither the draw nor the
        // fallback can pick it.
        chances.push_back(info ? info->chance : 0);
        const bool excluded = !info ||
                              (map && std::find(map->excludedBonus.begin(), map->excludedBonus.end(), info->bonus) !=
                                          map->excludedBonus.end()) ||
                              (bonusBehaviour && !bonusBehaviour->CanLaunch(info->bonus));
        allowed.push_back(!excluded);
    }
    bonusIndexes = Draw(chances, allowed, [](int n) { return Engine::Random::Range(0, n); });
    // Slot 0 alone decides: whatever slot 1 could use, slot 0 could have used too, so an empty
    // slot 0 means an empty pair.
    if (bonusIndexes[0] < 0) {
        // Nothing this map may offer: the level starts from the play button.
        GetGameObject().SetActive(false);
        if (bPlay)
            bPlay->GetGameObject().SetActive(true);
        return;
    }
    if (bNo)
        bNo->GetGameObject().SetActive(false);
    if (bPlay)
        bPlay->GetGameObject().SetActive(false);
    for (int slot = 0; slot < 2; ++slot)
        ShowOffer(slot);
    if (bNo) {
        // Activate runs again for later levels; without the clearing, one press would run a
        // handler for each earlier display.
        bNo->onClick.Clear();
        bNo->onClick.Subscribe(this, [] { MenuNavigation::ThroughInterstitial([] { GAME->SetState(Game::States::Playing); }); });
    }
    // A call still waiting from an earlier Activate would fade the button in too soon for this
    // display.
    CancelCall("ActivateNo");
    CallLater("ActivateNo", NO_DELAY);
}

void Bonuses::ShowOffer(int slot)
{
    // Slot 1 may be empty while slot 0 is filled, when just one offer is allowed; then a single
    // button is shown.
    const int index = bonusIndexes[static_cast<size_t>(slot)];
    if (index < 0 || index >= static_cast<int>(_bValidate.size()) || !_bValidate[static_cast<size_t>(index)])
        return;
    Engine::Button& button = *_bValidate[static_cast<size_t>(index)];
    button.GetGameObject().SetActive(true);
    // Only this display's handler: one press, one video request.
    button.onClick.UnsubscribeAll(this);
    button.onClick.Subscribe(this, [this, slot] {
        GameUtils::AdsManager* ads = QVMANAGER ? QVMANAGER->adsManager.Get() : nullptr;
        if (!ads)
            return;
        // The video outlasts this call, so the callback holds a Ref and checks that the panel
        // still exists. It carries the slot, not the offer, and Grant looks up what the slot holds
        // by then.
        ads->ShowRewarded([panel = Engine::Ref<Bonuses>(this), slot](bool earned) {
            if (panel)
                panel->Grant(slot, earned);
        });
    });
}

void Bonuses::Grant(int slot, bool earned)
{
    // Closed before the reward, or no video: the offer stays as it is.
    if (!earned || slot < 0 || slot > 1)
        return;
    const int index = bonusIndexes[static_cast<size_t>(slot)];
    if (index < 0 || index >= static_cast<int>(_bonusInfos.size()) || !_bonusInfos[static_cast<size_t>(index)])
        return;
    // A no-thanks button still waiting for its delay must not fade in once the bonus is granted.
    CancelCall();
    BonusActivation& info = *_bonusInfos[static_cast<size_t>(index)];
    if (GAME->bonusManager)
        GAME->bonusManager->SetBonus(info.bonus);
    info.Activated();
    if (bNo)
        bNo->GetGameObject().SetActive(false);
    ActivatePlay();
    _bonusActive = true;
    if (bNo)
        bNo->GetGameObject().SetActive(false);
}

// Both graphics start transparent before the button becomes active, so it never flashes up at full
// strength. The label fades to white, the image from transparent white to opaque green.
void Bonuses::FadeIn(Engine::Button& button)
{
    if (Engine::Text* label = button.GetComponentInChildren<Engine::Text>()) {
        label->SetColor(Engine::Color(1.0f, 1.0f, 1.0f, 0.0f));
        Engine::Tweens::Color(label, [label] { return label->GetColor(); },
                              [label](const Engine::Color& c) { label->SetColor(c); }, Engine::Color(1.0f, 1.0f, 1.0f, 1.0f),
                              FADE_TIME);
    }
    if (Engine::Image* image = button.GetComponent<Engine::Image>()) {
        image->SetColor(Engine::Color(1.0f, 1.0f, 1.0f, 0.0f));
        Engine::Tweens::Color(image, [image] { return image->GetColor(); },
                              [image](const Engine::Color& c) { image->SetColor(c); }, Engine::Color(0.0f, 1.0f, 0.0f, 1.0f),
                              FADE_TIME);
    }
    button.GetGameObject().SetActive(true);
}

void Bonuses::ActivateNo()
{
    if (bNo)
        FadeIn(*bNo);
}

// Ends the choice: the play button takes over and the panel's own object is switched off.
void Bonuses::ActivatePlay()
{
    if (bPlay)
        FadeIn(*bPlay);
    GetGameObject().SetActive(false);
}

} // namespace Quorvel
