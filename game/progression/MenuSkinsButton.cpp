/*
 * Binds a card to one catalogue character and derives its look from the saved data; SetCharacter
 * and OnEnable call OnUpdate by hand so that the look is right at once. Both buy controls lead to
 * Payment, which either takes the diamonds, unlocks and picks the character, or hands the
 * shortfall to Refuse. Refuse only starts two timers, for the shake and for the note, and Animate
 * runs them down at the end of each update of a bound card.
 */
#include "game/progression/MenuSkinsButton.h"

#include "game/core/DataManager.h"
#include "game/core/SaturatingMath.h"
#include "game/core/Score.h"
#include "game/player/Player.h"
#include "game/progression/MenuSkins.h"
#include "game/progression/SkinManager.h"
#include "game/services/QVManager.h"
#include "game/services/SoundManager.h"
#include "game/services/VibrationManager.h"
#include "game/ui/UiBurst.h"

#include "engine/assets/TypeDescription.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/base/Time.h"
#include "engine/ui/RectTransform.h"
#include "engine/tween/Tweens.h"

#include <algorithm>
#include <cmath>

#include <string>

namespace Quorvel {

QV_REGISTER_COMPONENT(MenuSkinsButton)

void MenuSkinsButton::Describe(Engine::TypeDescription<MenuSkinsButton>& d)
{
    d.Field("bt", &MenuSkinsButton::bt)
        .Field("iSticker", &MenuSkinsButton::iSticker)
        .Field("iButtonPrice", &MenuSkinsButton::iButtonPrice)
        .Field("iButton", &MenuSkinsButton::iButton)
        .Field("iIcon", &MenuSkinsButton::iIcon)
        .Field("iLock", &MenuSkinsButton::iLock)
        .Field("colorActive", &MenuSkinsButton::colorActive)
        .Field("colorAffordable", &MenuSkinsButton::colorAffordable)
        .Field("colorExpensive", &MenuSkinsButton::colorExpensive)
        .Field("goNeed", &MenuSkinsButton::goNeed)
        .Field("tNeed", &MenuSkinsButton::tNeed);
}

void MenuSkinsButton::SetCharacter(const Engine::TemplateRef& character)
{
    _tPrice = iSticker->GetGameObject().GetComponentInChildren<Engine::Text>(true);
    _template = character;
    _character = character->Peek<SkinManager>();
    // An entry without a SkinManager leaves the card unbound, and OnUpdate then returns at once.
    if (!_character)
        return;
    iIcon->SetSprite(_character->sprite);
    if (!_character->IsForSale()) {
        iSticker->GetGameObject().SetActive(false);
        iLock->GetGameObject().SetActive(true);
    } else if (_tPrice) {
        _tPrice->SetText(std::to_string(_character->cost));
    }
    // An OnEnable that ran before the binding changed nothing, so the state is set here, ahead of
    // the tint refresh that depends on it.
    OnUpdate(0.0f);
    bt->RefreshTint(true);
}

void MenuSkinsButton::OnStart()
{
    bt->onClick.Subscribe(this, [this] { Select(); });
    // The character is tested at the tap, not here, because a card can start before it is bound.
    iSticker->onClick.Subscribe(this, [this] {
        if (_character)
            Payment(_character->label);
    });
    if (iButtonPrice)
        iButtonPrice->onClick.Subscribe(this, [this] {
            if (_character)
                Payment(_character->label);
        });
}

void MenuSkinsButton::OnEnable()
{
    // The card shows its state from its first frame, without fading there from the plain white card.
    OnUpdate(0.0f);
    bt->RefreshTint(true);
}

void MenuSkinsButton::OnUpdate(float)
{
    if (!_character)
        return;
    const bool unlocked = DATAMANAGER->IsUnlockCharacter(_character->label);
    bt->SetInteractable(unlocked);
    if (_character->IsForSale()) {
        iLock->GetGameObject().SetActive(false);
        iSticker->GetGameObject().SetActive(!unlocked);
    } else {
        iLock->GetGameObject().SetActive(!unlocked);
    }
    if (unlocked)
        iButton->color = _character->label == DATAMANAGER->GetCharacter() ? colorActive : Engine::Color::White();
    // A price the diamonds cannot pay is greyed: the player sees what is in reach before tapping.
    const bool affordable = IsAffordable();
    if (Engine::Graphic* face = iSticker->GetTargetGraphic())
        face->color = affordable ? colorAffordable : colorExpensive;
    // The sticker's lower edge, a shade darker than its face.
    if (auto* edge = iSticker->GetComponent<Engine::Image>()) {
        const Engine::Color face = affordable ? colorAffordable : colorExpensive;
        // Red is cut most and blue least, so the edge also turns cooler: the default green (0.3,
        // 0.85, 0.39) becomes about (0.19, 0.61, 0.31).
        edge->color = Engine::Color(face.r * 0.62f, face.g * 0.72f, face.b * 0.8f, face.a);
    }
    Animate();
}

bool MenuSkinsButton::IsAffordable() const
{
    // An exact amount is enough, the same limit Payment uses, so for a character on sale the
    // colour and the outcome of a tap agree.
    return _character && _character->IsForSale() && DATAMANAGER->GetGems() >= _character->cost;
}

void MenuSkinsButton::Refuse(int missing)
{
    auto* sticker = iSticker->GetComponent<Engine::RectTransform>();
    // The rest position is taken once, before the first shake. Taken again on a tap during a
    // shake, it would include the offset of that moment, and the sticker would drift away from its
    // place.
    if (sticker && !_restKnown) {
        _restKnown = true;
        _stickerRestX = sticker->anchoredPosition.x;
    }
    // A further tap starts the shake again at full strength.
    _shake = SHAKE_SECONDS;
    if (tNeed)
        tNeed->SetText("Need " + std::to_string(missing) + " more");
    if (goNeed) {
        goNeed->SetActive(true);
        _need = NEED_SECONDS;
    }
    if (QVMANAGER && QVMANAGER->vibrationManager)
        QVMANAGER->vibrationManager->LightImpact(0.03f, "");
}

void MenuSkinsButton::Animate()
{
    // Unscaled time, so the shake and the note also run out while the game's time is stopped.
    const float dt = Engine::Time::UnscaledDeltaTime();
    if (_need > 0.0f) {
        _need -= dt;
        if (_need <= 0.0f && goNeed)
            goNeed->SetActive(false);
    }
    // Past this point Refuse has run. With no shake the sticker's position is not written at all.
    if (_shake <= 0.0f)
        return;
    _shake = std::max(0.0f, _shake - dt);
    auto* sticker = iSticker->GetComponent<Engine::RectTransform>();
    if (!sticker)
        return;
    // A side-to-side shake that dies down and ends exactly where it started.
    const float left = _shake / SHAKE_SECONDS;
    // The swing shrinks with the time left while the sine's angle grows from 0 to 24 radians,
    // nearly four swings. Halfway, left is 0.5: 18 * 0.5 * sin(12) is about -4.8 units. At 0 the
    // offset is exactly 0, so the last write restores the rest position.
    const float offset = _shake > 0.0f ? 18.0f * left * std::sin((1.0f - left) * SHAKE_SECONDS * 60.0f) : 0.0f;
    sticker->anchoredPosition.x = _stickerRestX + offset;
}

void MenuSkinsButton::Select()
{
    // Saved before the reset, so a reset that reads the choice finds the new one.
    DATAMANAGER->SetCharacter(_character->label);
    PLAYER->Reset();
}

void MenuSkinsButton::Payment(const std::string& label)
{
    const int cost = _character->cost;
    // Kept from before the deduction: it is the price test's amount and the counter's starting
    // value.
    const int saved = DATAMANAGER->GetGems();
    // A second buy control may still be showing after the purchase: an unlocked character is never charged again.
    if (DATAMANAGER->IsUnlockCharacter(label))
        return;
    if (saved < cost) {
        Refuse(cost - saved);
        return;
    }
    // A card outside a shop still sells, just without the counter animation.
    if (MenuSkins* shop = GetGameObject().GetComponentInParent<MenuSkins>())
        shop->StartPaymentAnimation(cost, saved);
    DATAMANAGER->SetGems(SaturatingSub(saved, cost));
    Score::Instance()->RemoveScore(cost);
    DATAMANAGER->UnlockCharacter(label);
    DATAMANAGER->SetCharacter(label);
    PLAYER->Reset();
    // Hidden now rather than at the next update, so the price is gone as the card pops.
    iSticker->GetGameObject().SetActive(false);
    // The new character arrives with a chime.
    QVMANAGER->soundManager->PlayEffect("Bonus", 1.0f);
    Celebrate();
}

// Shared by Payment and the shop's rewarded unlock, so it only plays effects and saves nothing.
void MenuSkinsButton::Celebrate()
{
    // Real time: the shop is used while the game stands still.
    Engine::Tweens::PunchScale(iButton->GetTransform(), Engine::Vector3(0.12f), 0.4f, 6, 0.8f).SetUpdate(true);
    UiBurst::Spawn(GetGameObject());
}

} // namespace Quorvel
