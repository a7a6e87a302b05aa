#pragma once

#include "game/core/QVBehaviour.h"

#include "engine/scene/Ref.h"

namespace Engine {
class WorldBendingController;
}

namespace Quorvel {

/// Chooses, at every level reset, how strongly and to which side the drawn world curves away from the
/// character: between 0.3 and 0.4, to alternating sides level after level (the side carries on across attempts
/// and scene loads), through the world-bending controller on the same object. The player points the
/// controller's pivot at each new character.
class WorldBending final : public QVBehaviour {
    QV_COMPONENT(WorldBending, QVBehaviour)
public:
    static constexpr float SIZE_RANGE = 0.1f;
    static constexpr float SIZE_MINI = 0.3f;
    static constexpr float OFFSET = 20.0f;

    /// The controller on this object, found at creation.
    Engine::Ref<Engine::WorldBendingController> controller;

    /// Picks the curvature of the next level: (SIZE_MINI + random 0..SIZE_RANGE) on the side of the inverter,
    /// offset OFFSET, then flips the side.
    void Reset();
    /// The sign the next curvature gets.
    static float Inverter() { return _inverter; }

protected:
    void OnCreate() override;

private:
    static inline float _inverter = 1.0f;
};

} // namespace Quorvel
