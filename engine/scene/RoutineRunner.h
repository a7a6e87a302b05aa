#pragma once

#include "engine/scene/Routine.h"
#include "engine/scene/RoutineTask.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace Engine {

class Behaviour;

/// Runs the routines behaviours start and their delayed calls by method name: each pass resumes the tasks
/// whose wait is over, in the order they were started.
class RoutineRunner {
public:
    static RoutineRunner& Instance();

    RoutineHandle Start(Behaviour& owner, Routine routine);
    /// Starts a routine awaited by another; returns nullptr when it finished at once.
    RoutineTask* StartChild(RoutineTask& parent, Routine routine);
    void Stop(Behaviour& owner, RoutineHandle handle);
    /// Stops the owner's routines; its delayed calls stay.
    void StopRoutines(Behaviour& owner);
    /// Drops the owner's routines and delayed calls alike: it is being destroyed.
    void DropAll(Behaviour& owner);
    void ScheduleCall(Behaviour& owner, std::string_view method, float delay, float interval, bool repeating);
    void CancelCalls(Behaviour& owner, std::string_view method, bool all);
    bool IsCallPending(const Behaviour& owner, std::string_view method) const;
    size_t TaskCount() const;

    /// Records what a suspended routine waits for, counted from now.
    void SetWait(RoutineTask& task, RoutineWait wait);

    // Frame stages, called by the application's loop.
    void RunRoutines();
    void RunFixedStepRoutines();
    void RunEndOfFrameRoutines();
    /// Frees the frames of tasks that ended or died with their owners.
    void CompactTasks();

    /// Forgets every task.
    void Reset();

private:
    void DropTasks(Behaviour& owner, bool callsToo);
    void Resume(RoutineTask& task);
    void FinishTask(RoutineTask& task);
    RoutineTask& AddTask(Behaviour* owner, ObjectId ownerId);

    std::vector<std::unique_ptr<RoutineTask>> _tasks;
    size_t _deadTasks = 0;
    uint64_t _nextTaskId = 1;
    // Set while a pass of end-of-frame or physics-step routines runs: a wait begun there means the next one.
    bool _inEndOfFramePass = false;
    bool _inFixedStepPass = false;
    uint64_t _fixedStepsDone = 0;
};

} // namespace Engine
