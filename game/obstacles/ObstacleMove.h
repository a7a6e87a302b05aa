#pragma once

#include "game/core/QVBehaviour.h"

#include "engine/assets/TypeDescriptionFwd.h"
#include "engine/scene/Routine.h"
#include "engine/tween/Easing.h"
#include "engine/tween/Tween.h"

namespace Quorvel {

/// Slides its object along the object's own right direction and back, for ever. Centred: between -distance
/// and +distance around where it was placed (period 4 x duration); one-sided: between the placed position
/// and +distance (there and back along the same curve).
class ObstacleMove : public QVBehaviour {
    QV_COMPONENT(ObstacleMove, QVBehaviour)
public:
    static void Describe(Engine::TypeDescription<ObstacleMove>& d);

protected:
    void OnStart() override;

private:
    Engine::Routine CenteredLoop();
    /// A move by `distance` along the right direction from the current position, over `duration`.
    Engine::Tween Slide(float distance, float duration);
    /// Lets a leg still running land where it was meant to before the next one reads the position.
    static void FinishLeg(Engine::Tween& leg);

    float _distance = 1.0f; // half the travel (centred) or the whole travel (one-sided)
    float _duration = 1.0f; // seconds per _distance of travel
    bool _center = true;
    Engine::Ease _ease = Engine::Ease::InOutSine;
    Engine::Tween _outLeg;
    Engine::Tween _backLeg;
};

} // namespace Quorvel
