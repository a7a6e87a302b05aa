/*
 * Keeps enabled cameras registered with the render system, and turns a camera's pose and lens
 * fields into matrices and into conversions between window pixels and world points. The two
 * conversions mirror each other: both count pixels from the top left and use the distance along
 * the forward axis as z. Nothing is cached, so a changed field or Transform counts from the next
 * call.
 */
#include "engine/render/Camera.h"

#include "engine/assets/TypeDescription.h"
#include "engine/base/Screen.h"
#include "engine/scene/Transform.h"
#include "engine/render/RenderSystem.h"

#include <glm/gtc/matrix_transform.hpp>

namespace Engine {

QV_REGISTER_COMPONENT(Camera)

void Camera::Describe(TypeDescription<Camera>& d)
{
    d.Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("depth", &Camera::depth)
        .Field("skyTopColor", &Camera::skyTopColor)
        .Field("skyBottomColor", &Camera::skyBottomColor)
        .Field("groundColor", &Camera::groundColor)
        .Field("clouds", &Camera::clouds)
        .Field("fog", &Camera::fog)
        .Field("fogStart", &Camera::fogStart)
        .Field("fogEnd", &Camera::fogEnd);
}

Camera::~Camera() { RenderSystem::Instance().Unregister(*this); }

void Camera::OnEnable() { RenderSystem::Instance().Register(*this); }

void Camera::OnDisable() { RenderSystem::Instance().Unregister(*this); }

float Camera::Aspect() { return static_cast<float>(Screen::Width()) / static_cast<float>(Screen::Height()); }

Matrix4 Camera::ViewMatrix() const
{
    // The camera's pose without its scale, inverted.
    const Transform& t = GetTransform();
    // Leaving the scale out keeps view-space z in world units, which both pixel conversions rely
    // on.
    const Matrix4 pose = glm::translate(Matrix4(1.0f), t.Position()) * glm::mat4_cast(t.Rotation());
    return glm::inverse(pose);
}

Matrix4 Camera::ProjectionMatrix(float aspect) const
{
    // Keeps the near plane above zero and the far plane beyond it, since the projection divides by
    // their difference.
    const float nearPlane = std::max(nearClipPlane, 1e-4f);
    const float farPlane = std::max(farClipPlane, nearPlane + 1e-3f);
    const float fov = Math::Clamp(fieldOfView, 1e-3f, 179.0f);
    return glm::perspectiveLH_NO(fov * Math::DEG2RAD, aspect, nearPlane, farPlane);
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const
{
    const Vector4 view = ViewMatrix() * Vector4(world, 1.0f);
    const Vector4 clip = ProjectionMatrix(Aspect()) * view;
    // This projection's w is the view depth, so a point level with the camera has no pixel to
    // divide out.
    if (std::abs(clip.w) < 1e-9f)
        return {0.0f, 0.0f, view.z};
    const Vector2 ndc = Vector2(clip) / clip.w;
    return {(ndc.x * 0.5f + 0.5f) * static_cast<float>(Screen::Width()),
            (0.5f - ndc.y * 0.5f) * static_cast<float>(Screen::Height()), view.z};
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const
{
    const float ndcX = screen.x / static_cast<float>(Screen::Width()) * 2.0f - 1.0f;
    const float ndcY = 1.0f - screen.y / static_cast<float>(Screen::Height()) * 2.0f;
    const float tanHalf = std::tan(Math::Clamp(fieldOfView, 1e-3f, 179.0f) * 0.5f * Math::DEG2RAD);
    // Half the view's height at distance z is tanHalf * z: at 60 degrees and z = 10 about 5.77
    // units.
    const Vector3 local(ndcX * tanHalf * Aspect() * screen.z, ndcY * tanHalf * screen.z, screen.z);
    const Transform& t = GetTransform();
    return t.Position() + t.Rotation() * local;
}

Camera* Camera::Main() { return RenderSystem::Instance().MainCamera(); }

} // namespace Engine
