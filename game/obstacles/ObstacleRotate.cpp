#include "game/obstacles/ObstacleRotate.h"

#include "engine/assets/TypeDescription.h"
#include "engine/base/Math.h"
#include "engine/scene/Transform.h"
#include "engine/tween/Tweens.h"

namespace Quorvel {

using namespace Engine;

QV_REGISTER_COMPONENT(ObstacleRotate)

void ObstacleRotate::Describe(TypeDescription<ObstacleRotate>& d)
{
    d.Field("_duration", &ObstacleRotate::_duration);
}

void ObstacleRotate::OnStart()
{
    // About the object's own z: start x Rz(angle), so a half turn is exactly that, never wrapped the other way.
    Tweens::Rotate(GetTransform(), Vector3(0.0f, 0.0f, HALF_TURN), _duration, RotateMode::LocalAxisAdd)
        .SetEase(Ease::Linear)
        .SetLoops(-1, LoopType::Restart);
}

} // namespace Quorvel
