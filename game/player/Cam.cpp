/*
 * Moves the view on two levels. Presets, shakes and turns tween the camera's local pose, while the
 * fall watch and the chest flight run as routines that move the rig in world space and carry the
 * camera along. OnCreate records the starting pose before OnStart subscribes to the game state.
 * Entering Home restores the recorded angle and stops the routines.
 */
#include "game/player/Cam.h"

#include "game/core/Game.h"
#include "game/player/LevelChest.h"

#include "engine/anim/PositionConstraint.h"
#include "engine/assets/TypeDescription.h"
#include "engine/scene/Behaviour.h"
#include "engine/base/Time.h"
#include "engine/scene/Transform.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tweens.h"

#include <cmath>

namespace Quorvel {

using namespace Engine;

QV_REGISTER_COMPONENT(Cam)

namespace {

constexpr float PRESET_MOVE_TIME = 0.25f;
constexpr float CHEST_SPIN_SPEED = 50.0f; // degrees per second

} // namespace

void Cam::Describe(TypeDescription<Cam>& d)
{
    d.Field("qvCamera", &Cam::qvCamera)
        .Field("speedEffect", &Cam::speedEffect)
        .Field("normalPos", &Cam::normalPos)
        .Field("nearPos", &Cam::nearPos)
        .Field("farPos", &Cam::farPos);
}

void Cam::OnCreate()
{
    QVBehaviour::OnCreate();
    initAngle = CameraTransform().LocalEulerAngles();
    initPos = CameraTransform().LocalPosition();
    if (qvCamera)
        initFieldOfView = qvCamera->fieldOfView;
}

void Cam::OnStart()
{
    // Bound to this rig: a rig of an unloaded scene is never called again.
    GAME->onStateChange.Subscribe(this, [this](Game::States state) {
        if (state != Game::States::Home)
            return;
        // Only the angle is restored here; the local position goes back through ResetPosition.
        CameraTransform().SetLocalEulerAngles(initAngle);
        // The circling at the end of ChestFlight has no exit of its own, so this is what ends it.
        StopAllRoutines();
    });
}

Transform& Cam::CameraTransform() const
{
    return qvCamera->GetTransform();
}

PositionConstraint& Cam::Constraint() const
{
    PositionConstraint* constraint = GetComponent<PositionConstraint>();
    QV_ASSERT_MSG(constraint, "the camera rig has no position constraint");
    return *constraint;
}

void Cam::SpeedEffect()
{
    speedEffect->SetActive(true);
}

void Cam::SpeedEffectEnd()
{
    speedEffect->SetActive(false);
}

void Cam::Normal()
{
    Tweens::LocalMove(CameraTransform(), normalPos->LocalPosition(), PRESET_MOVE_TIME);
}

void Cam::Near()
{
    Tweens::LocalMove(CameraTransform(), nearPos->LocalPosition(), PRESET_MOVE_TIME);
}

void Cam::Far()
{
    Tweens::LocalMove(CameraTransform(), farPos->LocalPosition(), PRESET_MOVE_TIME);
}

void Cam::CamShake(float duration, float strength)
{
    Tweens::ShakePosition(CameraTransform(), duration, strength, 10, 90.0f, false, true);
}

void Cam::CamShakeLight()
{
    CamShake(0.2f, 0.1f);
}

void Cam::CamShakeHeavy()
{
    CamShake(0.5f, 0.5f);
}

void Cam::MoveToPoint(const Vector3& point, float speed)
{
    Transform& camera = CameraTransform();
    // Has to be called every frame to arrive. At speed 10 and a frame of 0.02 s it moves 0.2
    // units, and it stops at the point instead of overshooting.
    camera.SetPosition(Math::MoveTowards(camera.Position(), point, speed * Time::DeltaTime()));
}

void Cam::ResetPosition()
{
    Tweens::LocalMove(CameraTransform(), initPos, 0.5f);
}

void Cam::MoveAngle(const Vector3& angle, float duration)
{
    Tweens::LocalRotate(CameraTransform(), angle, duration);
}

void Cam::WatchFall(Transform& target)
{
    StartRoutine(FallWatch(&target));
}

Routine Cam::FallWatch(Ref<Transform> target)
{
    Transform& rig = GetTransform();
    float elapsed = 0.0f;
    // The reference is tested again each frame, so the watch ends early once the target is gone.
    while (target && elapsed < FALL_WATCH_TIME) {
        const float dt = Time::DeltaTime();
        elapsed += dt;
        // Smoothed, so the move starts gently however fast the fall is.
        const float k = 1.0f - std::exp(-4.0f * dt);
        Transform& camera = CameraTransform();
        // Steeply from above: a shallow view would lose the character behind the edge of the hole.
        const Vector3 wanted = target->Position() + FALL_WATCH_OFFSET;
        // The rig is shifted by a share of the camera's remaining distance, and the child camera
        // moves with it. At 60 frames per second k is about 0.064; the exponential makes two short
        // frames cover as much as one long one.
        rig.SetPosition(rig.Position() + (wanted - camera.Position()) * k);
        const Vector3 look = target->Position() + Vector3(0.0f, 0.6f, 0.0f) - camera.Position();
        // With almost no distance left there is no direction to look in, so the last rotation
        // stays.
        if (glm::length(look) > 1e-3f)
            camera.SetRotation(Math::Slerp(camera.Rotation(), Math::LookRotation(look), k));
        co_await WaitNextFrame();
    }
}

void Cam::MoveToChest()
{
    StartRoutine(ChestFlight());
}

Routine Cam::ChestFlight()
{
    // Left active, the constraint would keep pulling the rig back to the character during the
    // flight.
    Constraint().constraintActive = false;
    co_await WaitEndOfFrame();

    Transform& rig = GetTransform();
    Behaviour* chest = LevelChest::Find();
    QV_ASSERT_MSG(chest, "the chest flight needs a chest in the scene");
    // Half a unit before the chest along z: a chest at z 100 gives 99.5.
    const Vector3 target = chest->GetTransform().Position() - Vector3(0.0f, 0.0f, 0.5f);
    // Each turn faces the target from where the rig is when the turn is made.
    auto facing = [&rig, target] { return Math::ToEuler(Math::LookRotation(target - rig.Position())); };

    Tweens::Move(rig, rig.Position() + Vector3(0.0f, 1.5f, 0.0f), 1.0f);
    Tweens::Rotate(rig, facing(), 1.0f);
    // Matches the length of the two tweens above, so the next leg starts from the raised position;
    // change them together.
    co_await WaitSeconds(1.0f);

    Tweens::Move(rig, target, 2.0f);
    Tweens::Rotate(rig, facing(), 2.0f);
    co_await WaitSeconds(2.0f);

    // Circles until the next return home stops it.
    for (;;) {
        // Turning the rig about its own vertical axis carries the child camera around with it. At
        // 50 degrees per second a full turn takes 7.2 s.
        rig.Rotate(Vector3(0.0f, CHEST_SPIN_SPEED * Time::DeltaTime(), 0.0f), Space::Self);
        co_await WaitNextFrame();
    }
}

} // namespace Quorvel
