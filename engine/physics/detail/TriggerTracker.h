#pragma once

#include "engine/scene/Object.h"

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Engine {

class BodySimulation;
class Collider;
class ColliderIndex;
class GameObject;

/// The trigger pairs that overlap now, and their enters and exits, step by step.
///
/// A pair counts when at least one collider is a trigger and at least one side has a rigid body (kinematic
/// or not); colliders of one body never pair. Enter is reported in the step in which the overlap begins, exit
/// in the step in which it ends (touching still overlaps). Exits of a step come first, then enters, each in
/// the order the pairs began, the trigger side first (between two triggers, the older collider). A side hears
/// it on the components of the collider's object and, when its body sits on another object, on those of the
/// body's object too, disabled components included, each told the other collider; nothing is delivered once
/// either collider has been removed.
/// When a collider leaves physics (disabled, its object deactivated or destroyed) or a pair stops qualifying
/// (trigger flag cleared, body removed), the pair ends without an exit, as it does for a disabled collider;
/// treating every case alike means no handler is ever told about a collider that is gone. If the two still
/// overlap when both take part again, that is a new enter.
class TriggerTracker {
public:
    TriggerTracker(ColliderIndex& colliders, const BodySimulation& bodies);

    void Clear();

    /// Finds the pairs that began and ended since the last update and tells both sides of each.
    void Update();
    /// The collider in `slot` leaves physics: its pairs end here, without an exit.
    void ColliderRemoved(uint32_t slot);

    size_t PairCount() const { return _pairs.size(); }
    /// Of the last update.
    size_t Enters() const { return _lastEnters; }
    size_t Exits() const { return _lastExits; }
    /// Pairs the collider in `slot` is part of.
    uint32_t PairsOf(uint32_t slot) const { return slot < _pairCounts.size() ? _pairCounts[slot] : 0; }

private:
    struct Pair {
        uint64_t sequence = 0; // when it began
        uint32_t first = 0;    // collider slots, trigger side first
        uint32_t second = 0;
        uint64_t seenStep = 0;
    };
    struct Receiver {
        GameObject* object = nullptr;
        ObjectId id;
    };
    struct Event {
        Collider* first = nullptr;
        ObjectId firstId;
        Collider* second = nullptr;
        ObjectId secondId;
        Receiver firstReceivers[2];
        Receiver secondReceivers[2];
    };
    using PairKey = std::pair<uint64_t, uint64_t>; // creation orders, older first
    struct PairKeyHash {
        size_t operator()(const PairKey& key) const
        {
            return std::hash<uint64_t>()(key.first * 0x9E3779B97F4A7C15ULL ^ key.second);
        }
    };

    Event MakeEvent(uint32_t first, uint32_t second) const;
    void MakeReceivers(uint32_t slot, Receiver* out) const;
    static void Deliver(const Receiver* receivers, Collider& other, ObjectId otherId, bool enter);
    void CountPair(uint32_t slot);
    void UncountPair(uint32_t slot);

    ColliderIndex& _colliders;
    const BodySimulation& _bodies;
    // Looked up only; anything that walks it sorts what it finds by sequence first.
    std::unordered_map<PairKey, Pair, PairKeyHash> _pairs;
    std::vector<uint32_t> _pairCounts; // by collider slot
    std::vector<uint32_t> _candidates;
    uint64_t _sequence = 0;
    uint64_t _step = 0;
    std::vector<Event> _exits;
    std::vector<Event> _enters;
    size_t _lastEnters = 0;
    size_t _lastExits = 0;
};

} // namespace Engine
