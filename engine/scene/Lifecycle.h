#pragma once

#include "engine/scene/Object.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Engine {

class Behaviour;
class Component;
class GameObject;

/// Runs the components' lifecycle: creation, enable, start, the per-stage hook lists and deferred destruction.
/// Each hook list holds only the components whose type overrides that hook, ordered by execution order, then
/// creation order.
class Lifecycle {
public:
    static Lifecycle& Instance();

    // Entry points used by GameObject and the template loader.
    void RunCreation(Behaviour& behaviour);
    void Enable(Behaviour& behaviour);
    void Disable(Behaviour& behaviour);
    /// Runs creation and enable steps for every active component under `root`, depth first.
    void ActivateTree(GameObject& root);
    /// While constructing, added components wait for ActivateTree instead of being created at once.
    void BeginConstruction() { ++_constructing; }
    void EndConstruction() { --_constructing; }
    bool IsConstructing() const { return _constructing > 0; }

    void QueueDestroy(Object* object);
    void DestroyNow(Object* object);

    // Frame stages, called by the application's loop.
    void FlushStarts();
    void FlushDestroyed();
    void RunFixedUpdate(float dt);
    void RunUpdate(float dt);
    void RunPostUpdate(float dt);
    void SendApplicationPause(bool paused);
    void SendApplicationQuit();

    /// Forgets every component (the objects themselves are destroyed by the caller first).
    void Reset();
    size_t ListSize(uint32_t hook) const;

private:
    struct Entry {
        Behaviour* behaviour;
        ObjectId id;
        int order;
        uint64_t creation;
    };
    struct HookList {
        std::vector<Entry> entries;
        size_t deadCount = 0;
        void Insert(Behaviour& behaviour);
        void Compact();
    };

    void DestroyGameObject(GameObject& object);
    void DestroyComponent(Component& component);
    /// The lists that hold `behaviour` leave a dead entry behind it.
    void MarkDead(Behaviour& behaviour);
    template <class F>
    void Dispatch(HookList& list, F&& call);
    HookList* ListFor(uint32_t hook);
    const HookList* ListFor(uint32_t hook) const;

    HookList _update;
    HookList _fixedUpdate;
    HookList _postUpdate;
    HookList _pause;
    HookList _quit;
    std::vector<std::pair<Behaviour*, ObjectId>> _startQueue;
    std::vector<std::pair<Object*, ObjectId>> _destroyQueue;
    int _constructing = 0;
    int _dispatchDepth = 0;
};

} // namespace Engine
