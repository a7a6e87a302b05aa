#include "engine/app/Application.h"

#include "engine/platform/os/Device.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Haptics.h"
#include "engine/base/Screen.h"
#include "engine/base/Time.h"
#include "engine/input/GestureSystem.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#if defined(__EMSCRIPTEN__)
#include "engine/platform/web/FetchWebTransport.h"
#else
#include "engine/platform/curl/CurlWebTransport.h"
#endif
#include "engine/platform/os/PreferenceStore.h"
#include "engine/platform/os/WebRequest.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Lifecycle.h"
#include "engine/scene/RoutineRunner.h"
#include "engine/tween/TweenRunner.h"
#include "engine/ui/UISystem.h"

namespace Engine {

Application& Application::Instance()
{
    static Application application;
    return application;
}

namespace {
#if defined(__EMSCRIPTEN__)
using PlatformWebTransport = FetchWebTransport; // the browser's fetch
#else
using PlatformWebTransport = CurlWebTransport;
#endif
} // namespace

// The frame's systems, in the one order a stage calls them (each acts only in the stages named here).
Application::Application()
{
    WebRequest::SetTransport(&PlatformWebTransport::Instance());
    FrameLoop::Instance().SetSystems({
        &PlatformWebTransport::Instance(), // Input: finished web requests call back
        &Input::Instance(),            // Input: pointer and key events, pointers over buttons
        &GestureSystem::Instance(),    // Input: pans, from the events Input has just routed
        &UISystem::Instance(),         // Input: button clicks
        FrameLoop::GameSystems(),      // the game's own (Input: house ads, after the clicks that open them)
        &PhysicsWorld::Instance(),     // Simulate, Triggers
        &TweenRunner::Instance(),      // Tweens
        &AnimationSystem::Instance(),  // Animation, Constraints
        &AudioSystem::Instance(),      // Render: sources and the listener follow their objects
        &RenderSystem::Instance(),     // Render: draws the world, then the interface, after all else moved
        &Haptics::Instance(),          // no stage: only the engine reset
    });
}

// One frame, in this order (a stage calls its systems in the order of the list above):
//   clock; start flush;
//   physics steps while the fixed clock is behind game time: start flush, physics steps of components, Simulate
//     (bodies integrated), Triggers (enter and exit), routines waiting for a physics step, destruction flush;
//   start flush; Input (finished web requests, input events, gestures, interface clicks, the game's systems);
//   per-frame steps; Tweens; routines and delayed calls; destruction flush; Animation; Constraints;
//   start flush (components created since start here); after-all-updates steps; destruction flush;
//   Render (audio follows its objects, then drawing); end-of-frame routines; start and destruction flushes;
//   preference writes reach the disk; pause and resume are delivered between frames.
void Application::Frame(double realDelta)
{
    if (_quit)
        return;
    Lifecycle& lifecycle = Lifecycle::Instance();
    RoutineRunner& routines = RoutineRunner::Instance();
    FrameLoop& loop = FrameLoop::Instance();

    Time::BeginFrame(realDelta);
    lifecycle.FlushStarts();

    while (Time::BeginFixedStep()) {
        lifecycle.FlushStarts();
        lifecycle.RunFixedUpdate(Time::DeltaTime());
        loop.RunStage(FrameStage::Simulate);
        loop.RunStage(FrameStage::Triggers);
        routines.RunFixedStepRoutines();
        lifecycle.FlushDestroyed();
        Time::EndFixedStep();
    }

    lifecycle.FlushStarts();
    loop.RunStage(FrameStage::Input);
    lifecycle.RunUpdate(Time::DeltaTime());
    loop.RunStage(FrameStage::Tweens);
    routines.RunRoutines();
    lifecycle.FlushDestroyed();
    loop.RunStage(FrameStage::Animation);
    loop.RunStage(FrameStage::Constraints);
    lifecycle.FlushStarts();
    lifecycle.RunPostUpdate(Time::DeltaTime());
    lifecycle.FlushDestroyed();
    loop.RunStage(FrameStage::Render);
    routines.RunEndOfFrameRoutines();
    lifecycle.FlushStarts();
    lifecycle.FlushDestroyed();

    // Writes made during the frame are on disk before the next one begins. A failed write is logged by the
    // store and retried at a later frame, so the frame has nothing more to do with the answer.
    (void)PreferenceStore::Instance().FlushIfDirty();

    DeliverPause();
    if (onFrameEnd)
        onFrameEnd();
}

void Application::DeliverPause()
{
    if (!_pendingPauseChange || _quit)
        return;
    _pendingPauseChange = false;
    if (_pendingPause == _paused)
        return;
    _paused = _pendingPause;
    // Back from the background, the connection may have changed: the next question asks the system.
    if (!_paused)
        Device::RefreshReachability();
    Lifecycle::Instance().SendApplicationPause(_paused);
    // The game may be killed while paused: save now. A failure is logged and retried by the next flush.
    if (_paused)
        (void)PreferenceStore::Instance().Save();
}

void Application::RunFrames(int frames, double frameTime)
{
    for (int i = 0; i < frames && !_quitRequested && !_quit; ++i)
        Frame(frameTime);
}

void Application::SetPaused(bool paused)
{
    _pendingPauseChange = true;
    _pendingPause = paused;
}

void Application::Quit()
{
    if (_quit)
        return;
    Lifecycle& lifecycle = Lifecycle::Instance();
    lifecycle.SendApplicationQuit();
    Scene::DestroyEverything();
    lifecycle.FlushDestroyed();
    // The last chance to save; a failure has already left its line in the log.
    (void)PreferenceStore::Instance().Save();
    _quit = true;
}

void Application::ResetEngine()
{
    Scene::DestroyEverything();
    Lifecycle::Instance().FlushDestroyed();
    Lifecycle::Instance().Reset();
    RoutineRunner::Instance().Reset();
    FrameLoop::Instance().ResetSystems();
    Time::Reset();
    Screen::Reset();
    _paused = _pendingPauseChange = _pendingPause = _quitRequested = _quit = false;
    onFrameEnd = nullptr;
}

} // namespace Engine
