#include "engine/scene/TransformWatcher.h"

#include "engine/base/Assert.h"
#include "engine/scene/Transform.h"

namespace Engine {

namespace {
TransformWatcher* g_watchers[TransformWatcher::MAX_WATCHERS] = {};
} // namespace

TransformWatcher::TransformWatcher()
{
    for (int i = 0; i < MAX_WATCHERS; ++i) {
        if (!g_watchers[i]) {
            g_watchers[i] = this;
            _bit = static_cast<uint8_t>(1u << i);
            return;
        }
    }
    QV_ASSERT_MSG(false, "too many transform watchers at once");
}

TransformWatcher::~TransformWatcher()
{
    for (auto& watcher : g_watchers)
        if (watcher == this)
            watcher = nullptr;
    // Transforms still carrying this watcher's bits are told apart from a later watcher's by nothing: clear
    // the bits of those this one knows moved; the others only cost the next owner of the bit a spurious report.
    for (const auto& [transform, id] : _moved)
        if (ObjectTable::IsAlive(id))
            transform->_watchQueued = static_cast<uint8_t>(transform->_watchQueued & ~_bit);
}

void TransformWatcher::Watch(Transform& transform)
{
    transform._watchMask = static_cast<uint8_t>(transform._watchMask | _bit);
}

void TransformWatcher::Unwatch(Transform& transform)
{
    transform._watchMask = static_cast<uint8_t>(transform._watchMask & ~_bit);
}

bool TransformWatcher::IsWatching(const Transform& transform) const { return (transform._watchMask & _bit) != 0; }

void TransformWatcher::Clear()
{
    for (const auto& [transform, id] : _moved)
        if (ObjectTable::IsAlive(id))
            transform->_watchQueued = static_cast<uint8_t>(transform->_watchQueued & ~_bit);
    _moved.clear();
}

void TransformWatcher::Moved(Transform& transform, uint8_t watchers)
{
    transform._watchQueued = static_cast<uint8_t>(transform._watchQueued | watchers);
    for (int i = 0; i < MAX_WATCHERS; ++i)
        if ((watchers & (1u << i)) && g_watchers[i])
            g_watchers[i]->_moved.emplace_back(&transform, transform.Id());
}

void TransformWatcher::Taken(Transform& transform)
{
    transform._watchQueued = static_cast<uint8_t>(transform._watchQueued & ~_bit);
    // Bringing the pose up to date makes the next move mark this transform (and so report it) again: a
    // transform left dirty would swallow the moves of its parents.
    transform.LocalToWorldMatrix();
}

} // namespace Engine
