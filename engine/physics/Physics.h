#pragma once

#include "engine/base/Math.h"
#include "engine/physics/LayerMask.h"

#include <limits>
#include <vector>

namespace Engine {

class Collider;
class Rigidbody;

/// Whether a query sees trigger colliders. UseGlobal follows Physics::QueriesHitTriggers() (on by default).
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

/// What a ray or sphere cast hit.
struct RaycastHit {
    Collider* collider = nullptr;
    Vector3 point{0.0f};  // on the collider's surface
    Vector3 normal{0.0f}; // surface normal there
    float distance = 0.0f; // along the cast, from its origin

    Rigidbody* GetRigidbody() const;
};

/// The collision queries and the world settings. Queries see every collider that is enabled on an active
/// object, at its current pose: colliders created, switched on or reshaped since the last physics step count
/// at once, and so do moved ones with one exception. A collider that had been still (no body, not moved
/// lately) and is then moved between two steps is found at its new place only by queries that also reach its
/// old place, until the next physics step files it anew.
class Physics {
public:
    static constexpr float INFINITY_DISTANCE = std::numeric_limits<float>::infinity();
    static constexpr uint32_t ALL_LAYERS = LayerMask::ALL_LAYERS;
    static constexpr uint32_t DEFAULT_RAYCAST_LAYERS = LayerMask::DEFAULT_RAYCAST_LAYERS;

    /// The closest collider that the ray enters within maxDistance (a hit exactly at maxDistance counts).
    /// The direction need not be unit length; a zero direction hits nothing. Colliders that contain the
    /// origin are not hit.
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                        float maxDistance = INFINITY_DISTANCE, uint32_t layerMask = DEFAULT_RAYCAST_LAYERS,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = INFINITY_DISTANCE,
                        uint32_t layerMask = DEFAULT_RAYCAST_LAYERS,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    /// The closest collider that a sphere moving along the ray touches; colliders it overlaps at the start
    /// are not hit.
    static bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                           float maxDistance = INFINITY_DISTANCE, uint32_t layerMask = DEFAULT_RAYCAST_LAYERS,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    /// Every collider touching or inside the sphere, each once, in creation order.
    static std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, uint32_t layerMask = ALL_LAYERS,
                                                QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// Whether any collider touches or lies inside the sphere.
    static bool CheckSphere(const Vector3& center, float radius, uint32_t layerMask = DEFAULT_RAYCAST_LAYERS,
                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    static Vector3 Gravity();
    static void SetGravity(const Vector3& gravity);
    static bool QueriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);
};

} // namespace Engine
