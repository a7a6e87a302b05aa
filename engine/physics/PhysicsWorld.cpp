#include "engine/physics/PhysicsWorld.h"

#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/base/Time.h"
#include "engine/scene/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Geometry.h"
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/matrix.hpp>
#include <limits>

namespace Engine {

namespace {

constexpr float INF = std::numeric_limits<float>::infinity();
constexpr uint32_t DEMOTE_STEPS = 50;      // a collider still for this many steps leaves the moving set
constexpr float SLEEP_LINEAR_SPEED = 0.08f; // m/s
constexpr float SLEEP_ANGULAR_SPEED = 0.1f; // rad/s
constexpr float SLEEP_TIME = 0.5f;          // s below both speeds before a body sleeps
constexpr float CONTACT_MARGIN = 0.02f;     // contacts are kept from this far apart
constexpr float WAKE_MARGIN = 0.05f;
constexpr float MIN_MASS = 1e-7f;
constexpr float MAX_KINEMATIC_SPEED = 100.0f; // m/s; a kinematic body moved faster was teleported

bool Touch(const Vector3& minA, const Vector3& maxA, const Vector3& minB, const Vector3& maxB)
{
    return minA.x <= maxB.x && maxA.x >= minB.x && minA.y <= maxB.y && maxA.y >= minB.y && minA.z <= maxB.z &&
           maxA.z >= minB.z;
}

// The turn from one orientation to the next as an angular velocity.
Vector3 AngularVelocityBetween(const Quaternion& from, const Quaternion& to, float dt)
{
    Quaternion delta = to * glm::inverse(from);
    if (delta.w < 0.0f)
        delta = -delta;
    const Vector3 axis(delta.x, delta.y, delta.z);
    const float s = glm::length(axis);
    if (s < 1e-7f)
        return axis * (2.0f / dt);
    const float angle = 2.0f * std::atan2(s, delta.w);
    return axis * (angle / (s * dt));
}

glm::mat3 Outer(const Vector3& a, const Vector3& b) { return glm::mat3(a * b.x, a * b.y, a * b.z); }

} // namespace

PhysicsWorld& PhysicsWorld::Instance()
{
    static PhysicsWorld world;
    return world;
}

PhysicsWorld::PhysicsWorld()
{
    _solver.Clear();
}

void PhysicsWorld::OnStage(FrameStage stage)
{
    if (stage == FrameStage::Simulate)
        Simulate(Time::DeltaTime());
    else if (stage == FrameStage::Triggers)
        UpdateTriggers();
}

void PhysicsWorld::OnEngineReset()
{
    for (ColliderRecord& rec : _colliders)
        if (rec.collider && ObjectTable::IsAlive(rec.id))
            rec.collider->_slot = -1;
    for (BodyRecord& rec : _bodies)
        if (rec.body && ObjectTable::IsAlive(rec.id))
            rec.body->_slot = -1;
    _colliders.clear();
    _transforms.clear();
    _versions.clear();
    _stamps.clear();
    _freeColliders.clear();
    _movers.clear();
    _stale.clear();
    _colliderCount = 0;
    _bodies.clear();
    _freeBodies.clear();
    _bodyOrder.clear();
    _sleepingCount = 0;
    _grid.Clear();
    _solver.Clear();
    _lastContacts = 0;
    _pairs.clear();
    _pairSequence = 0;
    _triggerStep = 0;
    _exits.clear();
    _enters.clear();
    _lastEnters = _lastExits = 0;
    _candidates.clear();
    _active.clear();
    _touchedBodies.clear();
    _stamp = 0;
    _gravity = Vector3(0.0f, -9.81f, 0.0f);
    _queriesHitTriggers = true;
}

void PhysicsWorld::Step(float dt)
{
    Simulate(dt);
    UpdateTriggers();
}

// ---- membership ----

void PhysicsWorld::AddCollider(Collider& collider)
{
    if (collider._slot >= 0)
        return;
    uint32_t slot;
    if (!_freeColliders.empty()) {
        slot = _freeColliders.back();
        _freeColliders.pop_back();
    } else {
        slot = static_cast<uint32_t>(_colliders.size());
        _colliders.emplace_back();
        _transforms.push_back(nullptr);
        _versions.push_back(0);
        _stamps.push_back(0);
    }
    ColliderRecord& rec = _colliders[slot];
    rec = ColliderRecord{};
    rec.collider = &collider;
    rec.id = collider.Id();
    rec.order = collider.CreationIndex();
    rec.isTrigger = collider._isTrigger;
    rec.parent = collider.GetTransform().Parent();
    _transforms[slot] = &collider.GetTransform();
    _stamps[slot] = 0;
    collider._slot = static_cast<int>(slot);
    ++_colliderCount;
    Refresh(slot, true);
    Attach(slot, FindBody(collider));
    if (!rec.isTrigger)
        WakeNear(rec.min, rec.max);
}

void PhysicsWorld::RemoveCollider(Collider& collider)
{
    if (collider._slot < 0)
        return;
    const uint32_t slot = static_cast<uint32_t>(collider._slot);
    ColliderRecord& rec = _colliders[slot];
    if (rec.pairCount > 0)
        DropPairsOf(slot);
    Attach(slot, -1);
    if (rec.moverIndex >= 0)
        Demote(slot);
    _grid.Remove(slot);
    // Whatever rested on it must notice.
    if (!rec.isTrigger)
        WakeNear(rec.min, rec.max);
    rec = ColliderRecord{};
    _transforms[slot] = nullptr;
    _freeColliders.push_back(slot);
    collider._slot = -1;
    --_colliderCount;
}

void PhysicsWorld::ColliderChanged(Collider& collider)
{
    if (collider._slot < 0)
        return;
    const uint32_t slot = static_cast<uint32_t>(collider._slot);
    ColliderRecord& rec = _colliders[slot];
    const Vector3 oldMin = rec.min;
    const Vector3 oldMax = rec.max;
    rec.isTrigger = collider._isTrigger;
    Refresh(slot, true);
    if (rec.body >= 0)
        Wake(_bodies[static_cast<size_t>(rec.body)]);
    WakeNear(glm::min(oldMin, rec.min), glm::max(oldMax, rec.max));
}

void PhysicsWorld::AddBody(Rigidbody& body)
{
    if (body._slot >= 0)
        return;
    uint32_t slot;
    if (!_freeBodies.empty()) {
        slot = _freeBodies.back();
        _freeBodies.pop_back();
    } else {
        slot = static_cast<uint32_t>(_bodies.size());
        _bodies.emplace_back();
    }
    BodyRecord& rec = _bodies[slot];
    rec = BodyRecord{};
    rec.body = &body;
    rec.id = body.Id();
    rec.order = body.CreationIndex();
    rec.transform = &body.GetTransform();
    rec.position = rec.transform->Position();
    rec.rotation = rec.transform->Rotation();
    rec.writtenVersion = rec.transform->WorldVersion();
    rec.lastVelocity = body.velocity;
    rec.lastAngularVelocity = body.angularVelocity;
    body._slot = static_cast<int>(slot);
    const auto at = std::upper_bound(_bodyOrder.begin(), _bodyOrder.end(), rec.order,
                                     [this](uint64_t order, uint32_t b) { return order < _bodies[b].order; });
    _bodyOrder.insert(at, slot);
    // Colliders below that had no nearer body now move with this one.
    for (Collider* collider : body.GetGameObject().GetComponentsInChildren<Collider>())
        if (collider->_slot >= 0)
            Attach(static_cast<uint32_t>(collider->_slot), FindBody(*collider));
}

void PhysicsWorld::RemoveBody(Rigidbody& body)
{
    if (body._slot < 0)
        return;
    const uint32_t slot = static_cast<uint32_t>(body._slot);
    BodyRecord& rec = _bodies[slot];
    if (rec.sleeping)
        --_sleepingCount;
    body._slot = -1; // FindBody no longer sees it
    const std::vector<uint32_t> colliders = rec.colliders;
    for (uint32_t c : colliders)
        Attach(c, FindBody(*_colliders[c].collider));
    std::erase(_bodyOrder, slot);
    rec = BodyRecord{};
    _freeBodies.push_back(slot);
}

void PhysicsWorld::BodyKindChanged(Rigidbody& body)
{
    if (body._slot < 0)
        return;
    BodyRecord& rec = _bodies[static_cast<size_t>(body._slot)];
    rec.position = rec.transform->Position();
    rec.rotation = rec.transform->Rotation();
    rec.writtenVersion = rec.transform->WorldVersion();
    rec.kinematicVelocity = Vector3(0.0f);
    rec.kinematicAngularVelocity = Vector3(0.0f);
    rec.lastVelocity = body.velocity;
    rec.lastAngularVelocity = body.angularVelocity;
    Wake(rec);
}

Rigidbody* PhysicsWorld::BodyOf(const Collider& collider) const
{
    if (collider._slot < 0)
        return nullptr;
    const int body = _colliders[static_cast<size_t>(collider._slot)].body;
    return body >= 0 ? _bodies[static_cast<size_t>(body)].body : nullptr;
}

bool PhysicsWorld::IsSleeping(const Rigidbody& body) const
{
    return body._slot >= 0 && _bodies[static_cast<size_t>(body._slot)].sleeping;
}

void PhysicsWorld::WakeUp(Rigidbody& body)
{
    if (body._slot >= 0)
        Wake(_bodies[static_cast<size_t>(body._slot)]);
}

Vector3 PhysicsWorld::CenterOfMass(const Rigidbody& body) const
{
    const Transform& t = body.GetTransform();
    if (body._slot < 0)
        return t.Position();
    return t.Position() + t.Rotation() * _bodies[static_cast<size_t>(body._slot)].centerOfMassLocal;
}

int PhysicsWorld::FindBody(const Collider& collider) const
{
    for (const Transform* t = &collider.GetTransform(); t; t = t->Parent())
        for (const auto& component : t->GetGameObject().Components())
            if (auto* body = dynamic_cast<Rigidbody*>(component.get()); body && body->_slot >= 0 && body->IsAlive())
                return body->_slot;
    return -1;
}

void PhysicsWorld::Attach(uint32_t slot, int body)
{
    ColliderRecord& rec = _colliders[slot];
    if (rec.body == body)
        return;
    if (rec.body >= 0) {
        BodyRecord& old = _bodies[static_cast<size_t>(rec.body)];
        std::erase(old.colliders, slot);
    }
    rec.body = body;
    if (body >= 0) {
        std::vector<uint32_t>& list = _bodies[static_cast<size_t>(body)].colliders;
        const auto at = std::upper_bound(list.begin(), list.end(), rec.order,
                                         [this](uint64_t order, uint32_t c) { return order < _colliders[c].order; });
        list.insert(at, slot);
        Promote(slot);
    }
}

// ---- index upkeep ----

void PhysicsWorld::Refresh(uint32_t slot, bool refile)
{
    ColliderRecord& rec = _colliders[slot];
    rec.shape = rec.collider->BuildWorldShape();
    rec.shape.ComputeAabb(rec.min, rec.max);
    _versions[slot] = _transforms[slot]->WorldVersion();
    if (rec.moverIndex >= 0)
        _movers[static_cast<size_t>(rec.moverIndex)].version = _versions[slot];
    if (refile)
        _grid.Update(slot, rec.min, rec.max);
}

void PhysicsWorld::Promote(uint32_t slot)
{
    ColliderRecord& rec = _colliders[slot];
    rec.stillSteps = 0;
    if (rec.moverIndex >= 0)
        return;
    rec.moverIndex = static_cast<int>(_movers.size());
    _movers.push_back({_transforms[slot], _versions[slot], slot});
}

void PhysicsWorld::Demote(uint32_t slot)
{
    ColliderRecord& rec = _colliders[slot];
    const Mover last = _movers.back();
    _movers[static_cast<size_t>(rec.moverIndex)] = last;
    _colliders[last.slot].moverIndex = rec.moverIndex;
    _movers.pop_back();
    rec.moverIndex = -1;
}

bool PhysicsWorld::IsStale(uint32_t slot) const { return _transforms[slot]->WorldVersion() != _versions[slot]; }

void PhysicsWorld::MovedByScript(uint32_t slot)
{
    ColliderRecord& rec = _colliders[slot];
    const Vector3 oldMin = rec.min;
    const Vector3 oldMax = rec.max;
    Refresh(slot, true);
    rec.stillSteps = 0;
    if (!rec.isTrigger)
        WakeNear(glm::min(oldMin, rec.min), glm::max(oldMax, rec.max));
}

void PhysicsWorld::SyncMovers()
{
    for (const Mover& mover : _movers)
        if (mover.transform->WorldVersion() != mover.version)
            MovedByScript(mover.slot);
}

void PhysicsWorld::SyncAll()
{
    // Backwards, so that a demotion (which moves the last entry here) never skips one.
    for (size_t i = _movers.size(); i-- > 0;) {
        const uint32_t slot = _movers[i].slot;
        ColliderRecord& rec = _colliders[slot];
        if (IsStale(slot)) {
            MovedByScript(slot);
            CheckParent(slot);
        } else if (rec.body < 0 && ++rec.stillSteps > DEMOTE_STEPS) {
            Demote(slot);
        }
    }
    const size_t count = _colliders.size();
    for (uint32_t slot = 0; slot < count; ++slot) {
        const Transform* t = _transforms[slot];
        if (!t || t->WorldVersion() == _versions[slot] || _colliders[slot].moverIndex >= 0)
            continue;
        MovedByScript(slot);
        Promote(slot);
        CheckParent(slot);
    }
}

void PhysicsWorld::CheckParent(uint32_t slot)
{
    // Moved to another parent, the collider may now belong to another body.
    ColliderRecord& rec = _colliders[slot];
    const Transform* parent = _transforms[slot]->Parent();
    if (parent == rec.parent)
        return;
    rec.parent = parent;
    Attach(slot, FindBody(*rec.collider));
}

void PhysicsWorld::FileStale()
{
    for (const StaleCollider& stale : _stale) {
        ColliderRecord& rec = _colliders[stale.slot];
        _grid.Update(stale.slot, rec.min, rec.max);
        Promote(stale.slot);
        if (!rec.isTrigger)
            WakeNear(glm::min(stale.oldMin, rec.min), glm::max(stale.oldMax, rec.max));
    }
    _stale.clear();
}

void PhysicsWorld::RefreshForQuery(uint32_t slot)
{
    ColliderRecord& rec = _colliders[slot];
    _stale.push_back({slot, rec.min, rec.max});
    Refresh(slot, false);
}

uint32_t PhysicsWorld::NextStamp()
{
    if (++_stamp == 0) {
        std::fill(_stamps.begin(), _stamps.end(), 0u);
        _stamp = 1;
    }
    return _stamp;
}

bool PhysicsWorld::HitsTriggers(QueryTriggerInteraction triggers) const
{
    return triggers == QueryTriggerInteraction::Collide ||
           (triggers == QueryTriggerInteraction::UseGlobal && _queriesHitTriggers);
}

bool PhysicsWorld::InLayers(uint32_t slot, uint32_t layerMask) const
{
    // Read from the object each time: layers change without telling anyone. Queries ask last, once the
    // exact test has passed, because it means two more objects to fetch.
    return layerMask == LayerMask::ALL_LAYERS ||
           LayerMask::Contains(layerMask, _colliders[slot].collider->GetGameObject().Layer());
}

// ---- queries ----

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, uint32_t layerMask,
                           QueryTriggerInteraction triggers, RaycastHit* hit)
{
    const float length = glm::length(direction);
    if (!(length > 1e-12f) || !(maxDistance >= 0.0f) || _colliderCount == 0)
        return false;
    const Vector3 dir = direction / length;
    SyncMovers();
    const bool hitTriggers = HitsTriggers(triggers);
    // A hit computed exactly at the limit may come out a rounding error beyond it.
    const float limit = maxDistance + 1e-6f * std::max(1.0f, maxDistance);
    const uint32_t stamp = NextStamp();
    bool zero[3];
    float inv[3];
    for (int i = 0; i < 3; ++i) {
        zero[i] = std::fabs(dir[i]) < 1e-12f;
        inv[i] = zero[i] ? 0.0f : 1.0f / dir[i];
    }
    int best = -1;
    float bestDistance = limit;
    Vector3 bestNormal(0.0f);
    _grid.QueryRay(origin, dir, limit, [&](const SpatialGrid::Entry& e, float& reach) {
        float t0 = 0.0f;
        float t1 = reach;
        for (int i = 0; i < 3; ++i) {
            if (zero[i]) {
                if (origin[i] < e.min[i] || origin[i] > e.max[i])
                    return;
                continue;
            }
            float a = (e.min[i] - origin[i]) * inv[i];
            float b = (e.max[i] - origin[i]) * inv[i];
            if (a > b)
                std::swap(a, b);
            t0 = std::max(t0, a);
            t1 = std::min(t1, b);
            if (t0 > t1)
                return;
        }
        const uint32_t slot = e.slot;
        if (_stamps[slot] == stamp)
            return;
        _stamps[slot] = stamp;
        if (_colliders[slot].isTrigger && !hitTriggers)
            return;
        if (IsStale(slot))
            RefreshForQuery(slot);
        const ColliderRecord& rec = _colliders[slot];
        float distance;
        Vector3 normal;
        if (!Geometry::Raycast(rec.shape, origin, dir, bestDistance, distance, normal))
            return;
        if (IsNearerHit(slot, distance, best, bestDistance) && InLayers(slot, layerMask)) {
            best = static_cast<int>(slot);
            bestDistance = distance;
            bestNormal = normal;
            reach = bestDistance;
        }
    });
    FileStale();
    if (best < 0)
        return false;
    if (hit) {
        hit->collider = _colliders[static_cast<size_t>(best)].collider;
        hit->distance = std::min(bestDistance, maxDistance);
        hit->point = origin + dir * bestDistance;
        hit->normal = bestNormal;
    }
    return true;
}

bool PhysicsWorld::IsNearerHit(uint32_t slot, float distance, int best, float bestDistance) const
{
    // Equally near: the older collider wins, so a query's answer never depends on the index's order.
    return best < 0 || distance < bestDistance ||
           (distance == bestDistance && _colliders[slot].order < _colliders[static_cast<size_t>(best)].order);
}

bool PhysicsWorld::SphereCast(const Vector3& origin, float radius, const Vector3& direction, float maxDistance,
                              uint32_t layerMask, QueryTriggerInteraction triggers, RaycastHit* hit)
{
    const float length = glm::length(direction);
    if (!(length > 1e-12f) || !(maxDistance >= 0.0f) || !(radius >= 0.0f) || _colliderCount == 0)
        return false;
    const Vector3 dir = direction / length;
    SyncMovers();
    const bool hitTriggers = HitsTriggers(triggers);
    const float limit = maxDistance + 1e-6f * std::max(1.0f, maxDistance);
    const Vector3 end = origin + dir * std::min(limit, 1.0e7f);
    const uint32_t stamp = NextStamp();
    int best = -1;
    float bestDistance = limit;
    Vector3 bestNormal(0.0f);
    Vector3 bestPoint(0.0f);
    _grid.QueryBox(glm::min(origin, end) - Vector3(radius), glm::max(origin, end) + Vector3(radius),
                   [&](const SpatialGrid::Entry& e) {
                       const uint32_t slot = e.slot;
                       if (_stamps[slot] == stamp)
                           return;
                       _stamps[slot] = stamp;
                       if (_colliders[slot].isTrigger && !hitTriggers)
                           return;
                       if (IsStale(slot))
                           RefreshForQuery(slot);
                       const ColliderRecord& rec = _colliders[slot];
                       float distance;
                       Vector3 normal;
                       Vector3 point;
                       if (!Geometry::SphereCast(rec.shape, origin, radius, dir, bestDistance, distance, normal, point))
                           return;
                       if (IsNearerHit(slot, distance, best, bestDistance) && InLayers(slot, layerMask)) {
                           best = static_cast<int>(slot);
                           bestDistance = distance;
                           bestNormal = normal;
                           bestPoint = point;
                       }
                   });
    FileStale();
    if (best < 0)
        return false;
    if (hit) {
        hit->collider = _colliders[static_cast<size_t>(best)].collider;
        hit->distance = std::min(bestDistance, maxDistance);
        hit->point = bestPoint;
        hit->normal = bestNormal;
    }
    return true;
}

bool PhysicsWorld::OverlapSphere(const Vector3& center, float radius, uint32_t layerMask,
                                 QueryTriggerInteraction triggers, std::vector<Collider*>& out, bool firstOnly)
{
    if (!(radius >= 0.0f) || _colliderCount == 0)
        return false;
    SyncMovers();
    const bool hitTriggers = HitsTriggers(triggers);
    const uint32_t stamp = NextStamp();
    _candidates.clear();
    const Vector3 reach(radius + Geometry::TOUCH_TOLERANCE);
    _grid.QueryBox(center - reach, center + reach, [&](const SpatialGrid::Entry& e) {
        const uint32_t slot = e.slot;
        if ((firstOnly && !_candidates.empty()) || _stamps[slot] == stamp)
            return;
        _stamps[slot] = stamp;
        if (_colliders[slot].isTrigger && !hitTriggers)
            return;
        if (IsStale(slot))
            RefreshForQuery(slot);
        if (Geometry::OverlapsSphere(_colliders[slot].shape, center, radius) && InLayers(slot, layerMask))
            _candidates.push_back(slot);
    });
    FileStale();
    std::sort(_candidates.begin(), _candidates.end(),
              [this](uint32_t a, uint32_t b) { return _colliders[a].order < _colliders[b].order; });
    for (uint32_t slot : _candidates)
        out.push_back(_colliders[slot].collider);
    return !_candidates.empty();
}

// ---- simulation ----

void PhysicsWorld::Wake(BodyRecord& body)
{
    if (!body.sleeping)
        return;
    body.sleeping = false;
    body.stillTime = 0.0f;
    --_sleepingCount;
}

void PhysicsWorld::BodyBounds(const BodyRecord& body, Vector3& min, Vector3& max) const
{
    min = Vector3(INF);
    max = Vector3(-INF);
    for (uint32_t c : body.colliders) {
        min = glm::min(min, _colliders[c].min);
        max = glm::max(max, _colliders[c].max);
    }
    if (body.colliders.empty())
        min = max = body.position;
}

void PhysicsWorld::WakeNear(const Vector3& min, const Vector3& max)
{
    if (_sleepingCount == 0)
        return;
    for (uint32_t b : _bodyOrder) {
        BodyRecord& body = _bodies[b];
        if (!body.sleeping)
            continue;
        Vector3 bmin;
        Vector3 bmax;
        BodyBounds(body, bmin, bmax);
        if (Touch(min - Vector3(WAKE_MARGIN), max + Vector3(WAKE_MARGIN), bmin, bmax))
            Wake(body);
    }
}

void PhysicsWorld::PrepareBodies(float dt, std::vector<uint32_t>& active)
{
    for (uint32_t b : _bodyOrder) {
        BodyRecord& rec = _bodies[b];
        Rigidbody& body = *rec.body;
        Transform& t = *rec.transform;
        const bool moved = t.WorldVersion() != rec.writtenVersion;
        if (body._isKinematic) {
            // Moved by script: the step's displacement is its velocity when it pushes dynamic bodies.
            const Vector3 position = moved ? t.Position() : rec.position;
            const Quaternion rotation = moved ? t.Rotation() : rec.rotation;
            rec.kinematicVelocity = (position - rec.position) / dt;
            rec.kinematicAngularVelocity = AngularVelocityBetween(rec.rotation, rotation, dt);
            if (glm::dot(rec.kinematicVelocity, rec.kinematicVelocity) > MAX_KINEMATIC_SPEED * MAX_KINEMATIC_SPEED) {
                // Put somewhere else (a reset, a wrap-around), not moving: it should not hit anything.
                rec.kinematicVelocity = Vector3(0.0f);
                rec.kinematicAngularVelocity = Vector3(0.0f);
            }
            rec.position = position;
            rec.rotation = rotation;
            rec.writtenVersion = t.WorldVersion();
            continue;
        }
        if (moved) {
            // Teleported by script: take the new pose, keep the velocity.
            rec.position = t.Position();
            rec.rotation = t.Rotation();
            rec.writtenVersion = t.WorldVersion();
        }
        if (rec.sleeping) {
            const bool disturbed = moved || body._hasPending || body.velocity != rec.lastVelocity ||
                                   body.angularVelocity != rec.lastAngularVelocity;
            if (!disturbed)
                continue;
            Wake(rec);
        }
        active.push_back(b);
    }
}

void PhysicsWorld::WakeTouched(std::vector<uint32_t>& active, float dt)
{
    if (_sleepingCount == 0)
        return;
    for (size_t i = 0; i < active.size() && _sleepingCount > 0; ++i) {
        Vector3 min;
        Vector3 max;
        const BodyRecord& mover = _bodies[active[i]];
        BodyBounds(mover, min, max);
        const Vector3 reach(WAKE_MARGIN + glm::length(mover.body->velocity) * dt);
        for (uint32_t b : _bodyOrder) {
            BodyRecord& other = _bodies[b];
            if (!other.sleeping)
                continue;
            Vector3 omin;
            Vector3 omax;
            BodyBounds(other, omin, omax);
            if (Touch(min - reach, max + reach, omin, omax)) {
                Wake(other);
                active.push_back(b);
            }
        }
    }
    std::sort(active.begin(), active.end(),
              [this](uint32_t a, uint32_t b) { return _bodies[a].order < _bodies[b].order; });
}

void PhysicsWorld::UpdateMassProperties(BodyRecord& rec)
{
    const Rigidbody& body = *rec.body;
    const float mass = std::max(body.mass, MIN_MASS);
    rec.inverseMass = 1.0f / mass;
    const glm::mat3 rotation = glm::mat3_cast(rec.rotation);
    const glm::mat3 toLocal = glm::transpose(rotation);
    float totalVolume = 0.0f;
    for (uint32_t c : rec.colliders)
        if (!_colliders[c].isTrigger)
            totalVolume += std::max(_colliders[c].shape.Volume(), 1e-9f);
    glm::mat3 inertia(0.0f);
    Vector3 center(0.0f);
    if (totalVolume <= 0.0f) {
        inertia = glm::mat3(0.1f * mass); // a ball of half a unit
    } else {
        for (uint32_t c : rec.colliders)
            if (!_colliders[c].isTrigger)
                center += toLocal * (_colliders[c].shape.center - rec.position) *
                          (std::max(_colliders[c].shape.Volume(), 1e-9f) / totalVolume);
        for (uint32_t c : rec.colliders) {
            const ColliderRecord& col = _colliders[c];
            if (col.isTrigger)
                continue;
            const WorldShape& s = col.shape;
            const float m = mass * std::max(s.Volume(), 1e-9f) / totalVolume;
            glm::mat3 own(0.0f);
            switch (s.type) {
            case ShapeType::Box: {
                const Vector3 h2 = s.halfExtents * s.halfExtents;
                const float moments[3] = {m / 3.0f * (h2.y + h2.z), m / 3.0f * (h2.x + h2.z), m / 3.0f * (h2.x + h2.y)};
                for (int k = 0; k < 3; ++k) {
                    const Vector3 axis = toLocal * s.axes[k];
                    own += Outer(axis, axis) * moments[k];
                }
                break;
            }
            case ShapeType::Sphere: own = glm::mat3(0.4f * m * s.radius * s.radius); break;
            case ShapeType::Capsule: {
                const Vector3 segment = s.segmentB - s.segmentA;
                const float length = glm::length(segment);
                const float r2 = s.radius * s.radius;
                const float along = 0.4f * m * r2;
                if (length < 1e-6f) {
                    own = glm::mat3(along);
                    break;
                }
                const float full = length + 2.0f * s.radius;
                const float across = m * (full * full / 12.0f + r2 / 4.0f);
                const Vector3 axis = toLocal * (segment / length);
                own = glm::mat3(across) + Outer(axis, axis) * (along - across);
                break;
            }
            }
            const Vector3 d = toLocal * (s.center - rec.position) - center;
            inertia += own + (glm::mat3(glm::dot(d, d)) - Outer(d, d)) * m;
        }
    }
    rec.centerOfMassLocal = center;
    // Degenerate shapes (flat boxes, points) still get a little inertia so the inverse exists.
    inertia += glm::mat3(1e-6f * mass);
    rec.inverseInertiaLocal = glm::inverse(inertia);
}

void PhysicsWorld::IntegrateVelocity(BodyRecord& rec, float dt)
{
    Rigidbody& body = *rec.body;
    const float mass = std::max(body.mass, MIN_MASS);
    const Vector3* f = body._pendingForce;
    const Vector3* tq = body._pendingTorque;
    constexpr int FORCE = static_cast<int>(ForceMode::Force);
    constexpr int ACCELERATION = static_cast<int>(ForceMode::Acceleration);
    constexpr int IMPULSE = static_cast<int>(ForceMode::Impulse);
    constexpr int VELOCITY_CHANGE = static_cast<int>(ForceMode::VelocityChange);
    Vector3 dv = f[FORCE] * (dt / mass) + f[ACCELERATION] * dt + f[IMPULSE] / mass + f[VELOCITY_CHANGE];
    if (body.useGravity)
        dv += _gravity * dt;
    body.velocity += dv;
    if (body.freezeRotation) {
        body.angularVelocity = Vector3(0.0f);
    } else {
        const glm::mat3 rotation = glm::mat3_cast(rec.rotation);
        const glm::mat3 inverseInertia = rotation * rec.inverseInertiaLocal * glm::transpose(rotation);
        body.angularVelocity += inverseInertia * (tq[FORCE] * dt + tq[IMPULSE]) + tq[ACCELERATION] * dt + tq[VELOCITY_CHANGE];
    }
    body.velocity *= 1.0f / (1.0f + std::max(body.drag, 0.0f) * dt);
    body.angularVelocity *= 1.0f / (1.0f + std::max(body.angularDrag, 0.0f) * dt);
    for (int i = 0; i < 4; ++i)
        body._pendingForce[i] = body._pendingTorque[i] = Vector3(0.0f);
    body._hasPending = false;
}

void PhysicsWorld::FindContacts(const std::vector<uint32_t>& active, float dt)
{
    _solver.Clear();
    _touchedBodies.clear();
    auto solverBody = [&](BodyRecord& rec) {
        if (rec.solverIndex >= 0)
            return rec.solverIndex;
        ContactSolver::Body s;
        const glm::mat3 rotation = glm::mat3_cast(rec.rotation);
        s.centerOfMass = rec.position + rotation * rec.centerOfMassLocal;
        if (rec.body->_isKinematic) {
            s.velocity = rec.kinematicVelocity;
            s.angularVelocity = rec.kinematicAngularVelocity;
            s.centerOfMass = rec.position;
        } else {
            s.velocity = rec.body->velocity;
            s.angularVelocity = rec.body->angularVelocity;
            s.inverseMass = rec.inverseMass;
            if (!rec.body->freezeRotation)
                s.inverseInertia = rotation * rec.inverseInertiaLocal * glm::transpose(rotation);
        }
        rec.solverIndex = _solver.AddBody(s);
        _touchedBodies.push_back(static_cast<uint32_t>(&rec - _bodies.data()));
        return rec.solverIndex;
    };
    auto reachOf = [&](const BodyRecord& rec) {
        // How far a point of the body may travel in this step.
        Vector3 min;
        Vector3 max;
        BodyBounds(rec, min, max);
        const float radius = glm::length(max - min) * 0.5f;
        if (rec.body->_isKinematic)
            return (glm::length(rec.kinematicVelocity) + glm::length(rec.kinematicAngularVelocity) * radius) * dt;
        return (glm::length(rec.body->velocity) + glm::length(rec.body->angularVelocity) * radius) * dt;
    };
    for (uint32_t b : active)
        solverBody(_bodies[b]);
    // The other body of a pair may come closer during the step too: look as far as the fastest one can.
    // Kinematic bodies have already moved, so they are found where they are.
    float otherReach = 0.0f;
    for (uint32_t b : active)
        otherReach = std::max(otherReach, reachOf(_bodies[b]));

    ContactPoint points[ContactGenerator::MAX_POINTS];
    for (uint32_t b : active) {
        BodyRecord& rec = _bodies[b];
        const float reach = reachOf(rec);
        for (uint32_t slot : rec.colliders) {
            const ColliderRecord& col = _colliders[slot];
            if (col.isTrigger)
                continue;
            const uint32_t stamp = NextStamp();
            _candidates.clear();
            const Vector3 grow(reach + CONTACT_MARGIN + otherReach);
            _grid.QueryBox(col.min - grow, col.max + grow, [&](const SpatialGrid::Entry& e) {
                if (_stamps[e.slot] == stamp)
                    return;
                _stamps[e.slot] = stamp;
                const ColliderRecord& other = _colliders[e.slot];
                if (other.isTrigger || other.body == col.body)
                    return;
                if (other.body >= 0) {
                    const BodyRecord& otherBody = _bodies[static_cast<size_t>(other.body)];
                    // A pair of awake dynamic bodies is handled once, from the older body.
                    if (!otherBody.body->_isKinematic && !otherBody.sleeping && otherBody.order < rec.order)
                        return;
                }
                _candidates.push_back(e.slot);
            });
            std::sort(_candidates.begin(), _candidates.end(),
                      [this](uint32_t x, uint32_t y) { return _colliders[x].order < _colliders[y].order; });
            for (uint32_t c : _candidates) {
                const ColliderRecord& other = _colliders[c];
                int otherIndex = ContactSolver::STATIC_BODY;
                float margin = CONTACT_MARGIN + reach;
                if (other.body >= 0) {
                    BodyRecord& otherBody = _bodies[static_cast<size_t>(other.body)];
                    if (otherBody.body->_isKinematic || !otherBody.sleeping) {
                        otherIndex = solverBody(otherBody);
                        margin += reachOf(otherBody);
                    }
                }
                const Vector3 gap(margin);
                if (!Touch(col.min - gap, col.max + gap, other.min, other.max))
                    continue;
                const int count = ContactGenerator::Collide(col.shape, other.shape, margin, points);
                for (int i = 0; i < count; ++i)
                    _solver.AddContact(rec.solverIndex, otherIndex, points[i]);
            }
        }
    }
    _lastContacts = _solver.ContactCount();
    _solver.Solve(dt);
}

void PhysicsWorld::Integrate(const std::vector<uint32_t>& active, float dt)
{
    for (uint32_t b : active) {
        BodyRecord& rec = _bodies[b];
        Rigidbody& body = *rec.body;
        const ContactSolver::Body& s = _solver.GetBody(rec.solverIndex);
        body.velocity = s.velocity;
        body.angularVelocity = body.freezeRotation ? Vector3(0.0f) : s.angularVelocity;
        Vector3 center = rec.position + rec.rotation * rec.centerOfMassLocal;
        center += (s.velocity + s.pseudoVelocity) * dt;
        if (!body.freezeRotation) {
            const Vector3 w = s.angularVelocity + s.pseudoAngularVelocity;
            const Quaternion spin(0.0f, w.x, w.y, w.z);
            Quaternion q = rec.rotation;
            q = q + (spin * q) * (0.5f * dt);
            rec.rotation = glm::normalize(q);
        }
        rec.position = center - rec.rotation * rec.centerOfMassLocal;
        rec.transform->SetPositionAndRotation(rec.position, rec.rotation);
        rec.writtenVersion = rec.transform->WorldVersion();
        for (uint32_t c : rec.colliders)
            Refresh(c, true);

        const bool slow = glm::dot(body.velocity, body.velocity) < SLEEP_LINEAR_SPEED * SLEEP_LINEAR_SPEED &&
                          glm::dot(body.angularVelocity, body.angularVelocity) <
                              SLEEP_ANGULAR_SPEED * SLEEP_ANGULAR_SPEED;
        rec.stillTime = slow ? rec.stillTime + dt : 0.0f;
        if (rec.stillTime >= SLEEP_TIME) {
            rec.sleeping = true;
            ++_sleepingCount;
            body.velocity = Vector3(0.0f);
            body.angularVelocity = Vector3(0.0f);
        }
        rec.lastVelocity = body.velocity;
        rec.lastAngularVelocity = body.angularVelocity;
    }
    for (uint32_t b : _touchedBodies)
        _bodies[b].solverIndex = -1;
    _touchedBodies.clear();
}

void PhysicsWorld::Simulate(float dt)
{
    if (dt <= 0.0f)
        return;
    SyncAll();
    _active.clear();
    PrepareBodies(dt, _active);
    _lastContacts = 0;
    if (_active.empty())
        return;
    WakeTouched(_active, dt);
    for (uint32_t b : _active) {
        UpdateMassProperties(_bodies[b]);
        IntegrateVelocity(_bodies[b], dt);
    }
    FindContacts(_active, dt);
    Integrate(_active, dt);
}

// ---- triggers ----

void PhysicsWorld::MakeReceivers(uint32_t slot, Receiver* out) const
{
    const ColliderRecord& rec = _colliders[slot];
    GameObject& own = rec.collider->GetGameObject();
    out[0] = {&own, own.Id()};
    out[1] = {};
    if (rec.body >= 0) {
        GameObject& bodyObject = _bodies[static_cast<size_t>(rec.body)].body->GetGameObject();
        if (&bodyObject != &own)
            out[1] = {&bodyObject, bodyObject.Id()};
    }
}

void PhysicsWorld::Deliver(const Receiver* receivers, Collider& other, ObjectId otherId, bool enter)
{
    const uint32_t hook = enter ? HOOK_TRIGGER_ENTER : HOOK_TRIGGER_EXIT;
    for (int r = 0; r < 2; ++r) {
        const Receiver& receiver = receivers[r];
        if (!receiver.object)
            continue;
        // By index, re-reading the size: a handler may add components.
        for (size_t i = 0; ObjectTable::IsAlive(receiver.id) && i < receiver.object->Components().size(); ++i) {
            if (!ObjectTable::IsAlive(otherId))
                return;
            Component* component = receiver.object->Components()[i].get();
            if (!component->IsAlive() || !(component->HookMask() & hook))
                continue;
            auto* behaviour = dynamic_cast<Behaviour*>(component);
            if (!behaviour || !behaviour->HasCreated())
                continue;
            if (enter)
                behaviour->OnTriggerEnter(other);
            else
                behaviour->OnTriggerExit(other);
        }
    }
}

void PhysicsWorld::UpdateTriggers()
{
    _lastEnters = _lastExits = 0;
    if (_bodyOrder.empty() && _pairs.empty())
        return;
    const uint64_t step = ++_triggerStep;
    _exits.clear();
    _enters.clear();
    auto makeEvent = [this](uint32_t first, uint32_t second) {
        TriggerEvent e;
        e.first = _colliders[first].collider;
        e.firstId = _colliders[first].id;
        e.second = _colliders[second].collider;
        e.secondId = _colliders[second].id;
        MakeReceivers(first, e.firstReceivers);
        MakeReceivers(second, e.secondReceivers);
        return e;
    };

    for (uint32_t b : _bodyOrder) {
        const BodyRecord& body = _bodies[b];
        for (uint32_t slot : body.colliders) {
            const ColliderRecord& rec = _colliders[slot];
            const uint32_t stamp = NextStamp();
            _candidates.clear();
            _grid.QueryBox(rec.min, rec.max, [&](const SpatialGrid::Entry& e) {
                if (_stamps[e.slot] == stamp)
                    return;
                _stamps[e.slot] = stamp;
                const ColliderRecord& other = _colliders[e.slot];
                if (e.slot == slot || other.body == rec.body || !(rec.isTrigger || other.isTrigger))
                    return;
                _candidates.push_back(e.slot);
            });
            std::sort(_candidates.begin(), _candidates.end(),
                      [this](uint32_t x, uint32_t y) { return _colliders[x].order < _colliders[y].order; });
            for (uint32_t c : _candidates) {
                ColliderRecord& other = _colliders[c];
                if (!Geometry::Overlaps(rec.shape, other.shape))
                    continue;
                const PairKey key = rec.order < other.order ? PairKey{rec.order, other.order}
                                                            : PairKey{other.order, rec.order};
                auto [it, created] = _pairs.try_emplace(key);
                TriggerPair& pair = it->second;
                if (!created) {
                    pair.seenStep = step;
                    continue;
                }
                // The trigger side first; between two triggers, the older collider.
                const bool recFirst = rec.isTrigger != other.isTrigger ? rec.isTrigger : rec.order < other.order;
                pair.first = recFirst ? slot : c;
                pair.second = recFirst ? c : slot;
                pair.sequence = ++_pairSequence;
                pair.seenStep = step;
                ++_colliders[slot].pairCount;
                ++other.pairCount;
                _enters.push_back(makeEvent(pair.first, pair.second));
            }
        }
    }

    std::vector<std::pair<uint64_t, PairKey>> ended;
    for (const auto& [key, pair] : _pairs)
        if (pair.seenStep != step)
            ended.emplace_back(pair.sequence, key);
    std::sort(ended.begin(), ended.end());
    for (const auto& [sequence, key] : ended) {
        const TriggerPair pair = _pairs.at(key);
        _pairs.erase(key);
        ColliderRecord& first = _colliders[pair.first];
        ColliderRecord& second = _colliders[pair.second];
        --first.pairCount;
        --second.pairCount;
        // A pair that no longer qualifies (no trigger or no body left) ends without an exit.
        const bool qualifies = (first.isTrigger || second.isTrigger) && (first.body >= 0 || second.body >= 0) &&
                               first.body != second.body;
        if (qualifies)
            _exits.push_back(makeEvent(pair.first, pair.second));
    }

    _lastEnters = _enters.size();
    _lastExits = _exits.size();
    std::vector<TriggerEvent> exits;
    std::vector<TriggerEvent> enters;
    exits.swap(_exits);
    enters.swap(_enters);
    for (const auto* events : {&exits, &enters}) {
        const bool enter = events == &enters;
        for (const TriggerEvent& e : *events) {
            if (!ObjectTable::IsAlive(e.firstId) || !ObjectTable::IsAlive(e.secondId))
                continue;
            Deliver(e.firstReceivers, *e.second, e.secondId, enter);
            if (!ObjectTable::IsAlive(e.firstId) || !ObjectTable::IsAlive(e.secondId))
                continue;
            Deliver(e.secondReceivers, *e.first, e.firstId, enter);
        }
    }
}

void PhysicsWorld::DropPairsOf(uint32_t slot)
{
    for (auto it = _pairs.begin(); it != _pairs.end();) {
        if (it->second.first == slot || it->second.second == slot) {
            --_colliders[it->second.first].pairCount;
            --_colliders[it->second.second].pairCount;
            it = _pairs.erase(it);
        } else {
            ++it;
        }
    }
}

PhysicsWorld::Stats PhysicsWorld::GetStats() const
{
    Stats s;
    s.colliders = _colliderCount;
    s.bodies = _bodyOrder.size();
    s.movingColliders = _movers.size();
    s.gridCells = _grid.CellCount();
    s.largeColliders = _grid.LargeCount();
    s.contacts = _lastContacts;
    s.triggerPairs = _pairs.size();
    s.triggerEnters = _lastEnters;
    s.triggerExits = _lastExits;
    return s;
}

} // namespace Engine
