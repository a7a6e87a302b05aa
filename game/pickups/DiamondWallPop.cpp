/*
 * Shows a wall's payout on its label and pays it when the wall breaks. OnStart prepares the label
 * and effect and subscribes to the wall's break event, which then leads to OnBreak.
 */
#include "game/pickups/DiamondWallPop.h"

#include "game/core/Score.h"
#include "game/obstacles/BreakableObject.h"

#include "engine/assets/TypeDescription.h"
#include "engine/ui/Text.h"

#include <string>

namespace Quorvel {

QV_REGISTER_COMPONENT(DiamondWallPop)

void DiamondWallPop::Describe(Engine::TypeDescription<DiamondWallPop>& d)
{
    d.Field("particle", &DiamondWallPop::particle)
        .Field("canvas", &DiamondWallPop::canvas)
        .Field("_diamondCount", &DiamondWallPop::_diamondCount)
        .Field("text", &DiamondWallPop::text)
        .Field("breakable", &DiamondWallPop::breakable);
}

void DiamondWallPop::OnStart()
{
    text->SetText("x" + std::to_string(_diamondCount));
    // Hidden here so that activating it on the break makes it appear.
    particle->SetActive(false);
    // Replaces whatever the described field held; the component must share its object with a
    // BreakableObject.
    breakable = GetGameObject().GetComponent<BreakableObject>();
    // Bound to this component: a payout removed with its object is not called by a later break.
    breakable->OnBreak.Subscribe(this, [this] { OnBreak(); });
}

void DiamondWallPop::OnBreak()
{
    particle->SetActive(true);
    canvas->SetActive(false);
    Score::Instance()->AddScore(_diamondCount);
}

} // namespace Quorvel
