#pragma once

#include "engine/scene/Object.h"
#include "engine/scene/Routine.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Behaviour;
class Component;
class GameObject;

/// One routine or delayed call by name, owned by a behaviour.
struct RoutineTask {
    uint64_t id = 0;
    Behaviour* owner = nullptr;
    ObjectId ownerId;
    Routine::Handle handle;        // empty for a delayed call by name
    RoutineWait wait;
    double due = 0.0;              // game or real time at which a timed wait or a call is due
    double interval = 0.0;         // repeating calls
    uint64_t frame = 0;            // frame in which the wait began
    RoutineTask* parent = nullptr; // a routine awaiting this one
    RoutineTask* child = nullptr;  // the routine this one awaits
    std::string method;            // delayed calls by name
    bool isCall = false;
    bool repeating = false;
    bool done = false;
    bool dead = false;
    bool running = false;
};

/// Runs the lifecycle: creation, enable, start, the per-stage hook lists, routines and delayed calls,
/// and deferred destruction. Each hook list holds only the components whose type overrides that hook,
/// ordered by execution order, then creation order.
class Scheduler {
public:
    static Scheduler& Instance();

    // Lifecycle entry points used by GameObject and the template loader.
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
    void RunRoutines();
    void RunFixedStepRoutines();
    void RunEndOfFrameRoutines();
    void SendApplicationPause(bool paused);
    void SendApplicationQuit();

    // Routines and delayed calls.
    RoutineHandle Start(Behaviour& owner, Routine routine);
    /// Starts a routine awaited by another; returns nullptr when it finished at once.
    RoutineTask* StartChild(RoutineTask& parent, Routine routine);
    void Stop(Behaviour& owner, RoutineHandle handle);
    void StopRoutines(Behaviour& owner);
    void ScheduleCall(Behaviour& owner, std::string_view method, float delay, float interval, bool repeating);
    void CancelCalls(Behaviour& owner, std::string_view method, bool all);
    bool IsCallPending(const Behaviour& owner, std::string_view method) const;
    size_t TaskCount() const;

    /// Forgets every component and task (the objects themselves are destroyed by the caller first).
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
    void DropTasks(Behaviour& owner, bool callsToo);
    void Resume(RoutineTask& task);
    void FinishTask(RoutineTask& task);
    void CompactTasks();
    template <class F>
    void Dispatch(HookList& list, F&& call);
    HookList* ListFor(uint32_t hook);

    HookList _update;
    HookList _fixedUpdate;
    HookList _postUpdate;
    HookList _pause;
    HookList _quit;
    std::vector<std::pair<Behaviour*, ObjectId>> _startQueue;
    std::vector<std::pair<Object*, ObjectId>> _destroyQueue;
    std::vector<std::unique_ptr<RoutineTask>> _tasks;
    size_t _deadTasks = 0;
    uint64_t _nextTaskId = 1;
    int _constructing = 0;
    int _dispatchDepth = 0;
};

} // namespace Engine
