#pragma once

#include "engine/assets/TypeDescriptionFwd.h"
#include "engine/physics/Collider.h"

namespace Engine {

/// A box: centre and size in the object's local space, scaled by the object's world scale.
class BoxCollider : public Collider {
    QV_COMPONENT(BoxCollider, Collider)
public:
    const Vector3& Center() const { return _center; }
    void SetCenter(const Vector3& center);
    const Vector3& Size() const { return _size; }
    /// Negative sizes count as their absolute values.
    void SetSize(const Vector3& size);

    static void Describe(TypeDescription<BoxCollider>& d);

protected:
    WorldShape BuildWorldShape() const override;

private:
    Vector3 _center{0.0f};
    Vector3 _size{1.0f};
};

} // namespace Engine
