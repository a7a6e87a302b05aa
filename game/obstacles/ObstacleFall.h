#pragma once

#include "game/core/QVBehaviour.h"

#include "engine/assets/TypeDescriptionFwd.h"
#include "engine/scene/Routine.h"
#include "engine/tween/Tween.h"

namespace Quorvel {

/// A crusher: placed in its lowered position, it rises, rests, trembles, slams down and rests, for ever.
/// With the defaults one cycle lasts 3 + 1 + 1.5 = 5.5 s.
class ObstacleFall : public QVBehaviour {
    QV_COMPONENT(ObstacleFall, QVBehaviour)
public:
    /// Rest at the top and at the bottom of each cycle.
    static constexpr float REST_TIME = 1.0f;
    static constexpr float SHAKE_STRENGTH = 0.1f;
    static constexpr int SHAKE_VIBRATO = 10;
    static constexpr float SHAKE_RANDOMNESS = 90.0f;

    static void Describe(Engine::TypeDescription<ObstacleFall>& d);

protected:
    void OnStart() override;

private:
    Engine::Routine FallLoop();
    /// Lets the previous leg land where it was meant to before the next one reads the position.
    void FinishLeg();

    float _upDuration = 2.0f;    // seconds to rise
    float _shakeDuration = 1.0f; // seconds of trembling at the top
    float _downDuration = 0.5f;  // seconds to slam down
    float _distance = 3.0f;      // height of the rise and of the drop
    Engine::Tween _leg;
};

} // namespace Quorvel
