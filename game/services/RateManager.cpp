/*
 * Runs the rating popup, from opening it and picking stars to storing the result. The star buttons
 * set a selection held only in memory, RefreshStars shows it, and Submit writes it to the
 * framework's data manager before closing. Closing by other means stores nothing, and the next
 * Show starts again from zero.
 */
#include "game/services/RateManager.h"

#include "game/services/AdsManager.h"
#include "game/services/QVDataManager.h"
#include "game/services/QVManager.h"

#include "engine/assets/TypeDescription.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"

namespace Quorvel::GameUtils {

QV_REGISTER_COMPONENT(RateManager)
QV_REGISTER_SUB_MANAGER(RateManager, rateManager)
QV_REGISTER_RATE_POPUP(RateManager, rateManager)

namespace {

// Prefers the manager shared through BaseManager and falls back to the static instance. Callers
// must handle null, which comes back when there is no manager or it has no data manager.
QVDataManager* Store()
{
    QVManager* manager = BaseManager::QVMANAGER ? BaseManager::QVMANAGER.Get() : QVManager::instance.Get();
    return manager ? manager->dataManager.Get() : nullptr;
}

} // namespace

void RateManager::Describe(Engine::TypeDescription<RateManager>& d)
{
    d.Field("panel", &RateManager::panel)
        .Field("bStars", &RateManager::bStars)
        .Field("bRate", &RateManager::bRate)
        .Field("bLater", &RateManager::bLater)
        .Field("starOnColor", &RateManager::starOnColor)
        .Field("starOffColor", &RateManager::starOffColor);
}

void RateManager::OnCreate()
{
    BaseManager::OnCreate();
    if (Engine::GameObject* popup = panel.Get())
        popup->SetActive(false);
    // The index is captured by value, so each button keeps its own rating: the button at index 0
    // picks 1, the one at index 4 picks 5. Unset entries are skipped without shifting the others.
    for (size_t i = 0; i < bStars.size(); ++i)
        if (Engine::Button* star = bStars[i].Get())
            star->onClick.Subscribe(this, [this, i] { SelectStars(static_cast<int>(i) + 1); });
    if (bRate)
        bRate->onClick.Subscribe(this, [this] { Submit(); });
    if (bLater)
        bLater->onClick.Subscribe(this, [this] { Hide(); });
}

void RateManager::Show()
{
    _selected = 0;
    if (Engine::GameObject* popup = panel.Get())
        popup->SetActive(true);
    RefreshStars();
}

void RateManager::Hide()
{
    if (Engine::GameObject* popup = panel.Get())
        popup->SetActive(false);
}

bool RateManager::IsShow() const
{
    const Engine::GameObject* popup = panel.Get();
    return popup && popup->ActiveInHierarchy();
}

void RateManager::SelectStars(int stars)
{
    if (stars < 1 || stars > MAX_STARS)
        return;
    _selected = stars;
    RefreshStars();
}

void RateManager::Submit()
{
    // Zero means no pick, so a stored rating is not overwritten by an empty one.
    if (_selected == 0)
        return;
    if (QVDataManager* data = Store())
        data->SetInt(RATE_STARS, _selected);
    Hide();
}

int RateManager::GetRating() const
{
    const QVDataManager* data = Store();
    return data ? data->GetInt(RATE_STARS, 0) : 0;
}

void RateManager::RefreshStars()
{
    // With _selected at 3, indexes 0 to 2 get the on colour and the rest the off colour.
    for (size_t i = 0; i < bStars.size(); ++i)
        if (Engine::Button* star = bStars[i].Get())
            if (Engine::Graphic* look = star->GetTargetGraphic())
                look->color = static_cast<int>(i) < _selected ? starOnColor : starOffColor;
    // Nothing to send until a star is picked.
    if (Engine::Button* rate = bRate.Get())
        rate->SetInteractable(_selected > 0);
}

} // namespace Quorvel::GameUtils
