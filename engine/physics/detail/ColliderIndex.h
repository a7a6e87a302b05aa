#pragma once

#include "engine/base/Assert.h"
#include "engine/base/Math.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/WorldShape.h"
#include "engine/physics/detail/SpatialGrid.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TransformWatcher.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace Engine {

class Collider;

/// Every collider that takes part in physics, by slot, with its world shape and box filed in a spatial grid,
/// and the queries over them. It keeps the shapes up to date: colliders that move (those with a body, and
/// those seen moving lately) are checked at every step and before every query, the rest only when their
/// transform reports a move, and only what moved is re-filed. Results never depend on the grid's layout: candidates are ordered by creation
/// order, and equally near hits go to the older collider.
class ColliderIndex {
public:
    struct Record {
        Collider* collider = nullptr;
        ObjectId id;
        uint64_t order = 0; // creation order of the collider component
        int body = -1;      // slot of the body that moves it
        int moverIndex = -1;
        const Transform* parent = nullptr; // to notice re-parenting, which may change the body
        bool isTrigger = false;
        uint32_t stillSteps = 0;
        WorldShape shape;
        Vector3 min{0.0f};
        Vector3 max{0.0f};
    };

    /// Told what the index cannot settle alone.
    class Listener {
    public:
        /// Non-trigger colliders changed within [min, max]: whatever rests there must notice.
        virtual void CollidersMoved(const Vector3& min, const Vector3& max) = 0;
        /// The collider's transform has another parent now, so it may belong to another body.
        virtual void ParentChanged(uint32_t slot) = 0;

    protected:
        ~Listener() = default;
    };

    /// A ray (radius < 0) or a sphere swept along a ray; `direction` is unit length, `limit` the reach.
    struct Cast {
        Vector3 origin{0.0f};
        Vector3 direction{0.0f};
        float radius = -1.0f;
        float limit = 0.0f;
        bool hitTriggers = true;
    };
    struct CastHit {
        float distance = 0.0f;
        Vector3 normal{0.0f};
        Vector3 point{0.0f};
    };

    explicit ColliderIndex(Listener& listener);

    void Clear();

    /// Files a collider at its current pose and returns its slot.
    uint32_t Add(Collider& collider);
    void Remove(uint32_t slot);
    /// The collider's shape or trigger flag changed: takes the new one (waking what it touched is the caller's).
    void Reshape(uint32_t slot);
    /// Rebuilds the shape from the transform; with refile, files the new box in the grid too.
    void Refresh(uint32_t slot, bool refile);
    /// Puts the collider on the list checked for motion before every query.
    void Promote(uint32_t slot);
    /// Before a physics step: takes every move made since the last one.
    void SyncAll();

    const Record& operator[](uint32_t slot) const { return _colliders[slot]; }
    Record& operator[](uint32_t slot) { return _colliders[slot]; }
    /// The same, for slots that come from outside (a component's own record of its place).
    const Record& At(uint32_t slot) const
    {
        CheckSlot(slot);
        return _colliders[slot];
    }
    Record& At(uint32_t slot)
    {
        CheckSlot(slot);
        return _colliders[slot];
    }
    /// The slot table's size, free slots included (their collider is null).
    size_t SlotCount() const { return _colliders.size(); }
    size_t Count() const { return _count; }
    size_t MoverCount() const { return _movers.size(); }
    size_t GridCells() const { return _grid.CellCount(); }
    size_t LargeColliders() const { return _grid.LargeCount(); }

    /// Whether a hit at `distance` on the collider in `slot` beats the best so far (`best` < 0: none yet).
    bool IsNearerHit(uint32_t slot, float distance, int best, float bestDistance) const
    {
        // Equally near: the older collider wins, so a query's answer never depends on the index's order.
        return best < 0 || distance < bestDistance ||
               (distance == bestDistance && _colliders[slot].order < _colliders[static_cast<size_t>(best)].order);
    }
    bool InLayers(uint32_t slot, uint32_t layerMask) const;

    /// The one walk of ray and sphere casts: calls visit(slot, reach) once for each collider the cast may
    /// reach, skipping triggers unless asked, with its shape brought up to date. A ray walks the grid's cells
    /// along it, nearest first, and passes only colliders whose box it crosses within `reach`; the visitor may
    /// shorten `reach` as it finds hits. A sphere looks at the box it sweeps (there `reach` is only advice).
    template <class Visit> void WalkCast(const Cast& cast, Visit&& visit);
    /// The nearest hit of the cast on the colliders in `layerMask`: test(shape, maxDistance, hit) tells
    /// whether the cast hits one shape within maxDistance. Returns the slot, or -1.
    template <class Test> int NearestHit(const Cast& cast, uint32_t layerMask, CastHit& best, Test&& test);

    /// Fills `out` with the slots of the colliders whose boxes touch [min, max] and for which keep(slot)
    /// holds, each once, in creation order. Shapes are taken as they are: no motion check.
    template <class Keep> void Collect(const Vector3& min, const Vector3& max, std::vector<uint32_t>& out, Keep&& keep);
    /// Appends the colliders in `layerMask` touching the sphere, in creation order; with firstOnly, one at most.
    bool OverlapSphere(const Vector3& center, float radius, uint32_t layerMask, bool hitTriggers,
                       std::vector<Collider*>& out, bool firstOnly);

private:
    struct Mover {
        const Transform* transform;
        uint32_t version; // same as _versions[slot], kept here so the check before each query stays compact
        uint32_t slot;
    };
    struct StaleCollider {
        uint32_t slot;
        Vector3 oldMin;
        Vector3 oldMax;
    };

    void CheckSlot(uint32_t slot) const
    {
        QV_ASSERT_MSG(slot < _colliders.size() && _colliders[slot].collider, "no collider in this slot");
    }
    bool IsStale(uint32_t slot) const { return _transforms[slot]->WorldVersion() != _versions[slot]; }
    void Demote(uint32_t slot);
    void MovedByScript(uint32_t slot);
    void CheckParent(uint32_t slot);
    /// Before a query: takes the moves of the moving colliders.
    void SyncMovers()
    {
        for (const Mover& mover : _movers)
            if (mover.transform->WorldVersion() != mover.version)
                MovedByScript(mover.slot);
    }
    /// A query found the collider moved: its shape is rebuilt now, its grid box after the query.
    void RefreshForQuery(uint32_t slot);
    void FileStale();
    uint32_t NextStamp();

    Listener& _listener;
    std::vector<Record> _colliders;            // by slot
    std::vector<const Transform*> _transforms; // by slot, for the version scan
    std::vector<uint32_t> _versions;           // by slot: transform version the shape was built from
    std::vector<uint32_t> _stamps;             // by slot: last query that looked at it
    std::vector<uint32_t> _free;
    std::vector<Mover> _movers;
    std::vector<StaleCollider> _stale; // found moved during a query; re-filed after it
    std::vector<uint32_t> _found;      // scratch of the overlap query
    size_t _count = 0;
    uint32_t _stamp = 0;
    SpatialGrid _grid;
    TransformWatcher _watcher; // the still colliders' transforms that moved, so a step need not look at every one
};

template <class Visit> void ColliderIndex::WalkCast(const Cast& cast, Visit&& visit)
{
    SyncMovers();
    const uint32_t stamp = NextStamp();
    auto offer = [&](uint32_t slot, float& reach) {
        if (_stamps[slot] == stamp)
            return;
        _stamps[slot] = stamp;
        if (_colliders[slot].isTrigger && !cast.hitTriggers)
            return;
        if (IsStale(slot))
            RefreshForQuery(slot);
        visit(slot, reach);
    };
    const Vector3& origin = cast.origin;
    const Vector3& dir = cast.direction;
    if (cast.radius < 0.0f) {
        bool zero[3];
        float inv[3];
        for (int i = 0; i < 3; ++i) {
            zero[i] = std::fabs(dir[i]) < 1e-12f;
            inv[i] = zero[i] ? 0.0f : 1.0f / dir[i];
        }
        _grid.QueryRay(origin, dir, cast.limit, [&](const SpatialGrid::Entry& e, float& reach) {
            // The filed box first: most cells' colliders are passed by.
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
            offer(e.slot, reach);
        });
    } else {
        const float radius = cast.radius;
        const Vector3 end = origin + dir * std::min(cast.limit, 1.0e7f);
        float reach = cast.limit;
        _grid.QueryBox(glm::min(origin, end) - Vector3(radius), glm::max(origin, end) + Vector3(radius),
                       [&](const SpatialGrid::Entry& e) { offer(e.slot, reach); });
    }
    FileStale();
}

template <class Test> int ColliderIndex::NearestHit(const Cast& cast, uint32_t layerMask, CastHit& best, Test&& test)
{
    int bestSlot = -1;
    best.distance = cast.limit;
    WalkCast(cast, [&](uint32_t slot, float& reach) {
        CastHit hit;
        if (!test(_colliders[slot].shape, best.distance, hit))
            return;
        if (IsNearerHit(slot, hit.distance, bestSlot, best.distance) && InLayers(slot, layerMask)) {
            bestSlot = static_cast<int>(slot);
            best = hit;
            reach = best.distance;
        }
    });
    return bestSlot;
}

template <class Keep>
void ColliderIndex::Collect(const Vector3& min, const Vector3& max, std::vector<uint32_t>& out, Keep&& keep)
{
    const uint32_t stamp = NextStamp();
    out.clear();
    _grid.QueryBox(min, max, [&](const SpatialGrid::Entry& e) {
        if (_stamps[e.slot] == stamp)
            return;
        _stamps[e.slot] = stamp;
        if (keep(e.slot))
            out.push_back(e.slot);
    });
    std::sort(out.begin(), out.end(),
              [this](uint32_t x, uint32_t y) { return _colliders[x].order < _colliders[y].order; });
}

} // namespace Engine
