#pragma once

#include "engine/base/Math.h"

#include <algorithm>

namespace Engine {

/// An axis-aligned box in world space, kept as centre and half size.
struct Bounds {
    Vector3 center{0.0f};
    Vector3 extents{0.0f}; // half the size on each axis

    Bounds() = default;
    Bounds(const Vector3& boundsCenter, const Vector3& size) : center(boundsCenter), extents(size * 0.5f) {}

    static Bounds FromMinMax(const Vector3& min, const Vector3& max)
    {
        Bounds b;
        b.SetMinMax(min, max);
        return b;
    }

    Vector3 Min() const { return center - extents; }
    Vector3 Max() const { return center + extents; }
    Vector3 Size() const { return extents * 2.0f; }
    void SetMinMax(const Vector3& min, const Vector3& max)
    {
        center = (min + max) * 0.5f;
        extents = (max - min) * 0.5f;
    }

    /// Points on the surface are inside.
    bool Contains(const Vector3& point) const
    {
        const Vector3 d = glm::abs(point - center);
        return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
    }
    /// Touching boxes intersect.
    bool Intersects(const Bounds& other) const
    {
        const Vector3 d = glm::abs(other.center - center);
        const Vector3 e = extents + other.extents;
        return d.x <= e.x && d.y <= e.y && d.z <= e.z;
    }
    void Encapsulate(const Vector3& point) { SetMinMax(glm::min(Min(), point), glm::max(Max(), point)); }
    void Encapsulate(const Bounds& other) { SetMinMax(glm::min(Min(), other.Min()), glm::max(Max(), other.Max())); }
    /// Grows the size by `amount` on every axis.
    void Expand(float amount) { extents += Vector3(amount * 0.5f); }
};

} // namespace Engine
