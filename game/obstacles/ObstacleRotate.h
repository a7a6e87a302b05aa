#pragma once

#include "game/core/QVBehaviour.h"

#include "engine/assets/TypeDescriptionFwd.h"

namespace Quorvel {

/// Turns its object half a turn about its own forward axis every duration, for ever, each half turn starting
/// again from the placed rotation; a shape symmetric under a half turn reads as a steady spin.
class ObstacleRotate : public QVBehaviour {
    QV_COMPONENT(ObstacleRotate, QVBehaviour)
public:
    static constexpr float HALF_TURN = 180.0f;

    static void Describe(Engine::TypeDescription<ObstacleRotate>& d);

protected:
    void OnStart() override;

private:
    float _duration = 1.0f; // seconds per half turn
};

} // namespace Quorvel
