#pragma once

#include "game/core/QVBehaviour.h"

#include "engine/scene/Ref.h"

namespace Engine {
class ParticleSystem;
} // namespace Engine

namespace Quorvel {

/// The chest's payout when no new power lies ahead: a burst of sparkles and ten diamonds on the counter.
class ChestDiamond final : public QVBehaviour {
    QV_COMPONENT(ChestDiamond, QVBehaviour)
public:
    static constexpr int DIAMONDS = 10;

    void Pop();

    static void Describe(Engine::TypeDescription<ChestDiamond>& d);

protected:
    void OnStart() override;

private:
    Engine::Ref<Engine::ParticleSystem> particle;
};

} // namespace Quorvel
