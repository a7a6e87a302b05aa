/*
 * Offers helpers for changes over time and for see-through drawing. The two MoveValue routines
 * step a number towards its target once per frame and pass it to a callback. TurnToPoint makes a
 * single step per call, so the caller has to repeat it, while SetRendererColor takes effect at
 * once.
 */
#include "game/player/SuperTool.h"

#include "engine/base/Time.h"
#include "engine/scene/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Renderer.h"

#include <cmath>
#include <utility>

namespace Quorvel {

using namespace Engine;

// The callback is taken by value because the routine lives on across frames, after the caller's
// own object may be gone. From 0 to 10 in 2 s, frames of 0.5 s report 2.5, 5, 7.5 and 10;
// MoveTowards stops at the target, so a long last frame does not overshoot.
Routine SuperTool::MoveValue(std::function<void(float)> callback, float start, float target, float duration)
{
    float t = duration;
    float value = start;
    // A zero duration ends before the first step, so its speed is never used.
    const float speed = duration > 0.0f ? std::fabs(start - target) / duration : 0.0f;
    while (t > 0.0f) {
        const float dt = Time::DeltaTime();
        value = Math::MoveTowards(value, target, speed * dt);
        callback(value);
        t -= dt;
        co_await WaitNextFrame();
    }
}

// For a ramp from 2 to 6 the distance is 4: at value 3 the curve is read at 0.25, and if it
// answers 0.5 the callback gets 4.
Routine SuperTool::MoveValue(std::function<void(float)> callback, AnimationCurve curve, float start, float target,
                             float duration)
{
    float t = duration;
    float value = start;
    const float distance = std::fabs(start - target);
    const float speed = duration > 0.0f ? distance / duration : 0.0f;
    while (t > 0.0f) {
        const float dt = Time::DeltaTime();
        value = Math::MoveTowards(value, target, speed * dt);
        // The curve is read at the ramp's progress and scaled back to the ramp's length.
        callback(start + curve.Evaluate((value - start) / distance) * distance);
        t -= dt;
        co_await WaitNextFrame();
    }
}

void SuperTool::TurnToPoint(Transform& transform, const Vector3& point, float speed)
{
    const Vector3 offset = point - transform.Position();
    const float length = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
    // Standing on the point: a zero direction, for which the look rotation reports and gives identity.
    const Vector3 direction = length > 1e-5f ? offset / length : Vector3(0.0f);
    const Quaternion facing = Math::LookRotation(direction, Vector3(0, 1, 0));
    // The factor is a share of the remaining turn, not a fixed rate: speed 5 with a frame time of
    // 0.02 s closes a tenth of it, so the turn slows down near the end.
    transform.SetRotation(Math::Slerp(transform.Rotation(), facing, speed * Time::DeltaTime()));
}

void SuperTool::SetRendererColor(Renderer& renderer, const Color& color)
{
    for (Material* material : renderer.Materials()) {
        material->SetFloat("_Mode", 2.0f); // fade
        material->SetInt("_SrcBlend", static_cast<int>(BlendFactor::SrcAlpha));
        material->SetInt("_DstBlend", static_cast<int>(BlendFactor::OneMinusSrcAlpha));
        // With depth writes on, the see-through surface would hide whatever is drawn behind it
        // later.
        material->SetInt("_ZWrite", 0);
        material->DisableKeyword("_ALPHATEST_ON");
        material->EnableKeyword("_ALPHABLEND_ON");
        material->DisableKeyword("_ALPHAPREMULTIPLY_ON");
        // Draws after the opaque geometry, which must already be in the picture to be blended
        // with.
        material->SetRenderQueue(Material::QUEUE_TRANSPARENT);
        material->SetColor("_Color", color);
    }
}

} // namespace Quorvel
