#pragma once

#include "game/core/QVBehaviour.h"

#include "engine/assets/TypeDescriptionFwd.h"
#include "engine/scene/GameObject.h"
#include "engine/base/Math.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"

namespace Engine {
class Camera;
class PositionConstraint;
class Transform;
} // namespace Engine

namespace Quorvel {

/// The camera rig. Its own object follows the character through the position constraint on it; the camera
/// is a child whose local pose the game animates: three preset distances, shakes, the speed lines and the
/// flight to the chest at the end of a level.
class Cam : public QVBehaviour {
    QV_COMPONENT(Cam, QVBehaviour)
public:
    // Set in the scene.
    Engine::Ref<Engine::Camera> qvCamera;
    Engine::Ref<Engine::GameObject> speedEffect; // speed lines, shown while a fast power runs
    Engine::Ref<Engine::Transform> normalPos;    // presets: their local positions are the camera's places
    Engine::Ref<Engine::Transform> nearPos;
    Engine::Ref<Engine::Transform> farPos;
    // The camera's local pose when the rig was created.
    Engine::Vector3 initAngle{0.0f}; // Euler degrees
    Engine::Vector3 initPos{0.0f};
    /// The camera's field of view when the rig was created: where powers that widen the view put it back.
    float initFieldOfView = 60.0f;

    void SpeedEffect();
    void SpeedEffectEnd();
    /// Move the camera to a preset's local position in 0.25 s; a later move does not stop an earlier one.
    void Normal();
    void Near();
    void Far();
    /// Shakes the camera's local position (vibrato 10, randomness 90, fading out).
    void CamShake(float duration, float strength);
    void CamShakeLight();
    void CamShakeHeavy();
    /// One frame's step of the camera's world position toward `point`, at `speed` units per second.
    void MoveToPoint(const Engine::Vector3& point, float speed);
    /// Camera back to its initial local position in 0.5 s.
    void ResetPosition();
    /// Turns the camera's local rotation to the Euler angles `angle`, each axis the shortest way.
    void MoveAngle(const Engine::Vector3& angle, float duration);
    /// Follows a fall with the eye: for a few seconds the camera glides over the hole, high and close, and turns
    /// to keep `target` in the middle of the view, so the screen that follows shows the character down there
    /// instead of the edge it fell past. Stopped at the next return home, like the chest flight.
    void WatchFall(Engine::Transform& target);
    /// Seconds the fall is followed, and where the camera goes, from the falling character.
    static constexpr float FALL_WATCH_TIME = 2.5f;
    static constexpr Engine::Vector3 FALL_WATCH_OFFSET{0.0f, 8.0f, -2.5f};
    /// Flies the rig to the level's chest and circles it until the next return home.
    void MoveToChest();

    /// The constraint on the rig root that makes it follow the character.
    Engine::PositionConstraint& Constraint() const;

    static void Describe(Engine::TypeDescription<Cam>& d);

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    Engine::Transform& CameraTransform() const;
    Engine::Routine ChestFlight();
    Engine::Routine FallWatch(Engine::Ref<Engine::Transform> target);
};

} // namespace Quorvel
