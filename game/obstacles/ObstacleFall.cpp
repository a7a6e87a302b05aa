#include "game/obstacles/ObstacleFall.h"

#include "engine/assets/TypeDescription.h"
#include "engine/base/Math.h"
#include "engine/scene/Transform.h"
#include "engine/tween/Tweens.h"

namespace Quorvel {

using namespace Engine;

QV_REGISTER_COMPONENT(ObstacleFall)

void ObstacleFall::Describe(TypeDescription<ObstacleFall>& d)
{
    d.Field("_upDuration", &ObstacleFall::_upDuration)
        .Field("_shakeDuration", &ObstacleFall::_shakeDuration)
        .Field("_downDuration", &ObstacleFall::_downDuration)
        .Field("_distance", &ObstacleFall::_distance);
}

void ObstacleFall::OnStart()
{
    StartRoutine(FallLoop());
}

void ObstacleFall::FinishLeg()
{
    // A wait and its tween end in the same frame; rounding can leave the tween one frame short, and reading
    // the position then would make every later target drift.
    if (_leg.IsActive())
        _leg.Complete();
}

Routine ObstacleFall::FallLoop()
{
    Transform& transform = GetTransform();
    const Vector3 up(0.0f, 1.0f, 0.0f);
    while (true) {
        FinishLeg();
        _leg = Tweens::Move(transform, transform.Position() + up * _distance, _upDuration).SetEase(Ease::Linear);
        co_await WaitSeconds(_upDuration + REST_TIME);

        FinishLeg();
        _leg = Tweens::ShakePosition(transform, _shakeDuration, SHAKE_STRENGTH, SHAKE_VIBRATO, SHAKE_RANDOMNESS,
                                     false, true)
                   .SetEase(Ease::Linear);
        co_await WaitSeconds(_shakeDuration);

        FinishLeg();
        _leg = Tweens::Move(transform, transform.Position() - up * _distance, _downDuration).SetEase(Ease::OutExpo);
        co_await WaitSeconds(_downDuration + REST_TIME);
    }
}

} // namespace Quorvel
