#pragma once

#include "game/core/Game.h"
#include "game/core/QVBehaviour.h"
#include "game/pickups/IBonus.h"

namespace Quorvel {

/// The character grows to one and a half times its size and becomes invincible and a wall breaker for the rest
/// of the attempt; its size comes back on the return home.
class PowerBoostBonus final : public QVBehaviour, public IBonus {
    QV_COMPONENT(PowerBoostBonus, QVBehaviour)
public:
    static constexpr float BOOST_SCALE = 1.5f;
    static constexpr float GROW_TIME = 0.5f;

    void Use() override;

    static void Describe(Engine::TypeDescription<PowerBoostBonus>& d);

protected:
    void OnUpdate(float dt) override;

private:
    static void ResetScale(Game::States state);
    static void KeepFlags();

    bool _used = false;
};

} // namespace Quorvel
