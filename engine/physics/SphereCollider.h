#pragma once

#include "engine/assets/TypeDescriptionFwd.h"
#include "engine/physics/Collider.h"

namespace Engine {

/// A sphere: centre in the object's local space; the radius grows with the largest axis of the world scale.
class SphereCollider : public Collider {
    QV_COMPONENT(SphereCollider, Collider)
public:
    const Vector3& Center() const { return _center; }
    void SetCenter(const Vector3& center);
    float Radius() const { return _radius; }
    void SetRadius(float radius);

    static void Describe(TypeDescription<SphereCollider>& d);

protected:
    WorldShape BuildWorldShape() const override;

private:
    Vector3 _center{0.0f};
    float _radius = 0.5f;
};

} // namespace Engine
