/*
 * Drives behaviours through creation, enabling, start, per-frame hooks, disabling and destruction.
 * Creation enters a behaviour in the pause and quit lists; enabling queues its start, and
 * FlushStarts enters it in the per-frame lists just before OnStart. Lists and queues hold raw
 * pointers paired with object ids, and the id must be found alive before the pointer is followed,
 * because hooks may destroy objects. Destroyed behaviours are only counted at first; their entries
 * are compacted later, and not while _dispatchDepth shows that a list is being walked.
 */
#include "engine/scene/Lifecycle.h"

#include "engine/base/Assert.h"
#include "engine/base/Log.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/RoutineRunner.h"
#include "engine/scene/Scene.h"

#include <algorithm>

namespace Engine {

namespace {
bool Before(int orderA, uint64_t creationA, int orderB, uint64_t creationB)
{
    // Order -5 with creation index 9 goes before order 0 with index 3; at equal orders the lower
    // index goes first.
    return orderA != orderB ? orderA < orderB : creationA < creationB;
}

void CollectSubtree(GameObject& root, std::vector<GameObject*>& out)
{
    // Parents are appended before their descendants, which lets DestroyGameObject delete children
    // first by walking the result backwards.
    out.push_back(&root);
    for (Transform* child : root.GetTransform().Children())
        CollectSubtree(child->GetGameObject(), out);
}
} // namespace

Lifecycle& Lifecycle::Instance()
{
    static Lifecycle lifecycle;
    return lifecycle;
}

// ---- hook lists ----

void Lifecycle::HookList::Insert(Behaviour& behaviour)
{
    // The order is copied here, so a later change in what ExecutionOrder() returns does not move
    // the entry, and sorting never has to follow a pointer to a dead behaviour.
    const Entry entry{&behaviour, behaviour.Id(), behaviour.ExecutionOrder(), behaviour.CreationIndex()};
    // Usually the newest component goes last, so search from the back.
    auto it = entries.end();
    while (it != entries.begin()) {
        auto prev = std::prev(it);
        // With orders 0, 0, 10 in the list, a newer behaviour of order 0 steps over the 10, stops
        // at the second 0 and lands at index 2.
        if (!Before(entry.order, entry.creation, prev->order, prev->creation))
            break;
        it = prev;
    }
    entries.insert(it, entry);
}

void Lifecycle::HookList::Compact()
{
    // Erasing keeps the survivors in their relative order, so the list needs no new sort.
    std::erase_if(entries, [](const Entry& e) { return !ObjectTable::IsAlive(e.id); });
    deadCount = 0;
}

Lifecycle::HookList* Lifecycle::ListFor(uint32_t hook)
{
    return const_cast<HookList*>(std::as_const(*this).ListFor(hook));
}

const Lifecycle::HookList* Lifecycle::ListFor(uint32_t hook) const
{
    switch (hook) {
    case HOOK_UPDATE: return &_update;
    case HOOK_FIXED_UPDATE: return &_fixedUpdate;
    case HOOK_POST_UPDATE: return &_postUpdate;
    case HOOK_APPLICATION_PAUSE: return &_pause;
    case HOOK_APPLICATION_QUIT: return &_quit;
    default: return nullptr;
    }
}

size_t Lifecycle::ListSize(uint32_t hook) const
{
    const HookList* list = ListFor(hook);
    return list ? list->entries.size() : 0;
}

template <class F>
void Lifecycle::Dispatch(HookList& list, F&& call)
{
    ++_dispatchDepth;
    // Entries are only added by start flushes, never during a dispatch, so the size is fixed here.
    const size_t count = list.entries.size();
    for (size_t i = 0; i < count; ++i) {
        // Compaction waits for the outermost dispatch, so the list never shrinks under this loop.
        QV_ASSERT_MSG(i < list.entries.size(), "a hook list shrank during its own dispatch");
        const Entry entry = list.entries[i];
        // An earlier hook in this same pass may have destroyed or disabled the behaviour, so both
        // are tested right before the call, liveness first.
        if (!ObjectTable::IsAlive(entry.id) || !entry.behaviour->_enableSent)
            continue;
        QV_ASSERT_MSG(ObjectTable::Resolve(entry.id) == entry.behaviour, "a hook list entry names another object");
        call(*entry.behaviour);
    }
    --_dispatchDepth;
    // The depth is shared by all the lists. A dispatch nested in another still sees depth 1 here
    // and leaves its dead entries for a later pass.
    if (list.deadCount > 0 && _dispatchDepth == 0)
        list.Compact();
}

// ---- creation, enable and start ----

void Lifecycle::RunCreation(Behaviour& behaviour)
{
    if (behaviour._created)
        return;
    // Set before OnCreate so that a hook which reactivates the object cannot run creation twice.
    // The list entries are also made before the hook: MarkDead takes _created to mean they exist,
    // even when OnCreate destroys the object.
    behaviour._created = true;
    const uint32_t mask = behaviour.HookMask();
    if (mask & HOOK_APPLICATION_PAUSE)
        _pause.Insert(behaviour);
    if (mask & HOOK_APPLICATION_QUIT)
        _quit.Insert(behaviour);
    const ObjectId id = behaviour.Id();
    behaviour.OnCreate();
    if (!ObjectTable::IsAlive(id))
        return;
    // On an inactive object the enable step is left to RefreshActiveInHierarchy, which runs it
    // when the object becomes active.
    if (behaviour._enabled && behaviour.GetGameObject().ActiveInHierarchy())
        Enable(behaviour);
    // Every component hears "not paused" once while it initialises, before its start step.
    if ((mask & HOOK_APPLICATION_PAUSE) && ObjectTable::IsAlive(id) && behaviour.GetGameObject().ActiveInHierarchy())
        behaviour.OnApplicationPause(false);
}

void Lifecycle::Enable(Behaviour& behaviour)
{
    if (behaviour._enableSent || !behaviour._created)
        return;
    behaviour._enableSent = true;
    // Enabling, disabling and enabling again before the next flush still leaves one slot in the
    // queue, because _startQueued stays set until FlushStarts takes it.
    if (!behaviour._started && !behaviour._startQueued) {
        behaviour._startQueued = true;
        _startQueue.emplace_back(&behaviour, behaviour.Id());
    }
    behaviour.OnEnable();
}

void Lifecycle::Disable(Behaviour& behaviour)
{
    // OnDisable runs only as the counterpart of an earlier OnEnable. The flag is cleared before
    // the hook, so a nested call does nothing.
    if (!behaviour._enableSent)
        return;
    behaviour._enableSent = false;
    behaviour.OnDisable();
}

void Lifecycle::ActivateTree(GameObject& root)
{
    if (!root.IsAlive() || !root.ActiveInHierarchy())
        return;
    const ObjectId rootId = root.Id();
    // Walks by index and rereads the size, since OnCreate may add components and reallocate the
    // vector.
    for (size_t i = 0; i < root._components.size(); ++i) {
        if (!ObjectTable::IsAlive(rootId) || !root.ActiveInHierarchy())
            return;
        auto* behaviour = dynamic_cast<Behaviour*>(root._components[i].get());
        if (behaviour && behaviour->IsAlive() && !behaviour->_created)
            RunCreation(*behaviour);
        if (!ObjectTable::IsAlive(rootId))
            return; // a creation step destroyed the object at once: nothing of it is left to read
    }
    // Ids, not pointers: a creation step may destroy a later sibling at once.
    std::vector<std::pair<GameObject*, ObjectId>> children;
    for (Transform* child : root.GetTransform().Children())
        children.emplace_back(&child->GetGameObject(), child->GetGameObject().Id());
    for (auto& [child, id] : children)
        if (ObjectTable::IsAlive(rootId) && ObjectTable::IsAlive(id))
            ActivateTree(*child);
}

void Lifecycle::FlushStarts()
{
    while (!_startQueue.empty()) {
        std::vector<std::pair<Behaviour*, ObjectId>> batch;
        // Swapping lets OnStart queue more starts without disturbing this walk. They run in the
        // next turn of the loop, still within this flush, so a behaviour of order -10 enabled by a
        // start step comes after the whole current batch.
        batch.swap(_startQueue);
        // Dead items must go before the sort, whose comparison follows the behaviour pointers.
        std::erase_if(batch, [](const auto& item) { return !ObjectTable::IsAlive(item.second); });
        std::stable_sort(batch.begin(), batch.end(), [](const auto& a, const auto& b) {
            return Before(a.first->ExecutionOrder(), a.first->CreationIndex(), b.first->ExecutionOrder(),
                          b.first->CreationIndex());
        });
        for (auto& [behaviour, id] : batch) {
            if (!ObjectTable::IsAlive(id))
                continue;
            // One slot per behaviour: Enable queues it only while the flag is clear.
            QV_ASSERT_MSG(behaviour->_startQueued, "a behaviour holds two slots in the start queue");
            // Cleared before the checks below, so that a behaviour skipped for being disabled can
            // be queued again by its next Enable.
            behaviour->_startQueued = false;
            // Disabled again before its start point: it starts when next enabled.
            if (behaviour->_started || !behaviour->_enableSent || behaviour->IsDestroyRequested())
                continue;
            // The flag and the list entries come before OnStart so that MarkDead's count matches
            // the lists even if the hook destroys the behaviour.
            behaviour->_started = true;
            const uint32_t mask = behaviour->HookMask();
            if (mask & HOOK_UPDATE)
                _update.Insert(*behaviour);
            if (mask & HOOK_FIXED_UPDATE)
                _fixedUpdate.Insert(*behaviour);
            if (mask & HOOK_POST_UPDATE)
                _postUpdate.Insert(*behaviour);
            behaviour->OnStart();
        }
    }
}

// ---- the per-stage hooks ----

void Lifecycle::RunFixedUpdate(float dt)
{
    Dispatch(_fixedUpdate, [dt](Behaviour& b) { b.OnFixedUpdate(dt); });
}

void Lifecycle::RunUpdate(float dt)
{
    Dispatch(_update, [dt](Behaviour& b) { b.OnUpdate(dt); });
}

void Lifecycle::RunPostUpdate(float dt)
{
    Dispatch(_postUpdate, [dt](Behaviour& b) { b.OnPostUpdate(dt); });
}

void Lifecycle::SendApplicationPause(bool paused)
{
    // Raising the depth keeps a destruction inside a handler from compacting the list during this
    // walk.
    ++_dispatchDepth;
    const size_t count = _pause.entries.size();
    for (size_t i = 0; i < count; ++i) {
        const Entry entry = _pause.entries[i];
        // Tests the object's activity rather than _enableSent, so a disabled behaviour on an
        // active object still hears the pause.
        if (ObjectTable::IsAlive(entry.id) && entry.behaviour->GetGameObject().ActiveInHierarchy())
            entry.behaviour->OnApplicationPause(paused);
    }
    --_dispatchDepth;
}

void Lifecycle::SendApplicationQuit()
{
    // Every created component hears it, so destruction steps during shutdown can tell.
    ++_dispatchDepth;
    const size_t count = _quit.entries.size();
    for (size_t i = 0; i < count; ++i) {
        const Entry entry = _quit.entries[i];
        if (ObjectTable::IsAlive(entry.id))
            entry.behaviour->OnApplicationQuit();
    }
    --_dispatchDepth;
}

// ---- destruction ----

void Lifecycle::QueueDestroy(Object* object) { _destroyQueue.emplace_back(object, object->Id()); }

void Lifecycle::FlushDestroyed()
{
    // Repeats until the queue stays empty, so objects queued by destruction steps go in the same
    // flush.
    while (!_destroyQueue.empty()) {
        std::vector<std::pair<Object*, ObjectId>> batch;
        batch.swap(_destroyQueue);
        for (auto& [object, id] : batch) {
            // An object may hold several slots, or have gone along with its parent; the first
            // destruction kills the id and later slots are skipped.
            if (!ObjectTable::IsAlive(id))
                continue;
            QV_ASSERT_MSG(ObjectTable::Resolve(id) == object, "a destroy queue slot names another object");
            DestroyNow(object);
        }
    }
    // Free the frames of routines that died with their owners.
    RoutineRunner::Instance().CompactTasks();
}

void Lifecycle::DestroyNow(Object* object)
{
    if (!object || !object->IsAlive())
        return;
    if (auto* gameObject = dynamic_cast<GameObject*>(object))
        DestroyGameObject(*gameObject);
    else if (auto* component = dynamic_cast<Component*>(object))
        DestroyComponent(*component);
}

// Only counts; the entries stay until Compact finds their ids dead. HookMask() must return the
// same bits as at insertion. A behaviour with update and pause hooks that was created but never
// started adds one to _pause and nothing to _update.
void Lifecycle::MarkDead(Behaviour& behaviour)
{
    const uint32_t mask = behaviour.HookMask();
    // Started components sit in the per-frame lists, created ones in the pause and quit lists.
    auto countDead = [](HookList& list) {
        ++list.deadCount;
        // More dead than entries: a component was counted twice, or never inserted where its flags say.
        QV_ASSERT_MSG(list.deadCount <= list.entries.size(), "a hook list counts more dead entries than it holds");
    };
    for (uint32_t hook : {HOOK_UPDATE, HOOK_FIXED_UPDATE, HOOK_POST_UPDATE})
        if (behaviour._started && (mask & hook))
            countDead(*ListFor(hook));
    for (uint32_t hook : {HOOK_APPLICATION_PAUSE, HOOK_APPLICATION_QUIT})
        if (behaviour._created && (mask & hook))
            countDead(*ListFor(hook));
}

void Lifecycle::DestroyGameObject(GameObject& object)
{
    const ObjectId rootId = object.Id();
    std::vector<GameObject*> subtree;
    CollectSubtree(object, subtree);
    // The whole subtree is flagged before any hook runs, so starts and activity changes triggered
    // by the hooks pass over these objects.
    for (GameObject* o : subtree)
        o->_destroyRequested = true;

    // Disable steps first, then destruction steps (only for components whose creation step ran).
    for (GameObject* o : subtree)
        for (size_t i = 0; i < o->_components.size(); ++i)
            if (auto* b = dynamic_cast<Behaviour*>(o->_components[i].get()); b && b->IsAlive())
                Disable(*b);
    for (GameObject* o : subtree)
        for (size_t i = 0; i < o->_components.size(); ++i)
            if (auto* b = dynamic_cast<Behaviour*>(o->_components[i].get()); b && b->IsAlive() && b->_created)
                b->OnDestroy();
    if (!ObjectTable::IsAlive(rootId))
        return; // a destruction step destroyed it already

    // Steps may have added children; take the subtree again.
    subtree.clear();
    CollectSubtree(object, subtree);

    Transform& transform = object.GetTransform();
    if (Transform* parent = transform.Parent()) {
        parent->DetachChild(&transform);
    } else {
        // Scenes are unloaded from their last root: searched from the back, that one is found at once.
        std::vector<Transform*>& roots = object.SceneRootTransforms();
        // A reverse iterator's base() points one past its element. With five roots and the match
        // at index 4, base() is 5, and stepping once further gives 4, the position to erase.
        if (auto it = std::find(roots.rbegin(), roots.rend(), &transform); it != roots.rend())
            roots.erase(std::next(it).base());
    }

    RoutineRunner& routines = RoutineRunner::Instance();
    // Ids are released across the whole subtree before the first delete, so list and queue entries
    // naming any part of it already test as dead.
    for (GameObject* o : subtree) {
        for (auto& component : o->_components) {
            if (auto* b = dynamic_cast<Behaviour*>(component.get())) {
                routines.DropAll(*b);
                MarkDead(*b);
            }
            component->ReleaseId();
        }
        o->ReleaseId();
    }
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it)
        delete *it;
    // Compacts past 64 dead entries or past a quarter of the list: 10 dead of 30 qualifies, 10 of
    // 40 does not. During a dispatch this is skipped, since the walk relies on a fixed size.
    if (_dispatchDepth == 0)
        for (HookList* list : {&_update, &_fixedUpdate, &_postUpdate, &_pause, &_quit})
            if (list->deadCount > 64 || list->deadCount * 4 > list->entries.size())
                list->Compact();
}

void Lifecycle::DestroyComponent(Component& component)
{
    GameObject& owner = component.GetGameObject();
    // The object keeps a raw pointer to its transform and hangs in the tree by it, so the
    // transform leaves only with the object.
    if (&component == &owner.GetTransform()) {
        Log::Error("Can't destroy Transform component of '" + owner.Name() +
                   "'. If you want to destroy the game object, please call Destroy on the game object instead.");
        return;
    }
    const ObjectId id = component.Id();
    component._destroyRequested = true;
    if (auto* b = dynamic_cast<Behaviour*>(&component)) {
        Disable(*b);
        // Either hook may destroy the component at once, so the id taken beforehand is checked
        // after each one, before the component is touched again.
        if (ObjectTable::IsAlive(id) && b->_created)
            b->OnDestroy();
        if (!ObjectTable::IsAlive(id))
            return;
        RoutineRunner::Instance().DropAll(*b);
        MarkDead(*b);
    }
    component.ReleaseId();
    // Erasing the owning pointer deletes the component, so nothing may use it afterwards. Its
    // counted hook entries remain until a later compaction.
    std::erase_if(owner._components, [&](const std::unique_ptr<Component>& c) { return c.get() == &component; });
}

void Lifecycle::Reset()
{
    // Runs no hooks and leaves behaviour flags alone. A behaviour that outlived this would not be
    // listed again, because _created and _started block a second insertion, so the scene should be
    // torn down first.
    for (HookList* list : {&_update, &_fixedUpdate, &_postUpdate, &_pause, &_quit}) {
        list->entries.clear();
        list->deadCount = 0;
    }
    _startQueue.clear();
    _destroyQueue.clear();
}

} // namespace Engine
