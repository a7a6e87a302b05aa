#pragma once

// The one place that includes the coroutine header: the web toolchain's libc++ only has the experimental one.
#if __has_include(<coroutine>) && !defined(RUNNER_EXPERIMENTAL_COROUTINE)
#include <coroutine>
namespace Engine::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
} // namespace Engine::coro
#else
#include <experimental/coroutine>
namespace Engine::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace Engine::coro
#endif
