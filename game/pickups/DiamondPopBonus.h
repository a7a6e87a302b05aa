#pragma once

#include "game/core/QVBehaviour.h"
#include "game/pickups/IBonus.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"

namespace Quorvel {

/// From its use on, every diamond that comes within 15 units of the character bursts into five (once each).
class DiamondPopBonus final : public QVBehaviour, public IBonus {
    QV_COMPONENT(DiamondPopBonus, QVBehaviour)
public:
    static constexpr float RADIUS = 15.0f;

    void Use() override;
    bool Enabled() const { return _enable; }

    static void Describe(Engine::TypeDescription<DiamondPopBonus>& d);

protected:
    void OnUpdate(float dt) override;

private:
    Engine::Ref<Engine::GameObject> _character;
    bool _enable = false;
};

} // namespace Quorvel
