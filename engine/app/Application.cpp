#include "engine/app/Application.h"

#include "engine/platform/os/PreferenceStore.h"
#include "engine/scene/Scene.h"
#include "engine/base/Screen.h"
#include "engine/base/Time.h"
#include "engine/scene/Scheduler.h"

#include <algorithm>

namespace Engine {

Application& Application::Instance()
{
    static Application application;
    return application;
}

void Application::RegisterSystem(FrameSystem* system, int order)
{
    UnregisterSystem(system);
    auto it = std::upper_bound(_systems.begin(), _systems.end(), order,
                               [](int o, const SystemEntry& e) { return o < e.order; });
    _systems.insert(it, {system, order});
}

void Application::UnregisterSystem(FrameSystem* system)
{
    std::erase_if(_systems, [system](const SystemEntry& e) { return e.system == system; });
}

void Application::RunStage(FrameStage stage)
{
    for (size_t i = 0; i < _systems.size(); ++i)
        _systems[i].system->OnStage(stage);
}

// One frame, in this order:
//   clock; start flush;
//   physics steps while the fixed clock is behind game time: start flush, physics steps of components, simulation,
//     trigger contacts, routines waiting for a physics step, destruction flush;
//   start flush; input and gestures; per-frame steps; tweens; routines and delayed calls; destruction flush;
//   animation; constraints; start flush (components created since start here); after-all-updates steps;
//   destruction flush; rendering; end-of-frame routines; start and destruction flushes;
//   preference writes reach the disk; pause and resume are delivered between frames.
void Application::Frame(double realDelta)
{
    if (_quit)
        return;
    Scheduler& scheduler = Scheduler::Instance();

    Time::BeginFrame(realDelta);
    scheduler.FlushStarts();

    while (Time::BeginFixedStep()) {
        scheduler.FlushStarts();
        scheduler.RunFixedUpdate(Time::DeltaTime());
        RunStage(FrameStage::Simulate);
        RunStage(FrameStage::Triggers);
        scheduler.RunFixedStepRoutines();
        scheduler.FlushDestroyed();
        Time::EndFixedStep();
    }

    scheduler.FlushStarts();
    RunStage(FrameStage::Input);
    scheduler.RunUpdate(Time::DeltaTime());
    RunStage(FrameStage::Tweens);
    scheduler.RunRoutines();
    scheduler.FlushDestroyed();
    RunStage(FrameStage::Animation);
    RunStage(FrameStage::Constraints);
    scheduler.FlushStarts();
    scheduler.RunPostUpdate(Time::DeltaTime());
    scheduler.FlushDestroyed();
    RunStage(FrameStage::Render);
    scheduler.RunEndOfFrameRoutines();
    scheduler.FlushStarts();
    scheduler.FlushDestroyed();

    // Writes made during the frame are on disk before the next one begins.
    PreferenceStore::Instance().FlushIfDirty();

    if (_pendingPauseChange) {
        _pendingPauseChange = false;
        if (_pendingPause != _paused) {
            _paused = _pendingPause;
            scheduler.SendApplicationPause(_paused);
            if (_paused)
                PreferenceStore::Instance().Save();
        }
    }
    if (onFrameEnd)
        onFrameEnd();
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
    Scheduler& scheduler = Scheduler::Instance();
    scheduler.SendApplicationQuit();
    Scene::DestroyEverything();
    scheduler.FlushDestroyed();
    PreferenceStore::Instance().Save();
    _quit = true;
}

void Application::ResetEngine()
{
    Scene::DestroyEverything();
    Scheduler::Instance().FlushDestroyed();
    Scheduler::Instance().Reset();
    for (size_t i = 0; i < _systems.size(); ++i)
        _systems[i].system->OnEngineReset();
    Time::Reset();
    Screen::Reset();
    _paused = _pendingPauseChange = _pendingPause = _quitRequested = _quit = false;
    onFrameEnd = nullptr;
}

} // namespace Engine
