#pragma once

#include "engine/assets/TypeDescriptionFwd.h"
#include "engine/physics/Collider.h"

namespace Engine {

/// A capsule: a cylinder with hemispherical ends along one local axis (direction 0 = x, 1 = y, 2 = z).
/// The height, ends included, scales with that axis of the world scale; the radius with the larger of the
/// other two. A height below twice the radius leaves a sphere.
class CapsuleCollider : public Collider {
    QV_COMPONENT(CapsuleCollider, Collider)
public:
    static constexpr int X_AXIS = 0;
    static constexpr int Y_AXIS = 1;
    static constexpr int Z_AXIS = 2;

    const Vector3& Center() const { return _center; }
    void SetCenter(const Vector3& center);
    float Radius() const { return _radius; }
    void SetRadius(float radius);
    float Height() const { return _height; }
    void SetHeight(float height);
    int Direction() const { return _direction; }
    /// Only 0, 1 and 2 are axes; anything else is refused with an error line.
    void SetDirection(int direction);

    static void Describe(TypeDescription<CapsuleCollider>& d);

protected:
    WorldShape BuildWorldShape() const override;

private:
    Vector3 _center{0.0f};
    float _radius = 0.5f;
    float _height = 2.0f;
    int _direction = Y_AXIS;
};

} // namespace Engine
