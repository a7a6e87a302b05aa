/*
 * Keeps the engine's systems in one ordered list, where a placeholder pointer marks the spot at
 * which the separately registered game systems run. A stage walks the live lists, while a reset
 * walks a flattened copy. Game systems are reached only once SetSystems has installed a list
 * holding the placeholder.
 */
#include "engine/scene/FrameLoop.h"

#include "engine/base/Assert.h"

#include <algorithm>

namespace Engine {

namespace {
// Stands for the game's systems in the list; never called.
class GameSystemsPlace final : public FrameSystem {
public:
    void OnStage(FrameStage) override {}
};
} // namespace

FrameLoop& FrameLoop::Instance()
{
    static FrameLoop loop;
    return loop;
}

FrameSystem* FrameLoop::GameSystems()
{
    // Only the address matters: the list code compares pointers with it, so repeated calls must
    // return the same object.
    static GameSystemsPlace place;
    return &place;
}

void FrameLoop::SetSystems(std::vector<FrameSystem*> systems)
{
    QV_ASSERT(std::count(systems.begin(), systems.end(), GameSystems()) == 1);
    QV_ASSERT(std::find(systems.begin(), systems.end(), nullptr) == systems.end());
    _systems = std::move(systems);
}

void FrameLoop::AddGameSystem(FrameSystem* system)
{
    QV_ASSERT(system);
    if (std::find(_gameSystems.begin(), _gameSystems.end(), system) == _gameSystems.end())
        _gameSystems.push_back(system);
}

// By index: a system made during a stage (a game system's first use) joins without invalidating the walk.
void FrameLoop::RunStage(FrameStage stage)
{
    for (size_t i = 0; i < _systems.size(); ++i) {
        if (_systems[i] != GameSystems()) {
            _systems[i]->OnStage(stage);
            continue;
        }
        // The size is reread on each pass: a system that joins at index 2 while index 1 runs still
        // gets this stage.
        for (size_t g = 0; g < _gameSystems.size(); ++g)
            _gameSystems[g]->OnStage(stage);
    }
}

void FrameLoop::ResetSystems()
{
    for (FrameSystem* system : Ordered())
        system->OnEngineReset();
}

std::vector<FrameSystem*> FrameLoop::Ordered() const
{
    std::vector<FrameSystem*> ordered;
    for (FrameSystem* system : _systems) {
        if (system == GameSystems())
            ordered.insert(ordered.end(), _gameSystems.begin(), _gameSystems.end());
        else
            ordered.push_back(system);
    }
    return ordered;
}

} // namespace Engine
