/*
 * Ties a collider's slot to its transform through a version number: a shape and box are rebuilt
 * when the version stored for the slot differs from the transform's. Colliders on the moving list
 * are compared at each step and before a cast or overlap query, while the others are caught by the
 * watcher during a step or by a query that meets them in the grid. Boxes found out of date in the
 * middle of a grid walk are filed only after the walk ends. Slots are reused through a free list,
 * and the listener hears of the space that non-trigger colliders left or entered.
 */
#include "engine/physics/detail/ColliderIndex.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Geometry.h"
#include "engine/scene/GameObject.h"

#include <glm/common.hpp>

namespace Engine {

namespace {

constexpr uint32_t DEMOTE_STEPS = 50; // a collider still for this many steps leaves the moving set

} // namespace

ColliderIndex::ColliderIndex(Listener& listener) : _listener(listener)
{}

void ColliderIndex::Clear()
{
    _colliders.clear();
    _transforms.clear();
    _versions.clear();
    _stamps.clear();
    _free.clear();
    _movers.clear();
    _stale.clear();
    _found.clear();
    _count = 0;
    _stamp = 0;
    _grid.Clear();
    _watcher.Clear();
}

// The per-slot arrays grow together, so one slot number indexes all of them. The new collider
// starts off the moving list.
uint32_t ColliderIndex::Add(Collider& collider)
{
    uint32_t slot;
    if (!_free.empty()) {
        slot = _free.back();
        _free.pop_back();
        QV_ASSERT_MSG(!_colliders[slot].collider && !_grid.Contains(slot), "a free collider slot is still in use");
    } else {
        slot = static_cast<uint32_t>(_colliders.size());
        _colliders.emplace_back();
        _transforms.push_back(nullptr);
        _versions.push_back(0);
        _stamps.push_back(0);
    }
    Record& rec = _colliders[slot];
    rec = Record{};
    rec.collider = &collider;
    rec.id = collider.Id();
    rec.order = collider.CreationIndex();
    rec.isTrigger = collider.IsTrigger();
    rec.parent = collider.GetTransform().Parent();
    _transforms[slot] = &collider.GetTransform();
    // Zero is never handed out by NextStamp, so the next query cannot take the new collider for
    // one it has already seen.
    _stamps[slot] = 0;
    ++_count;
    // Needs the collider and transform pointers set above, as it builds the shape from one and
    // reads the version from the other.
    Refresh(slot, true);
    _watcher.Watch(collider.GetTransform());
    return slot;
}

void ColliderIndex::Remove(uint32_t slot)
{
    CheckSlot(slot);
    Record& rec = _colliders[slot];
    QV_ASSERT_MSG(rec.body < 0, "a collider leaves the index still attached to a body");
    if (rec.moverIndex >= 0)
        Demote(slot);
    QV_ASSERT_MSG(_grid.Contains(slot), "a collider in the index is missing from the grid");
    _grid.Remove(slot);
    // Whatever rested on it must notice.
    if (!rec.isTrigger)
        _listener.CollidersMoved(rec.min, rec.max);
    // Comes after the listener call, which still needs the box. The null collider it leaves is
    // what marks the slot as free to CheckSlot and to the assertion in Add.
    rec = Record{};
    _transforms[slot] = nullptr;
    _free.push_back(slot);
    --_count;
}

void ColliderIndex::Reshape(uint32_t slot)
{
    CheckSlot(slot);
    _colliders[slot].isTrigger = _colliders[slot].collider->IsTrigger();
    Refresh(slot, true);
}

// Without refile the grid keeps the old box, which lets a query call this while the grid is being
// walked.
void ColliderIndex::Refresh(uint32_t slot, bool refile)
{
    CheckSlot(slot);
    Record& rec = _colliders[slot];
    rec.shape = rec.collider->ComputeWorldShape();
    rec.shape.ComputeAabb(rec.min, rec.max);
    _versions[slot] = _transforms[slot]->WorldVersion();
    // The moving list holds its own copy of the version; left behind, it would make SyncMovers
    // report the same move again.
    if (rec.moverIndex >= 0)
        _movers[static_cast<size_t>(rec.moverIndex)].version = _versions[slot];
    if (refile)
        _grid.Update(slot, rec.min, rec.max);
}

void ColliderIndex::Promote(uint32_t slot)
{
    CheckSlot(slot);
    Record& rec = _colliders[slot];
    rec.stillSteps = 0;
    if (rec.moverIndex >= 0)
        return;
    rec.moverIndex = static_cast<int>(_movers.size());
    _movers.push_back({_transforms[slot], _versions[slot], slot});
}

// Fills the gap with the last entry: taking A out of [A, B, C] leaves [C, B], with C now at index
// 0. If the slot is itself last, it is written over itself, so its index must be set to -1 at the
// end.
void ColliderIndex::Demote(uint32_t slot)
{
    Record& rec = _colliders[slot];
    QV_ASSERT_MSG(rec.moverIndex >= 0 && static_cast<size_t>(rec.moverIndex) < _movers.size() &&
                      _movers[static_cast<size_t>(rec.moverIndex)].slot == slot,
                  "the moving list and the collider disagree");
    const Mover last = _movers.back();
    _movers[static_cast<size_t>(rec.moverIndex)] = last;
    _colliders[last.slot].moverIndex = rec.moverIndex;
    _movers.pop_back();
    rec.moverIndex = -1;
}

void ColliderIndex::MovedByScript(uint32_t slot)
{
    Record& rec = _colliders[slot];
    const Vector3 oldMin = rec.min;
    const Vector3 oldMax = rec.max;
    Refresh(slot, true);
    rec.stillSteps = 0;
    // The reported box covers both places, so bodies at the old spot notice too: a move from x
    // 0..1 to x 5..6 reports 0..6.
    if (!rec.isTrigger)
        _listener.CollidersMoved(glm::min(oldMin, rec.min), glm::max(oldMax, rec.max));
}

void ColliderIndex::SyncAll()
{
    // Backwards, so that a demotion (which moves the last entry here) never skips one.
    for (size_t i = _movers.size(); i-- > 0;) {
        const uint32_t slot = _movers[i].slot;
        Record& rec = _colliders[slot];
        if (IsStale(slot)) {
            MovedByScript(slot);
            CheckParent(slot);
        } else if (rec.body < 0 && ++rec.stillSteps > DEMOTE_STEPS) {
            // With a limit of 50, the 51st still step in a row gets here. Colliders with a body
            // are not counted and stay on the list.
            Demote(slot);
        }
    }
    _watcher.TakeMoved([this](Transform& t) {
        for (const auto& component : t.GetGameObject().Components()) {
            auto* collider = dynamic_cast<Collider*>(component.get());
            if (!collider || collider->_slot < 0)
                continue;
            const auto slot = static_cast<uint32_t>(collider->_slot);
            // The component's slot is trusted only if the record points back to this collider and
            // transform. Colliders on the moving list were dealt with by the loop above, and an
            // equal version means the move was already taken in.
            if (slot >= _colliders.size() || _colliders[slot].collider != collider || _transforms[slot] != &t ||
                t.WorldVersion() == _versions[slot] || _colliders[slot].moverIndex >= 0)
                continue;
            MovedByScript(slot);
            Promote(slot);
            CheckParent(slot);
        }
    });
}

void ColliderIndex::CheckParent(uint32_t slot)
{
    Record& rec = _colliders[slot];
    const Transform* parent = _transforms[slot]->Parent();
    if (parent == rec.parent)
        return;
    rec.parent = parent;
    _listener.ParentChanged(slot);
}

void ColliderIndex::RefreshForQuery(uint32_t slot)
{
    Record& rec = _colliders[slot];
    // The old box must be saved before Refresh overwrites it, since FileStale reports it together
    // with the new one.
    _stale.push_back({slot, rec.min, rec.max});
    Refresh(slot, false);
}

void ColliderIndex::FileStale()
{
    for (const StaleCollider& stale : _stale) {
        Record& rec = _colliders[stale.slot];
        _grid.Update(stale.slot, rec.min, rec.max);
        // From now on SyncMovers catches its moves before the next query walks the grid.
        Promote(stale.slot);
        if (!rec.isTrigger)
            _listener.CollidersMoved(glm::min(stale.oldMin, rec.min), glm::max(stale.oldMax, rec.max));
    }
    _stale.clear();
}

uint32_t ColliderIndex::NextStamp()
{
    // After 4294967295 the counter wraps to 0. Old stamps could then match new ones, so they are
    // all wiped and counting restarts at 1.
    if (++_stamp == 0) {
        std::fill(_stamps.begin(), _stamps.end(), 0u);
        _stamp = 1;
    }
    return _stamp;
}

bool ColliderIndex::InLayers(uint32_t slot, uint32_t layerMask) const
{
    // Read from the object each time: layers change without telling anyone. Queries ask last, once the
    // exact test has passed, because it means two more objects to fetch.
    return layerMask == LayerMask::ALL_LAYERS ||
           LayerMask::Contains(layerMask, _colliders[slot].collider->GetGameObject().Layer());
}

bool ColliderIndex::OverlapSphere(const Vector3& center, float radius, uint32_t layerMask, bool hitTriggers,
                                  std::vector<Collider*>& out, bool firstOnly)
{
    SyncMovers();
    const uint32_t stamp = NextStamp();
    _found.clear();
    // Widened by the tolerance so that colliders just outside the radius still get to the exact
    // test.
    const Vector3 reach(radius + Geometry::TOUCH_TOLERANCE);
    _grid.QueryBox(center - reach, center + reach, [&](const SpatialGrid::Entry& e) {
        const uint32_t slot = e.slot;
        // Returning only skips this candidate; the walk itself goes on. The stamp is set before
        // the tests, so a collider offered again is not tested twice, even if it was rejected.
        if ((firstOnly && !_found.empty()) || _stamps[slot] == stamp)
            return;
        _stamps[slot] = stamp;
        if (_colliders[slot].isTrigger && !hitTriggers)
            return;
        if (IsStale(slot))
            RefreshForQuery(slot);
        if (Geometry::OverlapsSphere(_colliders[slot].shape, center, radius) && InLayers(slot, layerMask))
            _found.push_back(slot);
    });
    FileStale();
    // Slots are reused, so a low slot may hold a young collider; sorting has to go by creation
    // order instead.
    std::sort(_found.begin(), _found.end(),
              [this](uint32_t a, uint32_t b) { return _colliders[a].order < _colliders[b].order; });
    for (uint32_t slot : _found)
        out.push_back(_colliders[slot].collider);
    // Tells about this query alone: `out` is appended to, so it may hold earlier entries even when
    // the result is false.
    return !_found.empty();
}

} // namespace Engine
