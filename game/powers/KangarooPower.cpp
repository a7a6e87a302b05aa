#include "game/powers/KangarooPower.h"

#include "game/player/Cam.h"
#include "game/player/Character.h"

#include "engine/assets/TypeDescription.h"
#include "engine/base/Math.h"
#include "engine/base/Time.h"

#include <cmath>

namespace Quorvel {

using namespace Engine;

QV_REGISTER_COMPONENT(KangarooPower)

void KangarooPower::Describe(TypeDescription<KangarooPower>& d)
{
    d.Method("Accelerate", &KangarooPower::Accelerate).Method("SlowDown", &KangarooPower::SlowDown);
}

void KangarooPower::Use()
{
    _kangarooActif = true;
    // From the size the character is settling to, so a shrink still under way does not make a small kangaroo.
    _character->TweenScale(_character->ScaleTarget() * SCALE, SCALE_TIME);
    _speed = _character->speed;
    Power::Use();
    CAM->SpeedEffect();
    CAM->Far();
}

void KangarooPower::SlowDown()
{
    if (!_kangarooActif)
        return;
    StartRoutine(MoveSpeedProcess(SLOW_DOWN_TIME, SLOW_SPEED));
    CAM->CamShakeLight();
}

void KangarooPower::Accelerate()
{
    if (_kangarooActif)
        StartRoutine(MoveSpeedProcess(ACCELERATE_TIME, _speed * _speedFactor));
}

Routine KangarooPower::MoveSpeedProcess(float duration, float target)
{
    Character* character = _character.Get();
    const float rate = std::abs(target - character->speed) / duration;
    for (float t = 0.0f; t < duration && _kangarooActif;) {
        character->speed = Math::MoveTowards(character->speed, target, rate * Time::DeltaTime());
        t += Time::DeltaTime();
        co_await WaitNextFrame();
    }
}

void KangarooPower::Clear()
{
    if (!InUse())
        return;
    _kangarooActif = false;
    // Stopped now rather than at their next frame, so a use that follows at once starts without them.
    StopAllRoutines();
    _character->TweenScale(Vector3(1.0f), SCALE_TIME);
    Power::Clear();
}

} // namespace Quorvel
