/*
 * Keeps routines and delayed calls in one task list, and each frame stage runs the pass that
 * resumes or calls the tasks now due. Starting a routine runs its body straight to its first wait;
 * the awaitable records that wait in the task through the coroutine's promise, and a later pass
 * checks it. Stopping only marks a task dead, so routines may stop themselves or others while a
 * pass walks the list. Dead tasks are freed later by CompactTasks, which RunRoutines calls after
 * its loop.
 */
#include "engine/scene/RoutineRunner.h"

#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"

#include <algorithm>

namespace Engine {

void detail::SetWait(Routine::Handle handle, RoutineWait wait)
{
    if (RoutineTask* task = handle.promise().task)
        RoutineRunner::Instance().SetWait(*task, std::move(wait));
}

bool Routine::Awaiter::await_suspend(Handle parent)
{
    RoutineTask* parentTask = parent.promise().task;
    // Returning false resumes the parent at once instead of leaving it suspended.
    if (!parentTask)
        return false;
    RoutineTask* childTask = RoutineRunner::Instance().StartChild(*parentTask, std::move(child));
    return childTask != nullptr;
}

RoutineRunner& RoutineRunner::Instance()
{
    static RoutineRunner runner;
    return runner;
}

void RoutineRunner::SetWait(RoutineTask& task, RoutineWait wait)
{
    // RunRoutines skips tasks stamped with the current frame, so even a zero-second wait lasts
    // until a later frame.
    task.frame = Time::FrameCount();
    switch (wait.kind) {
    case WaitKind::Seconds:
        task.due = Time::FrameGameTime() + wait.seconds;
        break;
    case WaitKind::RealSeconds:
        task.due = Time::RealtimeSinceStartup() + wait.seconds;
        break;
    case WaitKind::EndOfFrame:
        if (_inEndOfFramePass)
            task.frame += 1;
        break;
    case WaitKind::FixedStep:
        // Here frame counts physics steps. With 7 steps done, a wait begun outside the pass stores
        // 7 and resumes in the next pass; one begun inside stores 8 and resumes in the pass after
        // the current one.
        task.frame = _fixedStepsDone + (_inFixedStepPass ? 1 : 0);
        break;
    default:
        break;
    }
    task.wait = std::move(wait);
}

// ---- starting and stopping ----

RoutineTask& RoutineRunner::AddTask(Behaviour* owner, ObjectId ownerId)
{
    // Tasks are allocated singly so that references and the promise's task pointer stay valid when
    // the vector grows.
    auto task = std::make_unique<RoutineTask>();
    RoutineTask& ref = *task;
    ref.id = _nextTaskId++;
    ref.owner = owner;
    ref.ownerId = ownerId;
    ref.frame = Time::FrameCount();
    _tasks.push_back(std::move(task));
    return ref;
}

RoutineHandle RoutineRunner::Start(Behaviour& owner, Routine routine)
{
    if (!routine.IsValid())
        return {};
    // On this return the unreleased Routine is destroyed together with its frame, and none of its
    // body has run.
    if (!owner.IsAlive() || !owner.GetGameObject().ActiveInHierarchy()) {
        Log::Error("Routine couldn't be started because the game object '" + owner.Name() + "' is inactive!");
        return {};
    }
    RoutineTask& ref = AddTask(&owner, owner.Id());
    ref.handle = routine.Release();
    // Must be set before Resume, since the body's first await looks up its task through the
    // promise.
    ref.handle.promise().task = &ref;
    ++owner._taskCount;
    Resume(ref);
    return {ref.id};
}

RoutineTask* RoutineRunner::StartChild(RoutineTask& parent, Routine routine)
{
    if (!routine.IsValid())
        return nullptr;
    RoutineTask& ref = AddTask(parent.owner, parent.ownerId);
    ref.handle = routine.Release();
    ref.handle.promise().task = &ref;
    // The parent's own body may have destroyed the owner before awaiting, so the pointer is used
    // only while the id is alive.
    if (ObjectTable::IsAlive(parent.ownerId))
        ++parent.owner->_taskCount;
    // The child runs before it is linked to the parent. If it ends here, FinishTask finds no
    // parent to resume, and the nullptr result lets the parent carry on without suspending.
    Resume(ref);
    if (ref.done || ref.dead)
        return nullptr;
    ref.parent = &parent;
    parent.child = &ref;
    parent.wait = RoutineWait{WaitKind::Child, 0.0, {}};
    return &ref;
}

void RoutineRunner::Resume(RoutineTask& task)
{
    if (task.dead || task.done)
        return;
    // While this is set, passes do not re-enter the coroutine and CompactTasks does not destroy
    // its frame.
    task.running = true;
    task.wait = RoutineWait{};
    task.handle.resume();
    task.running = false;
    if (task.handle.done())
        FinishTask(task);
}

void RoutineRunner::FinishTask(RoutineTask& task)
{
    if (task.done)
        return;
    task.done = true;
    // A routine stopped during its own last run is already dead and counted, so the counters must
    // not change again.
    if (!task.dead) {
        task.dead = true;
        ++_deadTasks;
        if (ObjectTable::IsAlive(task.ownerId))
            --task.owner->_taskCount;
    }
    // The awaiting routine goes on in the same moment, as if the child's body were inlined.
    if (RoutineTask* parent = task.parent) {
        task.parent = nullptr;
        parent->child = nullptr;
        if (!parent->dead && !parent->running)
            Resume(*parent);
    }
}

namespace {
// Follows the chain of awaited children, as a stopped routine must not leave the one it waits for
// running.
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

void RoutineRunner::Stop(Behaviour& owner, RoutineHandle handle)
{
    for (auto& task : _tasks)
        if (task->id == handle.id && task->owner == &owner && !task->isCall && !task->dead) {
            size_t before = _deadTasks;
            Kill(*task, _deadTasks);
            // Kill may take several tasks: a routine awaiting a child that awaits another raises
            // _deadTasks from 2 to 5, so the owner loses 3.
            owner._taskCount -= static_cast<int>(_deadTasks - before);
        }
}

void RoutineRunner::StopRoutines(Behaviour& owner) { DropTasks(owner, false); }

void RoutineRunner::DropAll(Behaviour& owner) { DropTasks(owner, true); }

void RoutineRunner::DropTasks(Behaviour& owner, bool callsToo)
{
    if (owner._taskCount <= 0)
        return;
    // The id keeps its value after ReleaseId, so this also matches tasks of an owner that no
    // longer resolves.
    const ObjectId id = owner.Id();
    for (auto& task : _tasks) {
        if (task->dead || task->ownerId != id || (task->isCall && !callsToo))
            continue;
        task->dead = true;
        ++_deadTasks;
        --owner._taskCount;
    }
}

// ---- delayed calls by name ----

void RoutineRunner::ScheduleCall(Behaviour& owner, std::string_view method, float delay, float interval,
                                 bool repeating)
{
    RoutineTask& task = AddTask(&owner, owner.Id());
    task.isCall = true;
    task.method = std::string(method);
    task.repeating = repeating;
    // A negative delay acts as zero, and even zero waits for a later frame.
    task.due = Time::FrameGameTime() + std::max(delay, 0.0f);
    task.interval = interval;
    ++owner._taskCount;
}

void RoutineRunner::CancelCalls(Behaviour& owner, std::string_view method, bool all)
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

bool RoutineRunner::IsCallPending(const Behaviour& owner, std::string_view method) const
{
    for (const auto& task : _tasks)
        if (!task->dead && task->isCall && task->ownerId == owner.Id() && task->method == method)
            return true;
    return false;
}

size_t RoutineRunner::TaskCount() const { return _tasks.size() - _deadTasks; }

// ---- the passes ----

void RoutineRunner::RunRoutines()
{
    // Tasks added during the loop lie beyond this count and wait for a later pass. Indexing is
    // needed because such additions can reallocate the vector.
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
                // Advances from the due time, not from now, so late calls catch up one per frame:
                // due 2.0 with interval 0.5 at time 2.75 becomes 2.5, which is due again next
                // frame. A zero interval calls every frame.
                task.due += task.interval > 0.0 ? task.interval : 0.0;
                task.frame = frame;
            } else {
                // Retired before the call, so the method sees itself as no longer pending and may
                // schedule itself again.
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
        default: break;
        }
        // The condition is caller code that may have stopped this very task, hence the second
        // check.
        if (ready && !task.dead)
            Resume(task);
    }
    CompactTasks();
}

void RoutineRunner::RunFixedStepRoutines()
{
    _inFixedStepPass = true;
    const size_t count = _tasks.size();
    for (size_t i = 0; i < count; ++i) {
        RoutineTask& task = *_tasks[i];
        if (!task.dead && !task.running && !task.isCall && task.wait.kind == WaitKind::FixedStep &&
            task.frame <= _fixedStepsDone)
            Resume(task);
    }
    _inFixedStepPass = false;
    // Raised only after the loop, so waits stored with the old count were due in this pass and
    // those stored with one more are due in the next.
    ++_fixedStepsDone;
}

void RoutineRunner::RunEndOfFrameRoutines()
{
    _inEndOfFramePass = true;
    const size_t count = _tasks.size();
    const uint64_t frame = Time::FrameCount();
    for (size_t i = 0; i < count; ++i) {
        RoutineTask& task = *_tasks[i];
        // A wait begun in frame 12 before this pass stores 12 and resumes now; one begun during
        // the pass stores 13.
        if (!task.dead && !task.running && !task.isCall && task.wait.kind == WaitKind::EndOfFrame &&
            task.frame <= frame)
            Resume(task);
    }
    _inEndOfFramePass = false;
}

void RoutineRunner::CompactTasks()
{
    if (_deadTasks == 0)
        return;
    size_t removed = 0;
    std::erase_if(_tasks, [&](std::unique_ptr<RoutineTask>& task) {
        // Destroying a coroutine that is still executing is undefined, so a running dead task
        // stays, and stays counted, until a later compaction.
        if (!task->dead || task->running)
            return false;
        // A parent still suspended on this task must not point at freed memory.
        if (task->parent)
            task->parent->child = nullptr;
        // FinishTask on a surviving child would otherwise follow its parent link into freed
        // memory.
        if (task->child)
            task->child->parent = nullptr;
        // Delayed calls have no coroutine, so their handle is empty.
        if (task->handle)
            task->handle.destroy();
        ++removed;
        return true;
    });
    _deadTasks -= removed;
}

// _nextTaskId is left alone, so a RoutineHandle kept from before the reset cannot match a new
// task.
void RoutineRunner::Reset()
{
    for (auto& task : _tasks)
        if (task->handle && !task->running)
            task->handle.destroy();
    _tasks.clear();
    _deadTasks = 0;
    _fixedStepsDone = 0;
}

} // namespace Engine
