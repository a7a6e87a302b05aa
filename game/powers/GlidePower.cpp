#include "game/powers/GlidePower.h"

#include "game/player/Cam.h"
#include "game/player/Character.h"
#include "game/services/QVManager.h"
#include "game/services/SoundManager.h"

#include "engine/assets/TypeDescription.h"

namespace Quorvel {

using namespace Engine;

QV_REGISTER_COMPONENT(GlidePower)

void GlidePower::Describe(TypeDescription<GlidePower>& d)
{
    d.Field("fxAction", &GlidePower::fxAction);
}

void GlidePower::Use()
{
    Power::Use();
    _flyWithPower = false;
    // A leap of an earlier use still in the air is replaced by this one, from where the character is.
    _leap.Kill();
    _leap = JumpCharacter(Vector3(0.0f, LEAP_UP, LEAP_AHEAD), LEAP_HEIGHT, LEAP_TIME, [this] { StartGlide(); });
}

void GlidePower::StartGlide()
{
    // Whatever ended the power during the leap, the character is in the air and must come down gently.
    _character->flying = true;
    if (!InUse())
        return;
    if (const char* cry = GlideCry(); cry && *cry)
        QVMANAGER->soundManager->PlayEffect(cry, 1.0f, "", 0.03f);
    SpawnEffect(fxAction);
    CAM->Far();
    CAM->SpeedEffect();
    _flyWithPower = true;
}

void GlidePower::OnUpdate(float)
{
    // Landed before the duration: the power ends here, and its scheduled end later finds nothing to do.
    if (InUse() && _flyWithPower && !_character->flying) {
        Clear();
        _flyWithPower = false;
    }
}

void GlidePower::Clear()
{
    if (!InUse())
        return;
    Power::Clear();
    _flyWithPower = false;
}

} // namespace Quorvel
