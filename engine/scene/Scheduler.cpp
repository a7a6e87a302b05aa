/*
 * Drives behaviours from creation to destruction and resumes their coroutines and named calls at
 * the right stage of a frame. RunCreation leads to Enable, which queues a start; FlushStarts later
 * runs it and enters the behaviour in the hook lists that the update passes walk. Coroutines live
 * as tasks in _tasks: SetWait stamps a task with what it waits for, and the routine passes resume
 * those that are due. Handlers may destroy or stop things while a pass runs, so pointers are
 * paired with ids, dead entries are first only marked, and compaction removes them later.
 */
#include "engine/scene/Scheduler.h"

#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "engine/base/Time.h"

#include <algorithm>

namespace Engine {

namespace {
// Set while a pass of end-of-frame or physics-step routines runs: a wait begun there means the next one.
bool g_inEndOfFramePass = false;
bool g_inFixedStepPass = false;
// Counts finished physics steps. For a FixedStep wait, task->frame holds a number from this
// counter instead of a frame number.
uint64_t g_fixedStepsDone = 0;

// Lower execution order goes first and the lower creation index breaks ties: order -5 comes before
// order 0 whatever their creation indices.
bool Before(int orderA, uint64_t creationA, int orderB, uint64_t creationB)
{
    return orderA != orderB ? orderA < orderB : creationA < creationB;
}
} // namespace

// Records on the task what its coroutine waits for. Start and StartChild set promise().task; a
// coroutine without one has nowhere to record it.
void detail::SetWait(Routine::Handle handle, RoutineWait wait)
{
    RoutineTask* task = handle.promise().task;
    if (!task)
        return;
    // RunRoutines skips tasks stamped with the current frame, so a wait begun in frame 10 is
    // looked at from frame 11 on, however short it is.
    task->frame = Time::FrameCount();
    switch (wait.kind) {
    case WaitKind::Seconds:
        // Game time and real time share the due field; RunRoutines picks the clock to compare with
        // by the wait kind.
        task->due = Time::FrameGameTime() + wait.seconds;
        break;
    case WaitKind::RealSeconds:
        task->due = Time::RealtimeSinceStartup() + wait.seconds;
        break;
    case WaitKind::EndOfFrame:
        // The pass accepts stamps up to the current frame. A wait begun during the pass of frame
        // 10 is stamped 11 and so belongs to the next pass.
        if (g_inEndOfFramePass)
            task->frame += 1;
        break;
    case WaitKind::FixedStep:
        // With 5 steps finished, a wait begun outside the pass gets 5 and ends in the next step.
        // One begun during the pass gets 6, and 6 <= 5 fails until the step after.
        task->frame = g_fixedStepsDone + (g_inFixedStepPass ? 1 : 0);
        break;
    default:
        break;
    }
    task->wait = std::move(wait);
}

// By the coroutine rules, returning false lets the parent continue at once. That happens when the
// child finished without suspending, so awaiting it costs no frame; after true the parent sleeps
// until FinishTask resumes it.
bool Routine::Awaiter::await_suspend(Handle parent)
{
    RoutineTask* parentTask = parent.promise().task;
    if (!parentTask)
        return false;
    RoutineTask* childTask = Scheduler::Instance().StartChild(*parentTask, std::move(child));
    return childTask != nullptr;
}

Scheduler& Scheduler::Instance()
{
    static Scheduler scheduler;
    return scheduler;
}

// ---- hook lists ----

void Scheduler::HookList::Insert(Behaviour& behaviour)
{
    const Entry entry{&behaviour, behaviour.Id(), behaviour.ExecutionOrder(), behaviour.CreationIndex()};
    // Usually the newest component goes last, so search from the back.
    auto it = entries.end();
    // Steps back while the new entry sorts before its neighbour, which keeps the list sorted. With
    // orders 0, 5, 5 present, a newer entry of order 0 passes both 5s and lands behind the first
    // 0.
    while (it != entries.begin()) {
        auto prev = std::prev(it);
        if (!Before(entry.order, entry.creation, prev->order, prev->creation))
            break;
        it = prev;
    }
    entries.insert(it, entry);
}

// Tests ids only, as the behaviour pointer of a dead entry may point at freed memory. It shifts
// entries, so it must not run while a pass is indexing the list.
void Scheduler::HookList::Compact()
{
    std::erase_if(entries, [](const Entry& e) { return !ObjectTable::IsAlive(e.id); });
    deadCount = 0;
}

// Expects a single hook; a combined mask matches no case and gives null.
Scheduler::HookList* Scheduler::ListFor(uint32_t hook)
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

// The size includes dead entries that are not compacted yet, and an unknown hook gives 0.
size_t Scheduler::ListSize(uint32_t hook) const
{
    return const_cast<Scheduler*>(this)->ListFor(hook) ? const_cast<Scheduler*>(this)->ListFor(hook)->entries.size() : 0;
}

template <class F>
void Scheduler::Dispatch(HookList& list, F&& call)
{
    // A nonzero depth keeps DestroyGameObject from compacting lists under the loop. As a counter
    // it also covers nested passes: only the outermost may compact.
    ++_dispatchDepth;
    // Entries are only added by start flushes, never during a dispatch, so the size is fixed here.
    const size_t count = list.entries.size();
    for (size_t i = 0; i < count; ++i) {
        const Entry entry = list.entries[i];
        // The id is tested before the pointer is followed. Disabled behaviours keep their entry
        // and are passed over, so enabling one again needs no new insertion.
        if (!ObjectTable::IsAlive(entry.id) || !entry.behaviour->_enableSent)
            continue;
        call(*entry.behaviour);
    }
    --_dispatchDepth;
    if (list.deadCount > 0 && _dispatchDepth == 0)
        list.Compact();
}

// ---- lifecycle ----

void Scheduler::RunCreation(Behaviour& behaviour)
{
    if (behaviour._created)
        return;
    // Set before OnCreate, so a nested ActivateTree does not create it twice and Enable, which
    // refuses uncreated behaviours, accepts it.
    behaviour._created = true;
    const uint32_t mask = behaviour.HookMask();
    if (mask & HOOK_APPLICATION_PAUSE)
        _pause.Insert(behaviour);
    if (mask & HOOK_APPLICATION_QUIT)
        _quit.Insert(behaviour);
    // OnCreate may destroy its own behaviour, so the id is kept in a local and checked before a
    // member is read again.
    const ObjectId id = behaviour.Id();
    behaviour.OnCreate();
    if (!ObjectTable::IsAlive(id))
        return;
    if (behaviour._enabled && behaviour.GetGameObject().ActiveInHierarchy())
        Enable(behaviour);
    // Every component hears "not paused" once while it initialises, before its start step.
    if ((mask & HOOK_APPLICATION_PAUSE) && ObjectTable::IsAlive(id) && behaviour.GetGameObject().ActiveInHierarchy())
        behaviour.OnApplicationPause(false);
}

// _enableSent pairs the steps: however often callers ask, OnEnable runs once until Disable clears
// the flag.
void Scheduler::Enable(Behaviour& behaviour)
{
    if (behaviour._enableSent || !behaviour._created)
        return;
    behaviour._enableSent = true;
    if (!behaviour._started && !behaviour._startQueued) {
        // A behaviour switched off and on again before the flush keeps its single queue entry.
        // Queuing comes before OnEnable, because that step may destroy the behaviour.
        behaviour._startQueued = true;
        _startQueue.emplace_back(&behaviour, behaviour.Id());
    }
    behaviour.OnEnable();
}

// Does nothing unless an enable step came first, so each OnDisable answers one OnEnable. Routines
// and delayed calls are not dropped here.
void Scheduler::Disable(Behaviour& behaviour)
{
    if (!behaviour._enableSent)
        return;
    behaviour._enableSent = false;
    behaviour.OnDisable();
}

void Scheduler::ActivateTree(GameObject& root)
{
    if (!root.IsAlive() || !root.ActiveInHierarchy())
        return;
    const ObjectId rootId = root.Id();
    // Indexed, with the size read each round, since OnCreate may add components and reallocate the
    // vector.
    for (size_t i = 0; i < root._components.size(); ++i) {
        // A creation step may have deactivated the object. The remaining components stay
        // uncreated, and a later ActivateTree takes them up while skipping the created ones.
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

void Scheduler::FlushStarts()
{
    while (!_startQueue.empty()) {
        std::vector<std::pair<Behaviour*, ObjectId>> batch;
        // Swapping the queue out lets OnStart enable further behaviours while the batch is walked;
        // the outer loop then starts those in the same flush.
        batch.swap(_startQueue);
        // Dead entries must go before the sort, because the comparison reads through the pointers.
        std::erase_if(batch, [](const auto& item) { return !ObjectTable::IsAlive(item.second); });
        std::stable_sort(batch.begin(), batch.end(), [](const auto& a, const auto& b) {
            return Before(a.first->ExecutionOrder(), a.first->CreationIndex(), b.first->ExecutionOrder(),
                          b.first->CreationIndex());
        });
        for (auto& [behaviour, id] : batch) {
            if (!ObjectTable::IsAlive(id))
                continue;
            // Cleared even if the start is skipped below; otherwise Enable would never queue this
            // behaviour again.
            behaviour->_startQueued = false;
            // Disabled again before its start point: it starts when next enabled.
            if (behaviour->_started || !behaviour->_enableSent || behaviour->IsDestroyRequested())
                continue;
            // The flag and the list entries come before OnStart, since that step may destroy the
            // behaviour and nothing of it can be read afterwards.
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

void Scheduler::RunFixedUpdate(float dt)
{
    Dispatch(_fixedUpdate, [dt](Behaviour& b) { b.OnFixedUpdate(dt); });
}

void Scheduler::RunUpdate(float dt)
{
    Dispatch(_update, [dt](Behaviour& b) { b.OnUpdate(dt); });
}

void Scheduler::RunPostUpdate(float dt)
{
    Dispatch(_postUpdate, [dt](Behaviour& b) { b.OnPostUpdate(dt); });
}

void Scheduler::SendApplicationPause(bool paused)
{
    // The depth holds off compaction during the loop. Unlike Dispatch, this pass asks for an
    // active object and not for _enableSent, so disabled behaviours hear the pause too.
    ++_dispatchDepth;
    const size_t count = _pause.entries.size();
    for (size_t i = 0; i < count; ++i) {
        const Entry entry = _pause.entries[i];
        if (ObjectTable::IsAlive(entry.id) && entry.behaviour->GetGameObject().ActiveInHierarchy())
            entry.behaviour->OnApplicationPause(paused);
    }
    --_dispatchDepth;
}

void Scheduler::SendApplicationQuit()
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

void Scheduler::QueueDestroy(Object* object) { _destroyQueue.emplace_back(object, object->Id()); }

void Scheduler::FlushDestroyed()
{
    // Destruction steps may queue more objects; these land in the emptied queue and the loop goes
    // on until none is left. The id check passes over an object queued twice or already gone with
    // its parent.
    while (!_destroyQueue.empty()) {
        std::vector<std::pair<Object*, ObjectId>> batch;
        batch.swap(_destroyQueue);
        for (auto& [object, id] : batch)
            if (ObjectTable::IsAlive(id))
                DestroyNow(object);
    }
    // Free the frames of routines that died with their owners.
    CompactTasks();
}

void Scheduler::DestroyNow(Object* object)
{
    if (!object || !object->IsAlive())
        return;
    if (auto* gameObject = dynamic_cast<GameObject*>(object))
        DestroyGameObject(*gameObject);
    else if (auto* component = dynamic_cast<Component*>(object))
        DestroyComponent(*component);
}

namespace {
// Lists parents ahead of their children, an order that the reverse deletion in DestroyGameObject
// depends on.
void CollectSubtree(GameObject& root, std::vector<GameObject*>& out)
{
    out.push_back(&root);
    for (Transform* child : root.GetTransform().Children())
        CollectSubtree(child->GetGameObject(), out);
}
} // namespace

// Works in phases over the subtree: disable steps, destruction steps, unlinking, release of tasks
// and ids, then deletion. This call frees memory only after the steps have run.
void Scheduler::DestroyGameObject(GameObject& object)
{
    const ObjectId rootId = object.Id();
    std::vector<GameObject*> subtree;
    CollectSubtree(object, subtree);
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

    // Unlinked before deletion, so that neither the parent nor the scene keeps a pointer to a
    // freed transform.
    Transform& transform = object.GetTransform();
    if (Transform* parent = transform.Parent())
        parent->DetachChild(&transform);
    else
        std::erase(object.SceneRootTransforms(), &transform);

    for (GameObject* o : subtree) {
        for (auto& component : o->_components) {
            if (auto* b = dynamic_cast<Behaviour*>(component.get())) {
                DropTasks(*b, true);
                // deadCount must match the lists really entered: the update lists at start, pause
                // and quit at creation. A behaviour destroyed before its start adds nothing to the
                // update lists.
                if (b->_started) {
                    const uint32_t mask = b->HookMask();
                    if (mask & HOOK_UPDATE)
                        ++_update.deadCount;
                    if (mask & HOOK_FIXED_UPDATE)
                        ++_fixedUpdate.deadCount;
                    if (mask & HOOK_POST_UPDATE)
                        ++_postUpdate.deadCount;
                }
                if (b->_created) {
                    const uint32_t mask = b->HookMask();
                    if (mask & HOOK_APPLICATION_PAUSE)
                        ++_pause.deadCount;
                    if (mask & HOOK_APPLICATION_QUIT)
                        ++_quit.deadCount;
                }
            }
            component->ReleaseId();
        }
        o->ReleaseId();
    }
    // Walking the parents-first list backwards deletes children before their parents.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it)
        delete *it;
    // Compaction walks a whole list, so it waits until more than 64 entries or more than a quarter
    // are dead. Of 100 entries, 25 dead ones stay, as 25 * 4 is not above 100, and 26 trigger it.
    // During a pass it is put off.
    if (_dispatchDepth == 0)
        for (HookList* list : {&_update, &_fixedUpdate, &_postUpdate, &_pause, &_quit})
            if (list->deadCount > 64 || list->deadCount * 4 > list->entries.size())
                list->Compact();
}

void Scheduler::DestroyComponent(Component& component)
{
    GameObject& owner = component.GetGameObject();
    if (&component == &owner.GetTransform()) {
        Log::Error("Can't destroy Transform component of '" + owner.Name() +
                   "'. If you want to destroy the game object, please call Destroy on the game object instead.");
        return;
    }
    const ObjectId id = component.Id();
    component._destroyRequested = true;
    if (auto* b = dynamic_cast<Behaviour*>(&component)) {
        Disable(*b);
        if (ObjectTable::IsAlive(id) && b->_created)
            b->OnDestroy();
        // The steps above may already have destroyed the component, and b would then point at
        // freed memory.
        if (!ObjectTable::IsAlive(id))
            return;
        DropTasks(*b, true);
        const uint32_t mask = b->HookMask();
        for (uint32_t hook : {HOOK_UPDATE, HOOK_FIXED_UPDATE, HOOK_POST_UPDATE})
            if (b->_started && (mask & hook))
                ++ListFor(hook)->deadCount;
        for (uint32_t hook : {HOOK_APPLICATION_PAUSE, HOOK_APPLICATION_QUIT})
            if (b->_created && (mask & hook))
                ++ListFor(hook)->deadCount;
    }
    component.ReleaseId();
    // Erasing the owning pointer deletes the component, so it must not be touched after this. Its
    // hook list entries remain, counted as dead, until a compaction.
    std::erase_if(owner._components, [&](const std::unique_ptr<Component>& c) { return c.get() == &component; });
}

// ---- routines and delayed calls ----

RoutineHandle Scheduler::Start(Behaviour& owner, Routine routine)
{
    if (!routine.IsValid())
        return {};
    if (!owner.IsAlive() || !owner.GetGameObject().ActiveInHierarchy()) {
        Log::Error("Routine couldn't be started because the game object '" + owner.Name() + "' is inactive!");
        return {};
    }
    auto task = std::make_unique<RoutineTask>();
    RoutineTask& ref = *task;
    ref.id = _nextTaskId++;
    ref.owner = &owner;
    ref.ownerId = owner.Id();
    // The task now owns the coroutine frame, which is destroyed in CompactTasks or Reset.
    ref.handle = routine.Release();
    ref.handle.promise().task = &ref;
    ref.frame = Time::FrameCount();
    _tasks.push_back(std::move(task));
    ++owner._taskCount;
    // Runs the body at once up to its first wait, so the returned id may belong to a routine that
    // has already finished. The reference survives growth of _tasks, as the vector holds pointers.
    Resume(ref);
    return {ref.id};
}

RoutineTask* Scheduler::StartChild(RoutineTask& parent, Routine routine)
{
    if (!routine.IsValid())
        return nullptr;
    auto task = std::make_unique<RoutineTask>();
    RoutineTask& ref = *task;
    ref.id = _nextTaskId++;
    ref.owner = parent.owner;
    ref.ownerId = parent.ownerId;
    ref.handle = routine.Release();
    ref.handle.promise().task = &ref;
    ref.frame = Time::FrameCount();
    _tasks.push_back(std::move(task));
    if (ObjectTable::IsAlive(parent.ownerId))
        ++parent.owner->_taskCount;
    // The child runs before it is linked to its parent. If it finishes here, FinishTask finds no
    // parent to resume, and the null result lets the still running parent carry on by itself.
    Resume(ref);
    if (ref.done || ref.dead)
        return nullptr;
    ref.parent = &parent;
    parent.child = &ref;
    // No pass treats a Child wait as ready; only FinishTask resumes such a parent.
    parent.wait = RoutineWait{WaitKind::Child, 0.0, {}};
    return &ref;
}

void Scheduler::Resume(RoutineTask& task)
{
    if (task.dead || task.done)
        return;
    // While set, the passes do not resume the coroutine again and CompactTasks does not destroy
    // its frame, even if the body stops its own routine.
    task.running = true;
    task.wait = RoutineWait{};
    task.handle.resume();
    task.running = false;
    if (task.handle.done())
        FinishTask(task);
}

void Scheduler::FinishTask(RoutineTask& task)
{
    if (task.done)
        return;
    task.done = true;
    // A task stopped while its body ran is already counted as dead, and counting it again would
    // put _deadTasks and _taskCount out of step.
    if (!task.dead) {
        task.dead = true;
        ++_deadTasks;
        if (ObjectTable::IsAlive(task.ownerId))
            --task.owner->_taskCount;
    }
    // The awaiting routine goes on in the same moment, as if the child's body were inlined.
    if (RoutineTask* parent = task.parent) {
        // Both links are cut before the parent resumes, because it may await its next child
        // straight away.
        task.parent = nullptr;
        parent->child = nullptr;
        if (!parent->dead && !parent->running)
            Resume(*parent);
    }
}

namespace {
// Also marks the chain of awaited children, which would otherwise run on without their parent.
// Adjusting the owner's count is left to the caller.
void Kill(RoutineTask& task, size_t& deadCount)
{
    if (task.dead)
        return;
    task.dead = true;
    ++deadCount;
    if (task.child)
        Kill(*task.child, deadCount);
}
} // namespace

void Scheduler::Stop(Behaviour& owner, RoutineHandle handle)
{
    for (auto& task : _tasks)
        if (task->id == handle.id && task->owner == &owner && !task->isCall && !task->dead) {
            // Awaited children share the owner, so its count falls by all that Kill marked: if
            // _deadTasks goes from 3 to 5, a routine and its child ended and _taskCount drops by
            // 2.
            size_t before = _deadTasks;
            Kill(*task, _deadTasks);
            owner._taskCount -= static_cast<int>(_deadTasks - before);
        }
}

void Scheduler::StopRoutines(Behaviour& owner) { DropTasks(owner, false); }

// Only marks tasks, since the caller may be running inside one of them; CompactTasks frees them
// later. Awaited children are in _tasks under the same owner id, so the scan reaches them without
// following links.
void Scheduler::DropTasks(Behaviour& owner, bool callsToo)
{
    if (owner._taskCount <= 0)
        return;
    const ObjectId id = owner.Id();
    for (auto& task : _tasks) {
        if (task->dead || task->ownerId != id || (task->isCall && !callsToo))
            continue;
        task->dead = true;
        ++_deadTasks;
        --owner._taskCount;
    }
}

void Scheduler::ScheduleCall(Behaviour& owner, std::string_view method, float delay, float interval, bool repeating)
{
    auto task = std::make_unique<RoutineTask>();
    task->id = _nextTaskId++;
    task->owner = &owner;
    task->ownerId = owner.Id();
    task->isCall = true;
    task->method = std::string(method);
    task->repeating = repeating;
    // A negative delay acts as zero, and even zero waits for a later frame.
    task->due = Time::FrameGameTime() + std::max(delay, 0.0f);
    task->interval = interval;
    task->frame = Time::FrameCount();
    _tasks.push_back(std::move(task));
    ++owner._taskCount;
}

// With all set, method is ignored. Routines are left alone.
void Scheduler::CancelCalls(Behaviour& owner, std::string_view method, bool all)
{
    if (owner._taskCount <= 0)
        return;
    for (auto& task : _tasks)
        if (!task->dead && task->isCall && task->ownerId == owner.Id() && (all || task->method == method)) {
            task->dead = true;
            ++_deadTasks;
            --owner._taskCount;
        }
}

// A one-shot call is marked dead before its method runs, so asked from inside that method this
// gives false unless the call was scheduled again.
bool Scheduler::IsCallPending(const Behaviour& owner, std::string_view method) const
{
    for (const auto& task : _tasks)
        if (!task->dead && task->isCall && task->ownerId == owner.Id() && task->method == method)
            return true;
    return false;
}

size_t Scheduler::TaskCount() const { return _tasks.size() - _deadTasks; }

void Scheduler::RunRoutines()
{
    // Tasks added during the pass lie beyond count and wait for a later pass.
    const size_t count = _tasks.size();
    const uint64_t frame = Time::FrameCount();
    const double now = Time::FrameGameTime();
    const double real = Time::RealtimeSinceStartup();
    // With the game clock stopped, scaled waits and delayed calls never come due, not even zero-length ones.
    const bool clockStopped = Time::TimeScale() <= 0.0f;
    for (size_t i = 0; i < count; ++i) {
        RoutineTask& task = *_tasks[i];
        if (task.dead || task.running || task.frame >= frame)
            continue;
        if (task.isCall) {
            if (clockStopped || now < task.due)
                continue;
            if (task.repeating) {
                // Advances from the due time and not from now, so lateness does not add up. With
                // due 1.0, interval 0.5 and now 2.2, due becomes 1.5, and missed calls are made up
                // one per frame.
                task.due += task.interval > 0.0 ? task.interval : 0.0;
                task.frame = frame;
            } else {
                // Retired before the call, because the method may destroy the owner and its
                // _taskCount with it.
                task.dead = true;
                ++_deadTasks;
                --task.owner->_taskCount;
            }
            task.owner->CallMethod(task.method);
            continue;
        }
        bool ready = false;
        switch (task.wait.kind) {
        case WaitKind::NextFrame: ready = true; break;
        case WaitKind::Seconds: ready = !clockStopped && now >= task.due; break;
        case WaitKind::RealSeconds: ready = real >= task.due; break;
        case WaitKind::Until: ready = task.wait.condition && task.wait.condition(); break;
        // EndOfFrame and FixedStep waits have their own passes.
        default: break;
        }
        // An Until condition runs caller code, which may have stopped this very task.
        if (ready && !task.dead)
            Resume(task);
    }
    CompactTasks();
}

void Scheduler::RunFixedStepRoutines()
{
    g_inFixedStepPass = true;
    const size_t count = _tasks.size();
    for (size_t i = 0; i < count; ++i) {
        RoutineTask& task = *_tasks[i];
        if (!task.dead && !task.running && !task.isCall && task.wait.kind == WaitKind::FixedStep &&
            task.frame <= g_fixedStepsDone)
            Resume(task);
    }
    g_inFixedStepPass = false;
    ++g_fixedStepsDone;
}

// Unlike RunRoutines this accepts waits begun in the current frame, so a routine that asks for the
// end of frame 10 during its update resumes in frame 10.
void Scheduler::RunEndOfFrameRoutines()
{
    g_inEndOfFramePass = true;
    const size_t count = _tasks.size();
    const uint64_t frame = Time::FrameCount();
    for (size_t i = 0; i < count; ++i) {
        RoutineTask& task = *_tasks[i];
        if (!task.dead && !task.running && !task.isCall && task.wait.kind == WaitKind::EndOfFrame &&
            task.frame <= frame)
            Resume(task);
    }
    g_inEndOfFramePass = false;
}

void Scheduler::CompactTasks()
{
    if (_deadTasks == 0)
        return;
    size_t removed = 0;
    std::erase_if(_tasks, [&](std::unique_ptr<RoutineTask>& task) {
        // A dead task whose body is still on the call stack is kept for a later compaction.
        if (!task->dead || task->running)
            return false;
        // A parent still suspended on this task must not point at freed memory.
        if (task->parent)
            task->parent->child = nullptr;
        if (task->child)
            task->child->parent = nullptr;
        if (task->handle)
            task->handle.destroy();
        ++removed;
        return true;
    });
    // Subtracts only what was freed, so dead tasks that were kept stay counted.
    _deadTasks -= removed;
}

// _nextTaskId goes on counting, so a handle from before the reset cannot match a task started
// later.
void Scheduler::Reset()
{
    for (auto& task : _tasks)
        if (task->handle && !task->running)
            task->handle.destroy();
    _tasks.clear();
    _deadTasks = 0;
    for (HookList* list : {&_update, &_fixedUpdate, &_postUpdate, &_pause, &_quit}) {
        list->entries.clear();
        list->deadCount = 0;
    }
    _startQueue.clear();
    _destroyQueue.clear();
    g_fixedStepsDone = 0;
}

} // namespace Engine
