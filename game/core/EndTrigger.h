#pragma once

#include "game/core/QVBehaviour.h"

#include "engine/scene/Event.h"

namespace Quorvel {

/// A trigger volume at the end of a map that announces when the player's collider reaches it. The ordinary
/// level end does not use it (the character wins on colliders tagged "End" or "Victory").
class EndTrigger final : public QVBehaviour {
    QV_COMPONENT(EndTrigger, QVBehaviour)
public:
    static constexpr const char* PLAYER_TAG = "Player";

    /// Raised when a collider tagged "Player" enters the trigger.
    Engine::Event<> OnEnd;

protected:
    void OnTriggerEnter(Engine::Collider& other) override;
};

} // namespace Quorvel
