#pragma once

#include "engine/scene/Object.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Engine {

class Transform;

/// Hears which of the transforms it watches moved (their world pose changed, also through a parent or a new
/// parent) since it last asked, so that a system can keep what it derives from many still objects without
/// visiting each of them every frame. A few watchers can exist at once (one per system); each transform
/// remembers with one bit per watcher that it is watched and that it is already on that watcher's list, so a
/// transform set many times between two questions is reported once. Destroyed transforms are skipped.
class TransformWatcher {
public:
    static constexpr int MAX_WATCHERS = 8;

    TransformWatcher();
    ~TransformWatcher();
    TransformWatcher(const TransformWatcher&) = delete;
    TransformWatcher& operator=(const TransformWatcher&) = delete;

    /// From now on, moves of `transform` are reported (watching twice is watching once).
    void Watch(Transform& transform);
    void Unwatch(Transform& transform);
    bool IsWatching(const Transform& transform) const;

    /// Calls moved(transform) once for each watched transform that moved since the last call and is still
    /// alive, with its world pose brought up to date, then forgets them.
    template <class F> void TakeMoved(F&& moved)
    {
        _taking.swap(_moved);
        for (const auto& [transform, id] : _taking) {
            if (!ObjectTable::IsAlive(id))
                continue;
            Taken(*transform);
            moved(*transform);
        }
        _taking.clear();
    }
    size_t PendingCount() const { return _moved.size(); }
    /// Forgets what moved (the transforms stay watched).
    void Clear();

private:
    friend class Transform;
    /// Called by a transform whose world pose changed, with the bits of the watchers that want to hear it.
    static void Moved(Transform& transform, uint8_t watchers);
    void Taken(Transform& transform);

    uint8_t _bit = 0;
    std::vector<std::pair<Transform*, ObjectId>> _moved;
    std::vector<std::pair<Transform*, ObjectId>> _taking;
};

} // namespace Engine
