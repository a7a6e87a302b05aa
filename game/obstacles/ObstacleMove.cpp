#include "game/obstacles/ObstacleMove.h"

#include "engine/assets/TypeDescription.h"
#include "engine/base/Math.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"
#include "engine/tween/Tweens.h"

namespace Quorvel {

using namespace Engine;

QV_REGISTER_COMPONENT(ObstacleMove)

void ObstacleMove::Describe(TypeDescription<ObstacleMove>& d)
{
    d.Field("_distance", &ObstacleMove::_distance)
        .Field("_duration", &ObstacleMove::_duration)
        .Field("_center", &ObstacleMove::_center)
        .Field("_ease", &ObstacleMove::_ease);
}

void ObstacleMove::OnStart()
{
    if (_center)
        StartRoutine(CenteredLoop());
    else
        Slide(_distance, _duration).SetLoops(-1, LoopType::Yoyo);
}

Tween ObstacleMove::Slide(float distance, float duration)
{
    Transform& transform = GetTransform();
    return Tweens::Move(transform, transform.Position() + transform.Right() * distance, duration).SetEase(_ease);
}

void ObstacleMove::FinishLeg(Tween& leg)
{
    // The back leg starts when the out leg completes, so at some frame rates it lands a frame after the
    // routine wakes; reading the position early would make every later cycle drift.
    if (leg.IsActive())
        leg.Complete();
}

Routine ObstacleMove::CenteredLoop()
{
    _outLeg = Slide(_distance, _duration);
    co_await WaitSeconds(_duration);
    while (true) {
        FinishLeg(_outLeg);
        FinishLeg(_backLeg);
        // Guarded: the tween outlives this component if only the component is removed.
        _outLeg = Slide(-2.0f * _distance, 2.0f * _duration).OnComplete([self = Ref<ObstacleMove>(this)] {
            if (ObstacleMove* move = self.Get())
                move->_backLeg = move->Slide(2.0f * move->_distance, 2.0f * move->_duration);
        });
        co_await WaitSeconds(4.0f * _duration);
    }
}

} // namespace Quorvel
