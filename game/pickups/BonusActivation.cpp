/*
 * Shows the state of one bonus offer on its button. Activated and Reset switch the tint and the
 * marker between bought and not bought, while OnUpdate separately decides whether the button can
 * be pressed.
 */
#include "game/pickups/BonusActivation.h"

#include "game/services/AdsManager.h"
#include "game/services/QVManager.h"

#include "engine/assets/FieldCodec.h"
#include "engine/assets/TypeDescription.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace Quorvel {

QV_REGISTER_COMPONENT(BonusActivation)

void BonusActivation::Describe(Engine::TypeDescription<BonusActivation>& d)
{
    d.Field("bonus", &BonusActivation::bonus).Field("chance", &BonusActivation::chance).Field("active", &BonusActivation::active);
}

void BonusActivation::OnCreate()
{
    QVBehaviour::OnCreate();
    _image = GetComponent<Engine::Image>();
}

void BonusActivation::Activated()
{
    if (_image)
        _image->SetColor(_greenColor);
    if (active)
        active->SetActive(true);
}

void BonusActivation::Reset()
{
    if (_image)
        _image->SetColor(Engine::Color(1.0f, 1.0f, 1.0f, 1.0f));
    if (active)
        active->SetActive(false);
}

void BonusActivation::OnUpdate(float)
{
    // Asked again every frame, so the button follows the video's readiness while it is on screen.
    // A missing manager counts as no video ready.
    Engine::Button* button = GetComponent<Engine::Button>();
    const GameUtils::AdsManager* ads = QVMANAGER ? QVMANAGER->adsManager.Get() : nullptr;
    if (button)
        button->SetInteractable(ads && ads->IsRewardBasedVideo());
}

} // namespace Quorvel
