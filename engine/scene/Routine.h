#pragma once

#include "engine/base/Coroutine.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace Engine {

struct RoutineTask;

/// A routine: a coroutine owned by a behaviour and resumed by the routine runner.
/// Write it as a member returning `Routine`, await the waits below, start it with `StartRoutine`.
class [[nodiscard]] Routine {
public:
    struct promise_type {
        RoutineTask* task = nullptr;

        Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
        // Lazy: the routine runner runs the body at once inside StartRoutine, once the owner has been checked.
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, nullptr)) {}
    Routine& operator=(Routine&& other) noexcept
    {
        if (this != &other) {
            if (_handle)
                _handle.destroy();
            _handle = std::exchange(other._handle, nullptr);
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine()
    {
        if (_handle)
            _handle.destroy();
    }

    /// Hands the coroutine frame over to the routine runner.
    Handle Release() { return std::exchange(_handle, nullptr); }
    bool IsValid() const { return static_cast<bool>(_handle); }

    struct Awaiter;
    /// Awaiting a routine from another routine runs it at once and resumes the caller when it ends.
    Awaiter operator co_await() &&;

private:
    explicit Routine(Handle handle) : _handle(handle) {}
    Handle _handle;
};

struct Routine::Awaiter {
    Routine child;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Handle parent);
    void await_resume() const noexcept {}
};

inline Routine::Awaiter Routine::operator co_await() && { return Awaiter{std::move(*this)}; }

/// Identifies one started routine, for StopRoutine.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

enum class WaitKind { None, NextFrame, Seconds, RealSeconds, EndOfFrame, FixedStep, Until, Child };

/// What a suspended routine waits for; filled in by the awaitables.
struct RoutineWait {
    WaitKind kind = WaitKind::None;
    double seconds = 0.0;
    std::function<bool()> condition;
};

namespace detail {
void SetWait(Routine::Handle handle, RoutineWait wait);
}

/// Base of the simple waits: suspend and record what to wait for.
struct WaitAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) { detail::SetWait(handle, std::move(wait)); }
    void await_resume() const noexcept {}
};

/// Resumes in the routine stage of the next frame (never the same frame).
inline WaitAwaiter WaitNextFrame() { return {{WaitKind::NextFrame, 0.0, {}}}; }
/// Resumes in the first later frame whose game time has advanced by `seconds`; follows the time scale.
inline WaitAwaiter WaitSeconds(float seconds) { return {{WaitKind::Seconds, seconds, {}}}; }
/// Like WaitSeconds, in real time: ignores the time scale.
inline WaitAwaiter WaitRealSeconds(float seconds) { return {{WaitKind::RealSeconds, seconds, {}}}; }
/// Resumes after this frame's rendering.
inline WaitAwaiter WaitEndOfFrame() { return {{WaitKind::EndOfFrame, 0.0, {}}}; }
/// Resumes after the simulation of the next physics step.
inline WaitAwaiter WaitFixedStep() { return {{WaitKind::FixedStep, 0.0, {}}}; }
/// Resumes in the routine stage of the first later frame in which `condition` holds.
inline WaitAwaiter WaitUntil(std::function<bool()> condition) { return {{WaitKind::Until, 0.0, std::move(condition)}}; }
inline WaitAwaiter WaitWhile(std::function<bool()> condition)
{
    return {{WaitKind::Until, 0.0, [c = std::move(condition)] { return !c(); }}};
}

} // namespace Engine
