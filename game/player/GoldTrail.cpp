/*
 * Holds the trail object and switches it off at start, so it stays hidden until something turns it
 * on.
 */
#include "game/player/GoldTrail.h"

#include "engine/assets/TypeDescription.h"

namespace Quorvel {

QV_REGISTER_COMPONENT(GoldTrail)

void GoldTrail::Describe(Engine::TypeDescription<GoldTrail>& d)
{
    d.Field("trail", &GoldTrail::trail);
}

void GoldTrail::Enable(bool enable)
{
    trail->SetActive(enable);
}

void GoldTrail::OnStart()
{
    Enable(false);
}

} // namespace Quorvel
