/*
 * Each Update compares the colliders of every body in the simulation's order with their neighbours
 * from the collider index, and keeps the overlapping pairs in a table between steps. A pair found
 * for the first time yields an enter, and one not stamped with the current step has ended and may
 * yield an exit. Both kinds are gathered as self-contained events first and delivered to
 * behaviours only after the table is settled. Per-slot pair counts run alongside the table, so
 * ColliderRemoved can skip its scan for a collider without pairs. It must run while the slot still
 * holds that collider.
 */
#include "engine/physics/detail/TriggerTracker.h"

#include "engine/base/Assert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Geometry.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/BodySimulation.h"
#include "engine/physics/detail/ColliderIndex.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"

#include <algorithm>

namespace Engine {

TriggerTracker::TriggerTracker(ColliderIndex& colliders, const BodySimulation& bodies)
    : _colliders(colliders), _bodies(bodies)
{}

void TriggerTracker::Clear()
{
    _pairs.clear();
    _pairCounts.clear();
    _candidates.clear();
    _sequence = 0;
    _step = 0;
    _exits.clear();
    _enters.clear();
    _lastEnters = _lastExits = 0;
}

void TriggerTracker::CountPair(uint32_t slot)
{
    // Slots are handed out again, so counting a free one would charge the pair to whichever
    // collider takes the slot next.
    QV_ASSERT_MSG(slot < _colliders.SlotCount() && _colliders[slot].collider, "a trigger pair with a free slot");
    if (slot >= _pairCounts.size())
        _pairCounts.resize(_colliders.SlotCount(), 0);
    ++_pairCounts[slot];
}

void TriggerTracker::UncountPair(uint32_t slot)
{
    QV_ASSERT_MSG(slot < _pairCounts.size() && _pairCounts[slot] > 0, "a collider ends more trigger pairs than it had");
    --_pairCounts[slot];
}

// Fills exactly two entries. The second stays null when there is no body or the body sits on the
// collider's own object, so one object never hears the same event twice.
void TriggerTracker::MakeReceivers(uint32_t slot, Receiver* out) const
{
    const ColliderIndex::Record& rec = _colliders[slot];
    GameObject& own = rec.collider->GetGameObject();
    out[0] = {&own, own.Id()};
    out[1] = {};
    if (rec.body >= 0) {
        GameObject& bodyObject = _bodies[static_cast<uint32_t>(rec.body)].body->GetGameObject();
        if (&bodyObject != &own)
            out[1] = {&bodyObject, bodyObject.Id()};
    }
}

// Copies pointers and ids while both slots are occupied. Delivery then needs no slot, and can test
// an id before it touches the pointer beside it.
TriggerTracker::Event TriggerTracker::MakeEvent(uint32_t first, uint32_t second) const
{
    Event e;
    e.first = _colliders[first].collider;
    e.firstId = _colliders[first].id;
    e.second = _colliders[second].collider;
    e.secondId = _colliders[second].id;
    MakeReceivers(first, e.firstReceivers);
    MakeReceivers(second, e.secondReceivers);
    return e;
}

void TriggerTracker::Deliver(const Receiver* receivers, Collider& other, ObjectId otherId, bool enter)
{
    const uint32_t hook = enter ? HOOK_TRIGGER_ENTER : HOOK_TRIGGER_EXIT;
    for (int r = 0; r < 2; ++r) {
        const Receiver& receiver = receivers[r];
        if (!receiver.object)
            continue;
        // By index, re-reading the size: a handler may add components.
        for (size_t i = 0; ObjectTable::IsAlive(receiver.id) && i < receiver.object->Components().size(); ++i) {
            // An earlier handler in this loop may have destroyed the other collider, and the
            // reference to it must not be handed on after that.
            if (!ObjectTable::IsAlive(otherId))
                return;
            Component* component = receiver.object->Components()[i].get();
            // The hook mask is a cheap filter that spares the dynamic_cast for components without
            // this handler.
            if (!component->IsAlive() || !(component->HookMask() & hook))
                continue;
            auto* behaviour = dynamic_cast<Behaviour*>(component);
            if (!behaviour || !behaviour->HasCreated())
                continue;
            PhysicsWorld::CallTriggerHook(*behaviour, other, enter);
        }
    }
}

void TriggerTracker::Update()
{
    // Reset before the early return, so an idle step reports zero instead of the previous step's
    // counts.
    _lastEnters = _lastExits = 0;
    // With no bodies but pairs left in the table the update still has to run, because those pairs
    // must end.
    if (_bodies.Order().empty() && _pairs.empty())
        return;
    const uint64_t step = ++_step;
    _exits.clear();
    _enters.clear();

    for (uint32_t b : _bodies.Order()) {
        for (uint32_t slot : _bodies[b].colliders) {
            const ColliderIndex::Record& rec = _colliders[slot];
            _colliders.Collect(rec.min, rec.max, _candidates, [&](uint32_t c) {
                const ColliderIndex::Record& other = _colliders[c];
                // Colliders without a trigger on either side, or on the same body, are dropped
                // here, before the costlier shape test.
                return c != slot && other.body != rec.body && (rec.isTrigger || other.isTrigger);
            });
            for (uint32_t c : _candidates) {
                const ColliderIndex::Record& other = _colliders[c];
                if (!Geometry::Overlaps(rec.shape, other.shape))
                    continue;
                // Keyed by creation order, not by slot, so the pair has one key whichever side
                // finds it: orders 9 and 4 give {4, 9} both ways.
                const PairKey key =
                    rec.order < other.order ? PairKey{rec.order, other.order} : PairKey{other.order, rec.order};
                auto [it, created] = _pairs.try_emplace(key);
                Pair& pair = it->second;
                // The pair is known from an earlier step, or from this one when both sides have
                // bodies and each finds the other. Either way only the stamp is renewed and no
                // second enter arises.
                if (!created) {
                    pair.seenStep = step;
                    continue;
                }
                // The trigger side first; between two triggers, the older collider.
                const bool recFirst = rec.isTrigger != other.isTrigger ? rec.isTrigger : rec.order < other.order;
                pair.first = recFirst ? slot : c;
                pair.second = recFirst ? c : slot;
                pair.sequence = ++_sequence;
                pair.seenStep = step;
                CountPair(slot);
                CountPair(c);
                _enters.push_back(MakeEvent(pair.first, pair.second));
            }
        }
    }

    std::vector<std::pair<uint64_t, PairKey>> ended;
    for (const auto& [key, pair] : _pairs)
        if (pair.seenStep != step)
            ended.emplace_back(pair.sequence, key);
    // Hash order is arbitrary. Sequences are unique, so this sorts by when the pairs began and the
    // key never decides.
    std::sort(ended.begin(), ended.end());
    for (const auto& [sequence, key] : ended) {
        const auto found = _pairs.find(key);
        QV_ASSERT_MSG(found != _pairs.end(), "an ended trigger pair is missing from the table");
        // Copied, because the erase below destroys the table's entry.
        const Pair pair = found->second;
        _pairs.erase(found);
        // A removed collider takes its pairs with it, so both sides are still here.
        const ColliderIndex::Record& first = _colliders.At(pair.first);
        const ColliderIndex::Record& second = _colliders.At(pair.second);
        const PairKey held =
            first.order < second.order ? PairKey(first.order, second.order) : PairKey(second.order, first.order);
        QV_ASSERT_MSG(held == key, "a trigger pair's slots no longer hold its colliders");
        UncountPair(pair.first);
        UncountPair(pair.second);
        // A pair that no longer qualifies (no trigger or no body left) ends without an exit.
        const bool qualifies =
            (first.isTrigger || second.isTrigger) && (first.body >= 0 || second.body >= 0) && first.body != second.body;
        if (qualifies)
            _exits.push_back(MakeEvent(pair.first, pair.second));
    }

    // Counted before delivery, so events skipped below because a collider died are included.
    _lastEnters = _enters.size();
    _lastExits = _exits.size();
    std::vector<Event> exits;
    std::vector<Event> enters;
    // Handlers run while these lists are walked. Moving them into locals keeps the walk
    // independent of the members, which Clear empties.
    exits.swap(_exits);
    enters.swap(_enters);
    for (const auto* events : {&exits, &enters}) {
        const bool enter = events == &enters;
        for (const Event& e : *events) {
            if (!ObjectTable::IsAlive(e.firstId) || !ObjectTable::IsAlive(e.secondId))
                continue;
            Deliver(e.firstReceivers, *e.second, e.secondId, enter);
            // Checked again because the first side's handlers may have destroyed either collider.
            if (!ObjectTable::IsAlive(e.firstId) || !ObjectTable::IsAlive(e.secondId))
                continue;
            Deliver(e.secondReceivers, *e.first, e.firstId, enter);
        }
    }
}

void TriggerTracker::ColliderRemoved(uint32_t slot)
{
    if (PairsOf(slot) == 0)
        return;
    for (auto it = _pairs.begin(); it != _pairs.end();) {
        if (it->second.first == slot || it->second.second == slot) {
            // Both sides are uncounted, since the surviving partner loses the pair too.
            UncountPair(it->second.first);
            UncountPair(it->second.second);
            it = _pairs.erase(it);
        } else {
            ++it;
        }
    }
    QV_ASSERT_MSG(_pairCounts[slot] == 0, "a removed collider is still counted in trigger pairs");
}

} // namespace Engine
