/*
 * Enlarges the character and makes its speed jump between zero and a boosted value. Use starts the
 * growth and opens the gate _bearActif, the two methods registered by name in Describe then set
 * the speed outright, and Clear closes the gate and restores size and speed.
 */
#include "game/powers/BearPower.h"

#include "game/core/Game.h"
#include "game/core/Map.h"
#include "game/player/Cam.h"
#include "game/player/Character.h"

#include "engine/assets/TypeDescription.h"
#include "engine/scene/Transform.h"

namespace Quorvel {

using namespace Engine;

QV_REGISTER_COMPONENT(BearPower)

void BearPower::Describe(TypeDescription<BearPower>& d)
{
    d.Field("fxSmoke", &BearPower::fxSmoke)
        .Field("scaler", &BearPower::scaler)
        .Method("Accelerate", &BearPower::Accelerate)
        .Method("SlowDown", &BearPower::SlowDown);
}

void BearPower::Use()
{
    Power::Use();
    _bearActif = true;
    // From the scale the character is settling to, so a shrink still under way does not make a smaller bear.
    _character->TweenScale(_character->ScaleTarget() * scaler, SCALE_TIME);
    _speed = _character->speed;
    _character->breaker = true;
    CAM->SpeedEffect();
    CAM->Far();
}

void BearPower::SlowDown()
{
    if (!_bearActif)
        return;
    _character->speed = 0.0f;
    CAM->CamShakeLight();
    if (fxSmoke && GAME->map)
        fxSmoke->Instantiate(_character->GetTransform().Position(), fxSmoke->LocalRotation(),
                             &GAME->map->GetTransform());
}

void BearPower::Accelerate()
{
    // Computed from the stored speed, not the current one, so it can leave a dead stop and
    // repeated calls do not compound: with _speed 10 and a factor of 1.5 it gives 15 each time.
    if (_bearActif)
        _character->speed = _speedFactor * _speed;
}

void BearPower::Clear()
{
    if (!InUse())
        return;
    _bearActif = false;
    _character->TweenScale(Vector3(1.0f), SCALE_TIME);
    _character->breaker = false;
    _character->speed = _speed;
    Power::Clear();
}

} // namespace Quorvel
