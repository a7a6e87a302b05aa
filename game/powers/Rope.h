#pragma once

#include "game/core/QVBehaviour.h"

#include "engine/assets/TypeDescriptionFwd.h"
#include "engine/scene/Ref.h"

namespace Engine {
class Animator;
class ParticleSystem;
} // namespace Engine

namespace Quorvel {

/// A rope hanging over a gap for the monkey to swing on. It sways by itself, sparkles once when a monkey
/// first comes near (so the player sees where to go), stops sparkling when grabbed, and swings hard
/// ("Move") when the runner touches it.
class Rope : public QVBehaviour {
    QV_COMPONENT(Rope, QVBehaviour)
public:
    // Set per object.
    Engine::Ref<Engine::ParticleSystem> vfxAction;
    bool enableOnce = false; // set the first time the sparkle plays

    bool IsUsed() const { return _isUsed; }

    /// true: plays the sparkle, the first time only; false: stops it.
    void EnableAction(bool enable);

    static void Describe(Engine::TypeDescription<Rope>& d);

protected:
    void OnStart() override;
    void OnTriggerEnter(Engine::Collider& other) override;

private:
    Engine::Ref<Engine::Animator> _anim;
    bool _isUsed = false;
};

} // namespace Quorvel
