#pragma once

#include "engine/base/Color.h"
#include "engine/base/Math.h"
#include "engine/tween/detail/EulerPlugin.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenPath.h"

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace Engine {

class Object;
class Transform;

/// Makes tweens. Each one plays at once (out-quad, once, killed on completion unless set otherwise), first
/// advances in the frame after its creation and reads its start value then. A new tween never stops another
/// on the same property: both write, the later-created one last. Transform tweens die silently with their
/// transform; value and colour tweens with the target they are given.
class Tweens {
public:
    // World position, all axes or one (the others are left alone).
    static Tween Move(Transform& transform, const Vector3& end, float duration, bool snapping = false);
    static Tween MoveX(Transform& transform, float end, float duration, bool snapping = false);
    static Tween MoveY(Transform& transform, float end, float duration, bool snapping = false);
    static Tween MoveZ(Transform& transform, float end, float duration, bool snapping = false);
    static Tween LocalMove(Transform& transform, const Vector3& end, float duration, bool snapping = false);
    static Tween LocalMoveX(Transform& transform, float end, float duration, bool snapping = false);
    static Tween LocalMoveY(Transform& transform, float end, float duration, bool snapping = false);
    static Tween LocalMoveZ(Transform& transform, float end, float duration, bool snapping = false);

    /// Jumps to `end` (world position) making `numJumps` arcs `power` high; writes every axis on every update.
    static Tween Jump(Transform& transform, const Vector3& end, float power, int numJumps, float duration,
                      bool snapping = false);
    static Tween LocalJump(Transform& transform, const Vector3& end, float power, int numJumps, float duration,
                           bool snapping = false);

    // Local scale.
    static Tween Scale(Transform& transform, const Vector3& end, float duration);
    static Tween Scale(Transform& transform, float end, float duration);
    static Tween ScaleX(Transform& transform, float end, float duration);
    static Tween ScaleY(Transform& transform, float end, float duration);
    static Tween ScaleZ(Transform& transform, float end, float duration);

    /// World rotation to the Euler angles `end` (degrees); by default each axis the shortest way.
    static Tween Rotate(Transform& transform, const Vector3& end, float duration, RotateMode mode = RotateMode::Fast);
    static Tween LocalRotate(Transform& transform, const Vector3& end, float duration,
                             RotateMode mode = RotateMode::Fast);
    static Tween RotateQuaternion(Transform& transform, const Quaternion& end, float duration);
    static Tween LocalRotateQuaternion(Transform& transform, const Quaternion& end, float duration);
    /// Turns to face `point` as seen from where the transform is when the tween starts.
    static Tween LookAt(Transform& transform, const Vector3& point, float duration,
                        const Vector3& up = Vector3(0, 1, 0));

    // Shakes around the start value and back to it exactly: local position, local Euler angles, local scale.
    static Tween ShakePosition(Transform& transform, float duration, float strength = 1.0f, int vibrato = 10,
                               float randomness = 90.0f, bool snapping = false, bool fadeOut = true);
    static Tween ShakePosition(Transform& transform, float duration, const Vector3& strength, int vibrato = 10,
                               float randomness = 90.0f, bool snapping = false, bool fadeOut = true);
    static Tween ShakeRotation(Transform& transform, float duration, float strength = 90.0f, int vibrato = 10,
                               float randomness = 90.0f, bool snapping = false, bool fadeOut = true);
    static Tween ShakeRotation(Transform& transform, float duration, const Vector3& strength, int vibrato = 10,
                               float randomness = 90.0f, bool snapping = false, bool fadeOut = true);
    static Tween ShakeScale(Transform& transform, float duration, float strength = 1.0f, int vibrato = 10,
                            float randomness = 90.0f, bool snapping = false, bool fadeOut = true);
    static Tween ShakeScale(Transform& transform, float duration, const Vector3& strength, int vibrato = 10,
                            float randomness = 90.0f, bool snapping = false, bool fadeOut = true);

    // Punches toward `punch` and springs back: local position, local scale, local Euler angles.
    static Tween PunchPosition(Transform& transform, const Vector3& punch, float duration, int vibrato = 10,
                               float elasticity = 1.0f, bool snapping = false);
    static Tween PunchScale(Transform& transform, const Vector3& punch, float duration, int vibrato = 10,
                            float elasticity = 1.0f);
    static Tween PunchRotation(Transform& transform, const Vector3& punch, float duration, int vibrato = 10,
                               float elasticity = 1.0f);

    /// From the current world position through `waypoints` at constant speed. An empty list is refused.
    static Tween Path(Transform& transform, std::vector<Vector3> waypoints, float duration,
                      PathType type = PathType::Linear);
    static Tween LocalPath(Transform& transform, std::vector<Vector3> waypoints, float duration,
                           PathType type = PathType::Linear);

    /// A number through a getter and a setter (give the owner of what they touch with SetTarget).
    static Tween Value(std::function<float()> getter, std::function<void(float)> setter, float end, float duration);
    /// A number from `from` to `to`, handed to `setter`.
    static Tween Value(float from, float to, float duration, std::function<void(float)> setter);
    static Tween Vector(std::function<Vector3()> getter, std::function<void(const Vector3&)> setter,
                        const Vector3& end, float duration);

    /// Every channel of a colour; `target` owns the colour (a material, an image, a label) and its removal kills
    /// the tween silently.
    static Tween Color(const Object* target, std::function<Engine::Color()> getter,
                       std::function<void(const Engine::Color&)> setter, const Engine::Color& end, float duration);
    /// The alpha channel only; the other channels are read back on every update and left as they are.
    static Tween Fade(const Object* target, std::function<Engine::Color()> getter,
                      std::function<void(const Engine::Color&)> setter, float alpha, float duration);

    /// An empty sequence, playing; fill it before its first update.
    static Engine::Sequence CreateSequence();

    /// Kills the tweens made for `target` (for transform tweens, the transform); returns how many.
    static int Kill(const Object* target, bool complete = false);
    static int KillById(std::string_view id, bool complete = false);
    static int KillAll(bool complete = false);
    static bool IsTweening(const Object* target);
    /// Live tweens, playing or paused, not counting those inside sequences.
    static size_t ActiveCount();
};

} // namespace Engine
