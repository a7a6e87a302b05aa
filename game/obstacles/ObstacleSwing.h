#pragma once

#include "game/core/QVBehaviour.h"

#include "engine/assets/TypeDescriptionFwd.h"
#include "engine/tween/Easing.h"

namespace Quorvel {

/// Swings its object about its own forward axis like a pendulum, for ever: from the placed angle to maxAngle
/// beyond it and back, never to the other side of the placed angle.
class ObstacleSwing : public QVBehaviour {
    QV_COMPONENT(ObstacleSwing, QVBehaviour)
public:
    static void Describe(Engine::TypeDescription<ObstacleSwing>& d);

protected:
    void OnStart() override;

private:
    float _maxAngle = 45.0f; // degrees about the own forward axis
    float _duration = 1.0f;  // seconds of one swing in one direction
    Engine::Ease _ease = Engine::Ease::InOutSine;
};

} // namespace Quorvel
