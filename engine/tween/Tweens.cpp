/*
 * Creates tweens for transforms, colours and plain values, and forwards kills and queries to the
 * TweenRunner. A factory builds a plugin from a getter, a setter and an end value or waypoints;
 * Launch wraps it in a Tweener, adds that to the runner and returns a handle sharing the same
 * state. Transform tweens pass through LaunchOn first, which also names the transform as the
 * object written to. Sequences skip the plugin and register their own state. When required
 * functions or waypoints are missing, an error is logged and an empty handle is returned.
 */
#include "engine/tween/Tweens.h"

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/scene/Transform.h"
#include "engine/tween/detail/JumpPlugin.h"
#include "engine/tween/detail/LerpPlugin.h"
#include "engine/tween/detail/PathPlugin.h"
#include "engine/tween/detail/SequenceState.h"
#include "engine/tween/detail/SlerpPlugin.h"
#include "engine/tween/TweenRunner.h"
#include "engine/tween/TweenWaypoints.h"
#include "engine/tween/Tweener.h"
#include "engine/tween/detail/WaypointPlugin.h"

#include <cmath>
#include <memory>
#include <string>

namespace Engine {
namespace {

// Turns NaN, infinite and negative durations into 0 with a logged error, so the tween is still
// made. The kind serves only to name the tween in that message.
float CheckedDuration(float duration, const char* kind)
{
    if (std::isfinite(duration) && duration >= 0.0f)
        return duration;
    Log::Error(std::string(kind) + " tween: the duration must be a finite number of seconds, at least 0 (got " +
               std::to_string(duration) + "); using 0");
    return 0.0f;
}

// The runner and the returned handle share one state, so the tween keeps running when the caller
// discards the handle. The target may be null; such a tween has to be killed through its handle,
// by id or with KillAll, as a kill by null target does nothing.
Tween Launch(std::unique_ptr<TweenPlugin> plugin, float duration, const Object* target, const char* kind)
{
    auto state = std::make_shared<Tweener>(std::move(plugin), CheckedDuration(duration, kind));
    state->SetTarget(target);
    // The target is set before this, so the tween is complete by the time the runner holds it. The
    // state is copied here and moved only into the handle below.
    TweenRunner::Instance().Add(state);
    return Tween(std::move(state));
}

// The transform plays two parts: the plugin's write target, and the tween's target, by which Kill
// and IsTweening find it.
Tween LaunchOn(Transform& transform, std::unique_ptr<TweenPlugin> plugin, float duration, const char* kind)
{
    // Has to come before Launch, which takes the plugin away.
    plugin->SetWriteTarget(&transform);
    return Launch(std::move(plugin), duration, &transform, kind);
}

// Selects which vector of the transform Read and Write work on, so that one set of tween builders
// serves all three. A new entry needs a case in both functions.
enum class Property { Position, LocalPosition, LocalScale };

Vector3 Read(const Transform* t, Property property)
{
    switch (property) {
    case Property::Position: return t->Position();
    case Property::LocalPosition: return t->LocalPosition();
    case Property::LocalScale: return t->LocalScale();
    }
    // Reached only with a value outside the enum, as each enumerator returns above.
    return Vector3(0.0f);
}

void Write(Transform* t, Property property, const Vector3& value)
{
    switch (property) {
    case Property::Position: t->SetPosition(value); break;
    case Property::LocalPosition: t->SetLocalPosition(value); break;
    case Property::LocalScale: t->SetLocalScale(value); break;
    }
}

// Tweens all three components of one property together. Because each update writes the whole
// vector, it overrides what an axis tween wrote to the same property earlier in the frame.
Tween VectorTween(Transform& transform, Property property, const Vector3& end, float duration, bool snapping,
                  const char* kind)
{
    // The functions capture this raw pointer by value, which does not keep the transform alive.
    // They rely on the runner testing TargetsAlive before it advances a tween.
    Transform* t = &transform;
    auto plugin = std::make_unique<LerpPlugin<Vector3>>([t, property] { return Read(t, property); },
                                                        [t, property](const Vector3& v) { Write(t, property, v); },
                                                        end, snapping);
    return LaunchOn(transform, std::move(plugin), duration, kind);
}

// Tweens one component, with axis 0, 1 or 2 for x, y or z. Tweens on different axes of the same
// property can therefore run side by side.
Tween AxisTween(Transform& transform, Property property, int axis, float end, float duration, bool snapping,
                const char* kind)
{
    Transform* t = &transform;
    // Only the one axis is written; the others are read back each update so other motion is kept.
    auto plugin = std::make_unique<LerpPlugin<float>>(
        [t, property, axis] { return Read(t, property)[axis]; },
        [t, property, axis](const float& v) {
            // Read at the time of writing, not once at the start: if the property is now (3, 2, 0)
            // and the y tween has reached 2.5, then (3, 2.5, 0) is written, even if x was 1 when
            // the tween began.
            Vector3 value = Read(t, property);
            value[axis] = v;
            Write(t, property, value);
        },
        end, snapping);
    return LaunchOn(transform, std::move(plugin), duration, kind);
}

// Shared by the world and the local jump, which differ only in the property and log under the same
// name. The power and the jump count go to the plugin as given.
Tween JumpTween(Transform& transform, Property property, const Vector3& end, float power, int numJumps,
                float duration, bool snapping)
{
    Transform* t = &transform;
    auto plugin = std::make_unique<JumpPlugin>([t, property] { return Read(t, property); },
                                               [t, property](const Vector3& v) { Write(t, property, v); }, end,
                                               power, numJumps, snapping);
    return LaunchOn(transform, std::move(plugin), duration, "Jump");
}

// Reads the world or the local rotation as a quaternion. The same functions serve the Euler and
// the slerp plugin.
EulerPlugin::Getter RotationGetter(Transform* t, bool local)
{
    if (local)
        return [t] { return t->LocalRotation(); };
    return [t] { return t->Rotation(); };
}

// Must be built with the same local flag as the getter; mixing them would read in one space and
// write in the other.
EulerPlugin::Setter RotationSetter(Transform* t, bool local)
{
    if (local)
        return [t](const Quaternion& q) { t->SetLocalRotation(q); };
    return [t](const Quaternion& q) { t->SetRotation(q); };
}

// The waypoints already carry their own segment times, so the duration passed here has to be the
// one they were built from.
Tween WaypointTween(Transform& transform, Property property, TweenWaypoints waypoints, float duration, bool snapping,
                    const char* kind)
{
    Transform* t = &transform;
    auto plugin = std::make_unique<WaypointPlugin>([t, property] { return Read(t, property); },
                                                   [t, property](const Vector3& v) { Write(t, property, v); },
                                                   std::move(waypoints), snapping);
    return LaunchOn(transform, std::move(plugin), duration, kind);
}

// Rotation shakes and punches add their offsets to the local Euler angles read at the start.
Tween EulerWaypointTween(Transform& transform, TweenWaypoints waypoints, float duration, bool snapping,
                         const char* kind)
{
    // Local Euler angles are a Vector3 just like a position, which lets the waypoint plugin serve
    // rotations without a quaternion version.
    Transform* t = &transform;
    auto plugin = std::make_unique<WaypointPlugin>([t] { return t->LocalEulerAngles(); },
                                                   [t](const Vector3& e) { t->SetLocalEulerAngles(e); },
                                                   std::move(waypoints), snapping);
    return LaunchOn(transform, std::move(plugin), duration, kind);
}

// With perAxis false only the x of the strength counts, so callers spread a single number over the
// vector. With perAxis true the vector's length is the amplitude and its components are the
// limits.
TweenWaypoints ShakeWaypoints(float duration, const Vector3& strength, bool perAxis, int vibrato, float randomness,
                              bool fadeOut, const char* kind)
{
    // Each shake draws from its own stream, seeded from the engine's generator when it is made.
    RandomGenerator random;
    // The segment count and times are computed from the duration before Launch sees it, so it has
    // to be made valid here as well.
    return TweenWaypoints::Shake(CheckedDuration(duration, kind), strength, perAxis, vibrato, randomness, fadeOut,
                                 random);
}

// Moves the transform along waypoints in the space of the chosen property. World and local paths
// share the name used in messages.
Tween PathTween(Transform& transform, Property property, std::vector<Vector3> waypoints, float duration,
                PathType type)
{
    // Unlike a bad duration, which becomes 0, an empty path leaves nothing to move to, so nothing
    // reaches the runner and the handle is empty.
    if (waypoints.empty()) {
        Log::Error("Path tween on \"" + transform.Name() + "\": at least one waypoint is needed; no tween made");
        return Tween();
    }
    Transform* t = &transform;
    auto plugin = std::make_unique<PathPlugin>([t, property] { return Read(t, property); },
                                               [t, property](const Vector3& v) { Write(t, property, v); },
                                               std::move(waypoints), type);
    return LaunchOn(transform, std::move(plugin), duration, "Path");
}

} // namespace

// Works on the world position, so the end is a world point. LocalMove is the same tween on the
// local position.
Tween Tweens::Move(Transform& transform, const Vector3& end, float duration, bool snapping)
{
    return VectorTween(transform, Property::Position, end, duration, snapping, "Move");
}

// Reads and writes back the world y and z on each update, so MoveY and MoveZ can run at the same
// time.
Tween Tweens::MoveX(Transform& transform, float end, float duration, bool snapping)
{
    return AxisTween(transform, Property::Position, 0, end, duration, snapping, "MoveX");
}

Tween Tweens::MoveY(Transform& transform, float end, float duration, bool snapping)
{
    return AxisTween(transform, Property::Position, 1, end, duration, snapping, "MoveY");
}

Tween Tweens::MoveZ(Transform& transform, float end, float duration, bool snapping)
{
    return AxisTween(transform, Property::Position, 2, end, duration, snapping, "MoveZ");
}

// The end is in the space of the local position, so a moving parent still carries the transform
// along during the tween.
Tween Tweens::LocalMove(Transform& transform, const Vector3& end, float duration, bool snapping)
{
    return VectorTween(transform, Property::LocalPosition, end, duration, snapping, "LocalMove");
}

// Goes through the local position alone; combining it with a world move on the same transform lets
// the later-created tween have the last word each frame.
Tween Tweens::LocalMoveX(Transform& transform, float end, float duration, bool snapping)
{
    return AxisTween(transform, Property::LocalPosition, 0, end, duration, snapping, "LocalMoveX");
}

Tween Tweens::LocalMoveY(Transform& transform, float end, float duration, bool snapping)
{
    return AxisTween(transform, Property::LocalPosition, 1, end, duration, snapping, "LocalMoveY");
}

Tween Tweens::LocalMoveZ(Transform& transform, float end, float duration, bool snapping)
{
    return AxisTween(transform, Property::LocalPosition, 2, end, duration, snapping, "LocalMoveZ");
}

// The end is a world position; the path between start and end, including the hops, comes from
// JumpPlugin.
Tween Tweens::Jump(Transform& transform, const Vector3& end, float power, int numJumps, float duration, bool snapping)
{
    return JumpTween(transform, Property::Position, end, power, numJumps, duration, snapping);
}

// Same as Jump, but both the end and the values written are local positions.
Tween Tweens::LocalJump(Transform& transform, const Vector3& end, float power, int numJumps, float duration,
                        bool snapping)
{
    return JumpTween(transform, Property::LocalPosition, end, power, numJumps, duration, snapping);
}

// Scaling has no snapping option; the false below turns it off.
Tween Tweens::Scale(Transform& transform, const Vector3& end, float duration)
{
    return VectorTween(transform, Property::LocalScale, end, duration, false, "Scale");
}

// One number for all axes: an end of 2 becomes (2, 2, 2), so a scale of (1, 3, 1) finishes
// uniform. To multiply a non-uniform scale, pass a vector end instead.
Tween Tweens::Scale(Transform& transform, float end, float duration)
{
    return VectorTween(transform, Property::LocalScale, Vector3(end), duration, false, "Scale");
}

// Leaves y and z as they are at each update, so it can run beside ScaleY and ScaleZ, but not
// beside Scale, which writes all three.
Tween Tweens::ScaleX(Transform& transform, float end, float duration)
{
    return AxisTween(transform, Property::LocalScale, 0, end, duration, false, "ScaleX");
}

Tween Tweens::ScaleY(Transform& transform, float end, float duration)
{
    return AxisTween(transform, Property::LocalScale, 1, end, duration, false, "ScaleY");
}

Tween Tweens::ScaleZ(Transform& transform, float end, float duration)
{
    return AxisTween(transform, Property::LocalScale, 2, end, duration, false, "ScaleZ");
}

// The end is given as Euler angles in world space, while the transform is read and written as
// quaternions; the mode tells EulerPlugin how to travel between them.
Tween Tweens::Rotate(Transform& transform, const Vector3& end, float duration, RotateMode mode)
{
    auto plugin = std::make_unique<EulerPlugin>(RotationGetter(&transform, false), RotationSetter(&transform, false),
                                                end, mode);
    return LaunchOn(transform, std::move(plugin), duration, "Rotate");
}

// Both flags are true here, so the reading and the writing stay in local space.
Tween Tweens::LocalRotate(Transform& transform, const Vector3& end, float duration, RotateMode mode)
{
    auto plugin = std::make_unique<EulerPlugin>(RotationGetter(&transform, true), RotationSetter(&transform, true),
                                                end, mode);
    return LaunchOn(transform, std::move(plugin), duration, "LocalRotate");
}

// Takes no RotateMode, because the end is a quaternion and the slerp plugin handles the turn. Use
// Rotate when the mode matters.
Tween Tweens::RotateQuaternion(Transform& transform, const Quaternion& end, float duration)
{
    auto plugin = std::make_unique<SlerpPlugin>(RotationGetter(&transform, false), RotationSetter(&transform, false),
                                                end);
    return LaunchOn(transform, std::move(plugin), duration, "RotateQuaternion");
}

// The local counterpart, with both the getter and the setter on the local rotation.
Tween Tweens::LocalRotateQuaternion(Transform& transform, const Quaternion& end, float duration)
{
    auto plugin = std::make_unique<SlerpPlugin>(RotationGetter(&transform, true), RotationSetter(&transform, true),
                                                end);
    return LaunchOn(transform, std::move(plugin), duration, "LocalRotateQuaternion");
}

// Turns the transform towards a fixed world point. The point and the up vector are copied, so the
// tween does not follow something that moves away from that point later.
Tween Tweens::LookAt(Transform& transform, const Vector3& point, float duration, const Vector3& up)
{
    Transform* t = &transform;
    // The zero end is only a placeholder; the function given to SetEndAtStartup supplies the real
    // one.
    auto plugin = std::make_unique<EulerPlugin>(RotationGetter(t, false), RotationSetter(t, false), Vector3(0.0f),
                                                RotateMode::Fast);
    plugin->SetEndAtStartup([t, point, up] {
        // Uses the position at the moment the plugin asks for the end, not at the call to LookAt.
        // If the transform has moved from (0, 0, 0) to (0, 0, 2) by then, a point at (2, 0, 2)
        // gives the direction (2, 0, 0).
        const Vector3 direction = point - t->Position();
        // Standing on the point there is nothing to face: keep the rotation.
        if (glm::length(direction) < 1e-6f)
            return Math::ToEuler(t->Rotation());
        return Math::ToEuler(Math::LookRotation(direction, up));
    });
    return LaunchOn(transform, std::move(plugin), duration, "LookAt");
}

// Shakes the local position, so a moving parent is not disturbed. The single strength is the
// amplitude in whatever direction is drawn, without a limit per component.
Tween Tweens::ShakePosition(Transform& transform, float duration, float strength, int vibrato, float randomness,
                            bool snapping, bool fadeOut)
{
    return WaypointTween(transform, Property::LocalPosition,
                         ShakeWaypoints(duration, Vector3(strength), false, vibrato, randomness, fadeOut,
                                        "ShakePosition"),
                         duration, snapping, "ShakePosition");
}

// Limits each axis by its own strength: (1, 0, 0) has amplitude 1, and the clamp holds y and z at
// 0, so the shake runs along x only.
Tween Tweens::ShakePosition(Transform& transform, float duration, const Vector3& strength, int vibrato,
                            float randomness, bool snapping, bool fadeOut)
{
    return WaypointTween(transform, Property::LocalPosition,
                         ShakeWaypoints(duration, strength, true, vibrato, randomness, fadeOut, "ShakePosition"),
                         duration, snapping, "ShakePosition");
}

// The strength is in the units of the local Euler angles, and the offsets are drawn as directions
// just as for a position shake.
Tween Tweens::ShakeRotation(Transform& transform, float duration, float strength, int vibrato, float randomness,
                            bool snapping, bool fadeOut)
{
    return EulerWaypointTween(
        transform, ShakeWaypoints(duration, Vector3(strength), false, vibrato, randomness, fadeOut, "ShakeRotation"),
        duration, snapping, "ShakeRotation");
}

// A zero component keeps that Euler angle at its starting value, which allows a shake about
// selected axes.
Tween Tweens::ShakeRotation(Transform& transform, float duration, const Vector3& strength, int vibrato,
                            float randomness, bool snapping, bool fadeOut)
{
    return EulerWaypointTween(transform,
                              ShakeWaypoints(duration, strength, true, vibrato, randomness, fadeOut, "ShakeRotation"),
                              duration, snapping, "ShakeRotation");
}

// The offsets are in scale units, so a strength of 0.5 can change a component by up to 0.5, not by
// half of its value.
Tween Tweens::ShakeScale(Transform& transform, float duration, float strength, int vibrato, float randomness,
                         bool snapping, bool fadeOut)
{
    return WaypointTween(transform, Property::LocalScale,
                         ShakeWaypoints(duration, Vector3(strength), false, vibrato, randomness, fadeOut, "ShakeScale"),
                         duration, snapping, "ShakeScale");
}

// Per-axis form: the strength's components limit the change in each scale component, whatever the
// drawn direction.
Tween Tweens::ShakeScale(Transform& transform, float duration, const Vector3& strength, int vibrato, float randomness,
                         bool snapping, bool fadeOut)
{
    return WaypointTween(transform, Property::LocalScale,
                         ShakeWaypoints(duration, strength, true, vibrato, randomness, fadeOut, "ShakeScale"),
                         duration, snapping, "ShakeScale");
}

Tween Tweens::PunchPosition(Transform& transform, const Vector3& punch, float duration, int vibrato, float elasticity,
                            bool snapping)
{
    // Checked once up front, so the waypoints and the tween use the same value; the check inside
    // Launch then passes without a second message. An invalid duration gives two segments of zero
    // length.
    const float d = CheckedDuration(duration, "PunchPosition");
    return WaypointTween(transform, Property::LocalPosition, TweenWaypoints::Punch(d, punch, vibrato, elasticity), d,
                         snapping, "PunchPosition");
}

Tween Tweens::PunchScale(Transform& transform, const Vector3& punch, float duration, int vibrato, float elasticity)
{
    const float d = CheckedDuration(duration, "PunchScale");
    return WaypointTween(transform, Property::LocalScale, TweenWaypoints::Punch(d, punch, vibrato, elasticity), d,
                         false, "PunchScale");
}

// The punch holds Euler angle offsets, applied to the local angles even though the name does not
// say so.
Tween Tweens::PunchRotation(Transform& transform, const Vector3& punch, float duration, int vibrato, float elasticity)
{
    const float d = CheckedDuration(duration, "PunchRotation");
    return EulerWaypointTween(transform, TweenWaypoints::Punch(d, punch, vibrato, elasticity), d, false,
                              "PunchRotation");
}

// Waypoints are world positions. The list is taken by value and moved down to the plugin, so a
// caller can hand it over without a copy.
Tween Tweens::Path(Transform& transform, std::vector<Vector3> waypoints, float duration, PathType type)
{
    return PathTween(transform, Property::Position, std::move(waypoints), duration, type);
}

// The waypoints are local positions, so the whole path moves with the parent.
Tween Tweens::LocalPath(Transform& transform, std::vector<Vector3> waypoints, float duration, PathType type)
{
    return PathTween(transform, Property::LocalPosition, std::move(waypoints), duration, type);
}

// Has no target object, so nothing ties the tween to what the functions capture; those captures
// must stay valid until the tween ends or is killed.
Tween Tweens::Value(std::function<float()> getter, std::function<void(float)> setter, float end, float duration)
{
    if (!getter || !setter) {
        Log::Error("Value tween: a getter and a setter are needed; no tween made");
        return Tween();
    }
    // The wrapper adapts a setter taking a float to the plugin's form, which takes a const
    // reference. It owns the moved setter.
    auto plugin = std::make_unique<LerpPlugin<float>>(std::move(getter),
                                                      [setter = std::move(setter)](const float& v) { setter(v); }, end);
    return Launch(std::move(plugin), duration, nullptr, "Value");
}

// Runs between two given numbers, so the caller supplies no getter and only the setter is
// required.
Tween Tweens::Value(float from, float to, float duration, std::function<void(float)> setter)
{
    if (!setter) {
        Log::Error("Value tween: a setter is needed; no tween made");
        return Tween();
    }
    auto plugin = std::make_unique<LerpPlugin<float>>([from] { return from; },
                                                      [setter = std::move(setter)](const float& v) { setter(v); }, to);
    // The start value is set explicitly as well as returned by the getter, so both sources agree
    // on it.
    plugin->SetFrom(from);
    return Launch(std::move(plugin), duration, nullptr, "Value");
}

// Here the caller's functions already have the plugin's form, so they are moved in without a
// wrapper. As with Value, there is no target.
Tween Tweens::Vector(std::function<Vector3()> getter, std::function<void(const Vector3&)> setter, const Vector3& end,
                     float duration)
{
    if (!getter || !setter) {
        Log::Error("Vector tween: a getter and a setter are needed; no tween made");
        return Tween();
    }
    auto plugin = std::make_unique<LerpPlugin<Vector3>>(std::move(getter), std::move(setter), end);
    return Launch(std::move(plugin), duration, nullptr, "Vector");
}

// The target identifies the tween for Kill and IsTweening; the writing is left to the setter. That
// is why it calls Launch directly and not LaunchOn.
Tween Tweens::Color(const Object* target, std::function<Engine::Color()> getter,
                    std::function<void(const Engine::Color&)> setter, const Engine::Color& end, float duration)
{
    if (!getter || !setter) {
        Log::Error("Colour tween: a getter and a setter are needed; no tween made");
        return Tween();
    }
    // Interpolates the four channels as a Vector4, alpha included, and converts back to a colour
    // on each write.
    auto plugin = std::make_unique<LerpPlugin<Vector4>>(
        [getter = std::move(getter)] { return getter().ToVec4(); },
        [setter = std::move(setter)](const Vector4& v) { setter(Engine::Color(v.x, v.y, v.z, v.w)); }, end.ToVec4());
    return Launch(std::move(plugin), duration, target, "Colour");
}

// Tweens alpha alone. Each write fetches the current colour and replaces only its alpha, so a
// colour change made by other code during the fade is kept.
Tween Tweens::Fade(const Object* target, std::function<Engine::Color()> getter,
                   std::function<void(const Engine::Color&)> setter, float alpha, float duration)
{
    if (!getter || !setter) {
        Log::Error("Fade tween: a getter and a setter are needed; no tween made");
        return Tween();
    }
    // The getter is copied into both functions, since each needs its own; moving it into the first
    // would leave the second without one.
    auto plugin = std::make_unique<LerpPlugin<float>>(
        [getter] { return getter().a; },
        [getter, setter = std::move(setter)](const float& a) { setter(getter().WithAlpha(a)); }, alpha);
    return Launch(std::move(plugin), duration, target, "Fade");
}

// A sequence is registered with the runner at once, like a single tween, even while it is still
// empty. It gets no target here, so give it an id if it has to be found later without its handle.
Engine::Sequence Tweens::CreateSequence()
{
    auto state = std::make_shared<SequenceState>();
    TweenRunner::Instance().Add(state);
    return Engine::Sequence(std::move(state));
}

// A null target matches nothing and returns 0. Tweens nested in a sequence are skipped, so killing
// by target does not take a child out of its sequence.
int Tweens::Kill(const Object* target, bool complete) { return TweenRunner::Instance().Kill(target, complete); }

// Compares the whole id exactly. Several tweens may share one id, and all that match are killed.
int Tweens::KillById(std::string_view id, bool complete) { return TweenRunner::Instance().KillById(id, complete); }

// Covers the tweens that are active when the call is made; those started by kill callbacks survive
// it.
int Tweens::KillAll(bool complete) { return TweenRunner::Instance().KillAll(complete); }

// Also true for a paused tween or one waiting for its first frame. It is false for a null target
// and for tweens nested in a sequence.
bool Tweens::IsTweening(const Object* target) { return TweenRunner::Instance().IsTweening(target); }

// A sequence counts as one, however many tweens it holds. Killed tweens drop out of the count at
// once, even before the runner erases them.
size_t Tweens::ActiveCount() { return TweenRunner::Instance().ActiveCount(); }

} // namespace Engine
