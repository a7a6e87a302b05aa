#include "engine/scene/Behaviour.h"

#include "engine/scene/GameObject.h"
#include "engine/base/Log.h"
#include "engine/scene/Scheduler.h"

namespace Engine {

void Behaviour::SetEnabled(bool enabled)
{
    if (_enabled == enabled)
        return;
    _enabled = enabled;
    if (!_created || !GetGameObject().ActiveInHierarchy() || Scheduler::Instance().IsConstructing())
        return;
    if (enabled)
        Scheduler::Instance().Enable(*this);
    else
        Scheduler::Instance().Disable(*this);
}

bool Behaviour::IsActiveAndEnabled() const { return _enabled && GetGameObject().ActiveInHierarchy(); }

RoutineHandle Behaviour::StartRoutine(Routine routine) { return Scheduler::Instance().Start(*this, std::move(routine)); }

void Behaviour::StopRoutine(RoutineHandle handle) { Scheduler::Instance().Stop(*this, handle); }

void Behaviour::StopAllRoutines() { Scheduler::Instance().StopRoutines(*this); }

void Behaviour::CallLater(std::string_view method, float delay)
{
    Scheduler::Instance().ScheduleCall(*this, method, delay, 0.0f, false);
}

void Behaviour::CallRepeating(std::string_view method, float delay, float interval)
{
    Scheduler::Instance().ScheduleCall(*this, method, delay, interval, true);
}

void Behaviour::CancelCall() { Scheduler::Instance().CancelCalls(*this, {}, true); }

void Behaviour::CancelCall(std::string_view method) { Scheduler::Instance().CancelCalls(*this, method, false); }

bool Behaviour::IsCallPending(std::string_view method) const
{
    return Scheduler::Instance().IsCallPending(*this, method);
}

bool Behaviour::CallMethod(std::string_view method)
{
    const TypeInfo* type = Type();
    const MethodInfo* info = type ? type->FindMethod(method) : nullptr;
    if (!info) {
        Log::Error("Trying to call method " + std::string(TypeName()) + "." + std::string(method) +
                   " by name, but the type has no such method.");
        return false;
    }
    info->call(*this);
    return true;
}

} // namespace Engine
