/*
 * Fills a grid with one card per catalogue character, keeps the diamond counter, and gives out a
 * random locked character after a completed video. OnStart has to take the model button out of the
 * grid before BuildGrid adds the clones, so GetMenuSkinsButtons does not meet it. A purchase on a
 * card calls StartPaymentAnimation, after which OnUpdate steps the counter until its time is used
 * up. The video's result arrives in OnUnlockVideo, which saves the unlock and the choice and lets
 * the matching card celebrate.
 */
#include "game/progression/MenuSkins.h"

#include "game/core/DataManager.h"
#include "game/core/Game.h"
#include "game/core/ResourcesManager.h"
#include "game/progression/MenuSkinsButton.h"
#include "game/progression/SkinManager.h"
#include "game/services/AdsManager.h"
#include "game/services/QVManager.h"
#include "game/services/QvFloatExtensions.h"
#include "game/services/SoundManager.h"
#include "game/ui/MenuNavigation.h"

#include "engine/assets/TypeDescription.h"
#include "engine/scene/GameObject.h"
#include "engine/base/Math.h"
#include "engine/base/Time.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <string>

namespace Quorvel {

QV_REGISTER_COMPONENT(MenuSkins)

void MenuSkins::Describe(Engine::TypeDescription<MenuSkins>& d)
{
    d.Field("bBack", &MenuSkins::bBack)
        .Field("bUnlock", &MenuSkins::bUnlock)
        .Field("pfButton", &MenuSkins::pfButton)
        .Field("pfButtonTemplate", &MenuSkins::pfButtonTemplate)
        .Field("tGem", &MenuSkins::tGem)
        .Field("timePrice", &MenuSkins::timePrice);
}

void MenuSkins::Display()
{
    // Diamonds of lost runs are on the counter but not yet saved: one count everywhere, and they can be spent.
    if (GAME)
        GAME->SaveDiamonds();
    AMenu::Display();
    UpdateBtUnlock();
}

void MenuSkins::UpdateGem()
{
    tGem->SetText(std::to_string(DATAMANAGER->GetGems()));
}

void MenuSkins::UpdateBtUnlock()
{
    // Draws a character only to learn whether one is left. The draw is thrown away and
    // OnUnlockVideo draws again, so the two may differ.
    bUnlock->SetInteractable(static_cast<bool>(RESOURCESMANAGER->GetCharacterRandomLock()));
}

void MenuSkins::OnStart()
{
    Engine::Transform& model = pfButton->GetTransform();
    // Read before the model moves: after SetParent its parent is this menu, not the grid.
    _tGrid = model.Parent();
    model.SetParent(&GetTransform(), false);
    pfButton->GetGameObject().SetActive(false);

    bBack->onClick.Subscribe(this, [this] { OnBack(); });
    bUnlock->onClick.Subscribe(this, [this] { OnUnlock(); });
    BuildGrid();
}

void MenuSkins::BuildGrid()
{
    const std::vector<Engine::TemplateRef>& characters = RESOURCESMANAGER->characters;
    const int count = static_cast<int>(characters.size());
    // Two cards to a row, with a last odd card on its own: 7 characters give 3 + 1 = 4 rows, 1420
    // units high.
    const int rows = count / 2 + count % 2;
    const float height = rows * ROW_HEIGHT;
    if (auto* grid = _tGrid->GetGameObject().GetComponent<Engine::RectTransform>()) {
        grid->sizeDelta = Engine::Vector2(0.0f, height);
        // Down by half the height, so with a centred pivot the top edge stays at the anchor
        // however many rows there are.
        grid->anchoredPosition = Engine::Vector2(grid->anchoredPosition.x, -height / 2.0f);
    }
    for (const Engine::TemplateRef& character : characters) {
        Engine::GameObject* clone = pfButtonTemplate->Instantiate(_tGrid.Get());
        clone->SetActive(true);
        clone->GetComponent<MenuSkinsButton>()->SetCharacter(character);
    }
}

void MenuSkins::OnBack()
{
    MenuNavigation::ThroughInterstitial([this] { Hide(); });
}

void MenuSkins::OnUnlock()
{
    GameUtils::QVManager* framework = QVMANAGER.Get();
    GameUtils::AdsManager* ads = framework ? framework->adsManager.Get() : nullptr;
    // Without an ads manager the tap counts as a video not completed, and nothing is unlocked.
    if (!ads) {
        OnUnlockVideo(false);
        return;
    }
    // The answer can come well after the tap, so the callback holds a Ref and tests it instead of
    // keeping a bare pointer.
    ads->ShowRewarded(
        [menu = Engine::Ref<MenuSkins>(this)](bool completed) {
            if (menu)
                menu->OnUnlockVideo(completed);
        },
        "a surprise character");
}

void MenuSkins::OnUnlockVideo(bool completed)
{
    if (!completed)
        return;
    // Drawn once the video is over, so unlocks made since the tap count; an empty result ends it
    // here.
    const Engine::TemplateRef character = RESOURCESMANAGER->GetCharacterRandomLock();
    if (!character)
        return;
    const std::string label = ResourcesManager::ReadCharacter(*character).label;
    DATAMANAGER->UnlockCharacter(label);
    DATAMANAGER->SetCharacter(label);
    UpdateBtUnlock();
    QVMANAGER->soundManager->PlayEffect("Bonus", 1.0f);
    for (MenuSkinsButton* button : GetMenuSkinsButtons())
        if (button->Character() && button->Character()->label == label)
            button->Celebrate();
}

void MenuSkins::StartPaymentAnimation(int cost, int savedBefore)
{
    costPrice = cost;
    valuePrice = static_cast<float>(savedBefore);
    timeAnimation = 1.0f;
}

void MenuSkins::OnUpdate(float)
{
    // The step that brings the time to 0 or below is the last one.
    if (timeAnimation > 0.0f)
        AnimationPayment();
}

void MenuSkins::AnimationPayment()
{
    // A counter set to take no time shows the new amount at once.
    timeAnimation = timePrice > 0 ? timeAnimation - Engine::Time::DeltaTime() / static_cast<float>(timePrice) : 0.0f;
    // By now the payment is saved, so this is the amount the counter ends on.
    const float saved = static_cast<float>(DATAMANAGER->GetGems());
    // Counts back from the old amount: paying 40 out of 100 leaves 60 saved, so it shows 100 at
    // time 1, 80 at 0.5 and 60 at 0. The clamp makes a step past 0 land exactly on the saved
    // amount.
    valuePrice = Engine::Math::Lerp(saved, saved + static_cast<float>(costPrice), Engine::Math::Clamp01(timeAnimation));
    tGem->SetText(std::to_string(GameUtils::QvFloatExtensions::RoundToEven(valuePrice)));
}

std::vector<MenuSkinsButton*> MenuSkins::GetMenuSkinsButtons() const
{
    std::vector<MenuSkinsButton*> out;
    if (!_tGrid)
        return out;
    for (Engine::Transform* child : _tGrid->Children())
        if (MenuSkinsButton* button = child->GetGameObject().GetComponent<MenuSkinsButton>())
            out.push_back(button);
    return out;
}

} // namespace Quorvel
