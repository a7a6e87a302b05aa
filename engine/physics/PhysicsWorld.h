#pragma once

#include "engine/scene/FrameSystem.h"
#include "engine/base/Math.h"
#include "engine/scene/Object.h"
#include "engine/physics/detail/ContactSolver.h"
#include "engine/physics/Physics.h"
#include "engine/physics/detail/SpatialGrid.h"
#include "engine/physics/WorldShape.h"

#include <glm/mat3x3.hpp>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Engine {

class Behaviour;
class Collider;
class GameObject;
class Rigidbody;
class Transform;

/// The collision world: every collider that takes part, filed in a spatial grid, and every rigid body.
///
/// Each physics step (stage Simulate) takes the poses of moved transforms, integrates the dynamic bodies,
/// resolves their contacts and writes their poses back; stage Triggers then reports trigger contacts.
///
/// Trigger rules. A pair counts when at least one collider is a trigger and at least one side has a rigid
/// body (kinematic or not); colliders of one body never pair. Enter is reported in the step in which the
/// overlap begins, exit in the step in which it ends (touching still overlaps). Exits of a step come
/// first, then enters, each in the order the pairs began, the trigger side first (between two triggers,
/// the older collider). A side hears it on the components of the collider's object and, when its body sits
/// on another object, on those of the body's object too, disabled components included, each told the other
/// collider; nothing is delivered once either collider has been removed.
/// When a collider leaves physics (disabled, its object deactivated or destroyed) or a pair stops
/// qualifying (trigger flag cleared, body removed), the pair ends without an exit, as it does for
/// a disabled collider; treating every case alike means no handler is ever told about a collider that
/// is gone. If the two still overlap when both take part again, that is a new enter.
///
/// Moved colliders are found by the world version of their transforms: colliders that move (those with a
/// body, and those seen moving lately) are checked at every step and before every query; the rest once
/// per step. Only what moved is re-filed. Every result is ordered by creation order, never by the grid's
/// layout or by addresses, so equal scenes give equal results frame for frame.
class PhysicsWorld final : public FrameSystem {
public:
    static PhysicsWorld& Instance();

    void OnStage(FrameStage stage) override;
    void OnEngineReset() override;

    /// One whole physics step by hand (benchmarks, tools): the simulation, then the trigger contacts.
    void Step(float dt);
    void Simulate(float dt);
    void UpdateTriggers();

    bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, uint32_t layerMask,
                 QueryTriggerInteraction triggers, RaycastHit* hit);
    bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, float maxDistance,
                    uint32_t layerMask, QueryTriggerInteraction triggers, RaycastHit* hit);
    /// Appends the colliders touching the sphere, in creation order; with firstOnly, stops at one.
    bool OverlapSphere(const Vector3& center, float radius, uint32_t layerMask, QueryTriggerInteraction triggers,
                       std::vector<Collider*>& out, bool firstOnly);

    Vector3 Gravity() const { return _gravity; }
    void SetGravity(const Vector3& gravity) { _gravity = gravity; }
    bool QueriesHitTriggers() const { return _queriesHitTriggers; }
    void SetQueriesHitTriggers(bool hit) { _queriesHitTriggers = hit; }

    // Membership, kept by the components themselves.
    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    void ColliderChanged(Collider& collider);
    void AddBody(Rigidbody& body);
    void RemoveBody(Rigidbody& body);
    void BodyKindChanged(Rigidbody& body);
    Rigidbody* BodyOf(const Collider& collider) const;
    bool IsSleeping(const Rigidbody& body) const;
    void WakeUp(Rigidbody& body);
    Vector3 CenterOfMass(const Rigidbody& body) const;

    struct Stats {
        size_t colliders = 0;
        size_t bodies = 0;
        size_t movingColliders = 0;
        size_t gridCells = 0;
        size_t largeColliders = 0;
        size_t contacts = 0;      // in the last step
        size_t triggerPairs = 0;  // overlapping now
        size_t triggerEnters = 0; // pairs that began in the last step
        size_t triggerExits = 0;  // pairs that ended in it
    };
    Stats GetStats() const;

private:
    PhysicsWorld();

    struct ColliderRecord {
        Collider* collider = nullptr;
        ObjectId id;
        uint64_t order = 0; // creation order of the collider component
        int body = -1;      // slot of the body that moves it
        int moverIndex = -1;
        const Transform* parent = nullptr; // to notice re-parenting, which may change the body
        bool isTrigger = false;
        uint32_t stillSteps = 0;
        uint32_t pairCount = 0;
        WorldShape shape;
        Vector3 min{0.0f};
        Vector3 max{0.0f};
    };
    struct BodyRecord {
        Rigidbody* body = nullptr;
        ObjectId id;
        uint64_t order = 0;
        Transform* transform = nullptr;
        std::vector<uint32_t> colliders; // slots, by creation order
        uint32_t writtenVersion = 0;     // transform version after our last write or read
        Vector3 position{0.0f};
        Quaternion rotation = Math::Identity();
        Vector3 kinematicVelocity{0.0f};
        Vector3 kinematicAngularVelocity{0.0f};
        Vector3 lastVelocity{0.0f};
        Vector3 lastAngularVelocity{0.0f};
        Vector3 centerOfMassLocal{0.0f};
        glm::mat3 inverseInertiaLocal{1.0f};
        float inverseMass = 1.0f;
        float stillTime = 0.0f;
        bool sleeping = false;
        int solverIndex = -1;
    };
    struct TriggerPair {
        uint64_t sequence = 0; // when it began
        uint32_t first = 0;    // collider slots, trigger side first
        uint32_t second = 0;
        uint64_t seenStep = 0;
    };
    struct Receiver {
        GameObject* object = nullptr;
        ObjectId id;
    };
    struct TriggerEvent {
        Collider* first = nullptr;
        ObjectId firstId;
        Collider* second = nullptr;
        ObjectId secondId;
        Receiver firstReceivers[2];
        Receiver secondReceivers[2];
    };
    struct StaleCollider {
        uint32_t slot;
        Vector3 oldMin;
        Vector3 oldMax;
    };
    using PairKey = std::pair<uint64_t, uint64_t>;
    struct PairKeyHash {
        size_t operator()(const PairKey& key) const
        {
            return std::hash<uint64_t>()(key.first * 0x9E3779B97F4A7C15ULL ^ key.second);
        }
    };

    // Index upkeep
    void Refresh(uint32_t slot, bool refile);
    void MovedByScript(uint32_t slot);
    void RefreshForQuery(uint32_t slot);
    void SyncMovers();
    void SyncAll();
    void CheckParent(uint32_t slot);
    void Promote(uint32_t slot);
    void Demote(uint32_t slot);
    bool IsStale(uint32_t slot) const;
    void FileStale();
    int FindBody(const Collider& collider) const;
    void Attach(uint32_t slot, int body);
    void DropPairsOf(uint32_t slot);
    uint32_t NextStamp();

    // Simulation
    void PrepareBodies(float dt, std::vector<uint32_t>& active);
    void WakeTouched(std::vector<uint32_t>& active, float dt);
    void UpdateMassProperties(BodyRecord& body);
    void IntegrateVelocity(BodyRecord& body, float dt);
    /// Builds the contacts of the awake bodies and solves them.
    void FindContacts(const std::vector<uint32_t>& active, float dt);
    void Integrate(const std::vector<uint32_t>& active, float dt);
    void Wake(BodyRecord& body);
    void WakeNear(const Vector3& min, const Vector3& max);
    void BodyBounds(const BodyRecord& body, Vector3& min, Vector3& max) const;
    bool HitsTriggers(QueryTriggerInteraction triggers) const;
    bool InLayers(uint32_t slot, uint32_t layerMask) const;
    /// Whether a hit at `distance` on the collider in `slot` beats the best so far (`best` < 0: none yet).
    bool IsNearerHit(uint32_t slot, float distance, int best, float bestDistance) const;

    // Triggers
    void MakeReceivers(uint32_t slot, Receiver* out) const;
    void Deliver(const Receiver* receivers, Collider& other, ObjectId otherId, bool enter);

    std::vector<ColliderRecord> _colliders;  // by slot
    std::vector<const Transform*> _transforms; // by slot, for the version scan
    std::vector<uint32_t> _versions;          // by slot: transform version the shape was built from
    std::vector<uint32_t> _stamps;            // by slot: last query that looked at it
    std::vector<uint32_t> _freeColliders;
    struct Mover {
        const Transform* transform;
        uint32_t version; // same as _versions[slot], kept here so the check before each query stays compact
        uint32_t slot;
    };
    std::vector<Mover> _movers;
    std::vector<StaleCollider> _stale; // found moved during a query; re-filed after it
    size_t _colliderCount = 0;

    std::vector<BodyRecord> _bodies; // by slot
    std::vector<uint32_t> _freeBodies;
    std::vector<uint32_t> _bodyOrder; // live body slots by creation order
    size_t _sleepingCount = 0;

    SpatialGrid _grid;
    ContactSolver _solver;
    std::vector<uint32_t> _candidates;
    std::vector<uint32_t> _active;
    std::vector<uint32_t> _touchedBodies; // bodies with a solver index this step
    size_t _lastContacts = 0;

    // Looked up only; anything that walks it sorts what it finds by sequence first.
    std::unordered_map<PairKey, TriggerPair, PairKeyHash> _pairs;
    uint64_t _pairSequence = 0;
    uint64_t _triggerStep = 0;
    std::vector<TriggerEvent> _exits;
    std::vector<TriggerEvent> _enters;
    size_t _lastEnters = 0;
    size_t _lastExits = 0;

    uint32_t _stamp = 0;
    Vector3 _gravity{0.0f, -9.81f, 0.0f};
    bool _queriesHitTriggers = true;
};

} // namespace Engine
