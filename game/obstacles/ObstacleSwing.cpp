#include "game/obstacles/ObstacleSwing.h"

#include "engine/assets/TypeDescription.h"
#include "engine/base/Math.h"
#include "engine/scene/Transform.h"
#include "engine/tween/Tweens.h"

namespace Quorvel {

using namespace Engine;

QV_REGISTER_COMPONENT(ObstacleSwing)

void ObstacleSwing::Describe(TypeDescription<ObstacleSwing>& d)
{
    d.Field("_maxAngle", &ObstacleSwing::_maxAngle)
        .Field("_duration", &ObstacleSwing::_duration)
        .Field("_ease", &ObstacleSwing::_ease);
}

void ObstacleSwing::OnStart()
{
    // start x Rz(angle): the whole swing about the own z axis, even past half a turn.
    Tweens::Rotate(GetTransform(), Vector3(0.0f, 0.0f, _maxAngle), _duration, RotateMode::LocalAxisAdd)
        .SetEase(_ease)
        .SetLoops(-1, LoopType::Yoyo);
}

} // namespace Quorvel
