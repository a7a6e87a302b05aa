#pragma once

#include "game/core/QVBehaviour.h"

#include "engine/assets/Template.h"
#include "engine/assets/TypeDescriptionFwd.h"
#include "engine/scene/Event.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"

namespace Engine {
class Collider;
} // namespace Engine

namespace Quorvel {

/// A wall across the track that a breaker character smashes: its blocking part goes, prepared pieces fly
/// off and shrink away. Anyone else meets the blocking part like any obstacle. Breaks at most once.
class BreakableObject : public QVBehaviour {
    QV_COMPONENT(BreakableObject, QVBehaviour)
public:
    static constexpr float PIECE_LIFETIME = 1.0f; // seconds the pieces take to shrink away
    static constexpr float PIECE_END_SCALE = 0.1f;

    // Set per object.
    Engine::TemplateRef fracturesPrefab;            // each direct child: a piece with a kinematic body
    Engine::Ref<Engine::GameObject> fractureMesh;   // the intact wall's visible model
    Engine::Ref<Engine::GameObject> wallObstacle;   // the part a non-breaking character runs into

    /// Raised once, at the end of the break.
    Engine::Event<> OnBreak;

    bool IsActivated() const { return _isActivated; }

    static void Describe(Engine::TypeDescription<BreakableObject>& d);

protected:
    void OnStart() override;
    void OnTriggerEnter(Engine::Collider& other) override;

private:
    void Break();

    bool _isActivated = false;
};

} // namespace Quorvel
