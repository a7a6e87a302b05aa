#pragma once

#include "game/core/QVBehaviour.h"

#include "engine/assets/Template.h"
#include "engine/assets/TypeDescriptionFwd.h"
#include "engine/scene/Ref.h"

namespace Engine {
class Animator;
class Transform;
} // namespace Engine

namespace Quorvel {

/// A sheep grazing on the track. Once the runner comes within 10 units it bolts ahead along the runner's
/// line, faster than the runner runs, never leaving the track's width; the gold wolf kills it for score.
class Sheep : public QVBehaviour {
    QV_COMPONENT(Sheep, QVBehaviour)
public:
    static constexpr float RUN_AWAY_DIST = 10.0f;
    static constexpr float MOVE_SPEED = 10.0f; // units per second while fleeing
    static constexpr float TURN_SPEED = 25.0f;
    static constexpr float CHECK_INTERVAL = 0.5f; // between two looks at the runner
    static constexpr int KILL_SCORE = 10;

    // Set per object.
    Engine::TemplateRef _fxPoof; // where a sheep is killed
    /// What it flees: found when it starts.
    Engine::Ref<Engine::Transform> target;

    /// Gone in a poof, for score. Once: a second call finds it killed and does nothing.
    void Kill();
    /// Repeating call ("CheckPlayerDist"): starts the flight when the runner is near.
    void CheckPlayerDist();

    bool IsFleeing() const { return _move; }
    bool IsKilled() const { return _killed; }

    static void Describe(Engine::TypeDescription<Sheep>& d);

protected:
    void OnStart() override;
    void OnUpdate(float dt) override;

private:
    /// The runner: the player's current character, else the object tagged "Player". Found again when the one
    /// found before has gone (the runner is rebuilt at every return home).
    Engine::Transform* Target();

    Engine::Ref<Engine::Animator> _anim;
    bool _move = false;
    bool _killed = false;
};

} // namespace Quorvel
