#pragma once

#include "engine/assets/TypeDescriptionFwd.h"
#include "engine/scene/Behaviour.h"
#include "engine/base/Color.h"
#include "engine/base/Math.h"

namespace Engine {

/// A perspective camera looking along its object's forward axis. Its background is a vertical sky gradient,
/// and distant things fade into that sky (fog). The field of view is vertical, in degrees, and may change at
/// any time. Cameras draw in order of `depth`; the first one also paints the sky.
class Camera : public Behaviour {
    QV_COMPONENT(Camera, Behaviour)
public:
    ~Camera() override;

    float fieldOfView = 60.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 250.0f;
    float depth = 0.0f;
    /// Sky gradient: colour at the top of the screen and at the bottom.
    Color skyTopColor = Color::FromBytes(88, 170, 240);
    Color skyBottomColor = Color::FromBytes(214, 238, 252);
    /// What lies below the horizon far away (the sea); fully transparent: the sky's bottom colour continues.
    /// Fog fades into it too, so the world's far edge meets it without a line.
    Color groundColor = Color(0.0f, 0.0f, 0.0f, 0.0f);
    /// A few soft clouds high above.
    bool clouds = false;
    bool fog = true;
    float fogStart = 45.0f;
    float fogEnd = 140.0f;

    /// Width / height of the screen.
    static float Aspect();
    Matrix4 ViewMatrix() const;
    Matrix4 ProjectionMatrix(float aspect) const;
    Matrix4 ViewProjectionMatrix() const { return ProjectionMatrix(Aspect()) * ViewMatrix(); }

    /// Window pixels (origin top left) of a world point, with its distance in front of the camera in z.
    /// Unbent: add WorldBendingController::Bend for what is drawn.
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    /// The world point at window pixel (x, y) and distance z in front of the camera.
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;

    /// The camera tagged "MainCamera", else the enabled camera with the lowest depth, or nullptr.
    static Camera* Main();

    static void Describe(TypeDescription<Camera>& d);

    size_t registryIndex = SIZE_MAX;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace Engine
