#pragma once

#include "game/powers/Power.h"

#include <cstdint>

namespace Engine {
class Collider;
}

namespace Quorvel {

/// The bull: grows to 1.5, charges through breakable walls and plays its head-butt on every one it touches.
/// Serves Taurus and, as a second component with its own settings, TaurusGold.
class TaurusPower : public Power {
    QV_COMPONENT(TaurusPower, Power)
public:
    static constexpr float SCALE = 1.5f;
    static constexpr float SCALE_TIME = 0.25f;

    void Use() override;
    void Clear() override;
    /// While in use, listening to the character's trigger contacts: a breakable object gets the head-butt.
    void CheckBreakableObject(Engine::Collider& other);

    static void Describe(Engine::TypeDescription<TaurusPower>& d);

private:
    uint64_t _contactListener = 0;
};

} // namespace Quorvel
