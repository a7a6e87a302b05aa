#include "game/progression/MenuSkinsButton.h"

#include "game/core/DataManager.h"
#include "game/core/SaturatingMath.h"
#include "game/core/Score.h"
#include "game/player/Player.h"
#include "game/progression/MenuSkins.h"
#include "game/progression/SkinManager.h"
#include "game/services/QVManager.h"
#include "game/services/SoundManager.h"

#include "engine/assets/TypeDescription.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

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
        .Field("colorActive", &MenuSkinsButton::colorActive);
}

void MenuSkinsButton::SetCharacter(const Engine::TemplateRef& character)
{
    _tPrice = iSticker->GetGameObject().GetComponentInChildren<Engine::Text>(true);
    _template = character;
    _character = character->Peek<SkinManager>();
    if (!_character)
        return;
    iIcon->SetSprite(_character->sprite);
    if (!_character->IsForSale()) {
        iSticker->GetGameObject().SetActive(false);
        iLock->GetGameObject().SetActive(true);
    } else if (_tPrice) {
        _tPrice->SetText(std::to_string(_character->cost));
    }
}

void MenuSkinsButton::OnStart()
{
    bt->onClick.Subscribe(this, [this] { Select(); });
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
}

void MenuSkinsButton::Select()
{
    DATAMANAGER->SetCharacter(_character->label);
    PLAYER->Reset();
}

void MenuSkinsButton::Payment(const std::string& label)
{
    const int cost = _character->cost;
    const int saved = DATAMANAGER->GetGems();
    // A second buy control may still be showing after the purchase: an unlocked character is never charged again.
    if (saved < cost || DATAMANAGER->IsUnlockCharacter(label))
        return;
    if (MenuSkins* shop = GetGameObject().GetComponentInParent<MenuSkins>())
        shop->StartPaymentAnimation(cost, saved);
    DATAMANAGER->SetGems(SaturatingSub(saved, cost));
    Score::Instance()->RemoveScore(cost);
    DATAMANAGER->UnlockCharacter(label);
    DATAMANAGER->SetCharacter(label);
    PLAYER->Reset();
    iSticker->GetGameObject().SetActive(false);
    // The new character arrives with a chime.
    QVMANAGER->soundManager->PlayEffect("Bonus", 1.0f);
}

} // namespace Quorvel
