#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/base/TypeInfo.h"
#include "engine/scene/Routine.h"

#include <string>
#include <string_view>
#include <type_traits>

namespace Engine {

class Collider;

/// Bits of the hooks that the lifecycle keeps lists for.
enum Hook : uint32_t {
    HOOK_UPDATE = 1u << 0,
    HOOK_FIXED_UPDATE = 1u << 1,
    HOOK_POST_UPDATE = 1u << 2,
    HOOK_APPLICATION_PAUSE = 1u << 3,
    HOOK_APPLICATION_QUIT = 1u << 4,
    HOOK_TRIGGER_ENTER = 1u << 5,
    HOOK_TRIGGER_EXIT = 1u << 6,
};

/// A component with an enabled flag and the lifecycle steps, owning routines and delayed calls.
/// Override the hooks in a protected section; the engine calls them at the moments documented in
/// docs/engine-lifecycle.md (creation, enable, start, physics, per-frame, after-all-updates, ...).
class Behaviour : public Component {
public:
    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    /// Enabled and on an object that is active in the hierarchy.
    bool IsActiveAndEnabled() const;
    bool HasStarted() const { return _started; }
    bool HasCreated() const { return _created; }

    /// Runs the routine's body at once up to its first wait. Refused, with an error line, on an inactive object.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    /// Calls the method registered under `method` after `delay` seconds of game time.
    void CallLater(std::string_view method, float delay);
    /// Calls it after `delay`, then every `interval` seconds (at most once per frame, catching up when late).
    void CallRepeating(std::string_view method, float delay, float interval);
    /// Cancels every pending call of this component, or those of one method.
    void CancelCall();
    void CancelCall(std::string_view method);
    bool IsCallPending(std::string_view method) const;
    /// Calls a registered method now; false (and an error line) when the type has no such method.
    bool CallMethod(std::string_view method);

    static constexpr int EXECUTION_ORDER = 0;

protected:
    Behaviour() = default;

    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    virtual void OnFixedUpdate(float dt) { (void)dt; }
    virtual void OnUpdate(float dt) { (void)dt; }
    virtual void OnPostUpdate(float dt) { (void)dt; }
    virtual void OnTriggerEnter(Collider& other) { (void)other; }
    virtual void OnTriggerExit(Collider& other) { (void)other; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) { (void)paused; }
    virtual void OnApplicationQuit() {}

private:
    friend class Lifecycle;
    friend class RoutineRunner;
    friend class GameObject;
    friend class PhysicsWorld;
    friend struct HookProbe;

    bool _enabled = true;
    bool _created = false;    // creation step has run
    bool _enableSent = false; // between an enable step and the matching disable step
    bool _started = false;
    bool _startQueued = false;
    int _taskCount = 0;       // routines and delayed calls owned, so owners without any skip the scans
};

/// Finds out, at compile time, which hooks a component type overrides.
struct HookProbe {
    template <class T>
    static uint32_t Mask()
    {
        uint32_t mask = 0;
        if constexpr (!std::is_same_v<decltype(&T::OnUpdate), void (Behaviour::*)(float)>)
            mask |= HOOK_UPDATE;
        if constexpr (!std::is_same_v<decltype(&T::OnFixedUpdate), void (Behaviour::*)(float)>)
            mask |= HOOK_FIXED_UPDATE;
        if constexpr (!std::is_same_v<decltype(&T::OnPostUpdate), void (Behaviour::*)(float)>)
            mask |= HOOK_POST_UPDATE;
        if constexpr (!std::is_same_v<decltype(&T::OnApplicationPause), void (Behaviour::*)(bool)>)
            mask |= HOOK_APPLICATION_PAUSE;
        if constexpr (!std::is_same_v<decltype(&T::OnApplicationQuit), void (Behaviour::*)()>)
            mask |= HOOK_APPLICATION_QUIT;
        if constexpr (!std::is_same_v<decltype(&T::OnTriggerEnter), void (Behaviour::*)(Collider&)>)
            mask |= HOOK_TRIGGER_ENTER;
        if constexpr (!std::is_same_v<decltype(&T::OnTriggerExit), void (Behaviour::*)(Collider&)>)
            mask |= HOOK_TRIGGER_EXIT;
        return mask;
    }
};

} // namespace Engine

/// Identity of a component class: put it first in the class body. Override hooks in a protected section.
/// A class sets its place within each stage with `static constexpr int EXECUTION_ORDER = n;` (lower first).
#define QV_COMPONENT(Class, Base)                                                                              \
public:                                                                                                        \
    using Super = Base;                                                                                        \
    [[maybe_unused]] static constexpr const char* TYPE_NAME = #Class;                                          \
    const char* TypeName() const override { return #Class; }                                                   \
    const ::Engine::TypeInfo* Type() const override                                                            \
    {                                                                                                          \
        static const ::Engine::TypeInfo* registeredType = ::Engine::TypeRegistry::Find(#Class);                \
        return registeredType ? registeredType : Base::Type();                                                 \
    }                                                                                                          \
    uint32_t HookMask() const override { return ::Engine::HookProbe::Mask<Class>(); }                          \
    int ExecutionOrder() const override { return Class::EXECUTION_ORDER; }                                     \
    friend struct ::Engine::HookProbe;                                                                         \
                                                                                                               \
private:
