#pragma once

#include "engine/base/Math.h"

#include <cstdint>

namespace Engine {

enum class ShapeType : uint8_t { Box, Sphere, Capsule };

/// A collider's shape placed in the world, with scale applied: what queries, trigger tests and contacts use.
/// Boxes keep their three unit axes and half sizes; capsules keep the two end points of their inner segment.
struct WorldShape {
    ShapeType type = ShapeType::Sphere;
    Vector3 center{0.0f};
    Vector3 axes[3] = {Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)}; // box
    Vector3 halfExtents{0.0f};                                                // box
    float radius = 0.0f;                                                      // sphere, capsule
    Vector3 segmentA{0.0f};                                                   // capsule
    Vector3 segmentB{0.0f};                                                   // capsule

    static WorldShape Box(const Vector3& center, const Quaternion& rotation, const Vector3& halfExtents);
    static WorldShape Sphere(const Vector3& center, float radius);
    static WorldShape Capsule(const Vector3& a, const Vector3& b, float radius);

    void ComputeAabb(Vector3& min, Vector3& max) const;
    /// Volume, for the mass distribution of a body with several colliders.
    float Volume() const;
};

} // namespace Engine
