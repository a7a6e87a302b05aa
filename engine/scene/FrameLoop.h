#pragma once

#include "engine/scene/FrameSystem.h"

#include <vector>

namespace Engine {

/// The frame's systems in the one order the application writes down at start-up; each stage calls them in
/// that order. The game's own systems run together at a named place in the list (GameSystems()), in the order
/// they joined: the game needs no number and the engine's list needs no knowledge of the game.
class FrameLoop {
public:
    static FrameLoop& Instance();

    /// Where the game's systems run within the list.
    static FrameSystem* GameSystems();

    /// The engine's systems, once, by the owner of the main loop. The list must hold GameSystems() once.
    void SetSystems(std::vector<FrameSystem*> systems);
    /// A game system joins the game's place (a second join of the same system does nothing).
    void AddGameSystem(FrameSystem* system);

    /// Calls every system's OnStage(stage), in the list's order.
    void RunStage(FrameStage stage);
    /// Calls every system's OnEngineReset, in the list's order.
    void ResetSystems();

    /// The systems in the order a stage calls them, the game's in their place.
    std::vector<FrameSystem*> Ordered() const;

private:
    FrameLoop() = default;

    std::vector<FrameSystem*> _systems;
    std::vector<FrameSystem*> _gameSystems;
};

} // namespace Engine
