#pragma once

#include "game/powers/Power.h"

namespace Quorvel {

/// The penguin: too light to crack ice (the character's `heavy` flag cleared while it lasts), it slides along
/// with the camera close and flips a second before its end.
class PenguinPower : public Power {
    QV_COMPONENT(PenguinPower, Power)
public:
    static constexpr float FLIP_LEAD = 1.0f; // seconds before the end

    void Use() override;
    void Clear() override;

    static void Describe(Engine::TypeDescription<PenguinPower>& d);

private:
    void Flip(unsigned use);

    unsigned _use = 0; // counts uses, so a late flip of an ended use does nothing
};

} // namespace Quorvel
