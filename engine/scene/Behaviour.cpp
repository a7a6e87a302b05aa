/*
 * Carries the enabled flag of a component and forwards its routines and delayed calls to the
 * shared RoutineRunner, passing itself as the owner. Enable and disable steps go through
 * Lifecycle, and calls by name are looked up in the registered type information.
 */
#include "engine/scene/Behaviour.h"

#include "engine/scene/GameObject.h"
#include "engine/base/Log.h"
#include "engine/scene/Lifecycle.h"
#include "engine/scene/RoutineRunner.h"

namespace Engine {

void Behaviour::SetEnabled(bool enabled)
{
    if (_enabled == enabled)
        return;
    // Stored before the checks, so a change on an uncreated or inactive component is kept even
    // though no enable or disable step is sent now.
    _enabled = enabled;
    if (!_created || !GetGameObject().ActiveInHierarchy() || Lifecycle::Instance().IsConstructing())
        return;
    if (enabled)
        Lifecycle::Instance().Enable(*this);
    else
        Lifecycle::Instance().Disable(*this);
}

bool Behaviour::IsActiveAndEnabled() const { return _enabled && GetGameObject().ActiveInHierarchy(); }

RoutineHandle Behaviour::StartRoutine(Routine routine) { return RoutineRunner::Instance().Start(*this, std::move(routine)); }

void Behaviour::StopRoutine(RoutineHandle handle) { RoutineRunner::Instance().Stop(*this, handle); }

void Behaviour::StopAllRoutines() { RoutineRunner::Instance().StopRoutines(*this); }

void Behaviour::CallLater(std::string_view method, float delay)
{
    // The interval of 0 goes unused in meaning: the false marks a call that does not repeat.
    RoutineRunner::Instance().ScheduleCall(*this, method, delay, 0.0f, false);
}

void Behaviour::CallRepeating(std::string_view method, float delay, float interval)
{
    RoutineRunner::Instance().ScheduleCall(*this, method, delay, interval, true);
}

// The true selects all calls, so the empty name is not a filter.
void Behaviour::CancelCall() { RoutineRunner::Instance().CancelCalls(*this, {}, true); }

void Behaviour::CancelCall(std::string_view method) { RoutineRunner::Instance().CancelCalls(*this, method, false); }

bool Behaviour::IsCallPending(std::string_view method) const
{
    return RoutineRunner::Instance().IsCallPending(*this, method);
}

bool Behaviour::CallMethod(std::string_view method)
{
    const TypeInfo* type = Type();
    // A component without type information ends in the same error as an unknown method name.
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
