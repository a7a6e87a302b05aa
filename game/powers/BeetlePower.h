#pragma once

#include "game/powers/GlidePower.h"

namespace Quorvel {

/// The beetle: glides like the eagle, silently, and breaks what it touches from take-off until its end (the
/// end takes the breaking away again, as every breaking animal's does). Serves Beetle and BeetleGold.
class BeetlePower : public GlidePower {
    QV_COMPONENT(BeetlePower, GlidePower)
public:
    void Use() override;
    void Clear() override;

    static void Describe(Engine::TypeDescription<BeetlePower>& d);

protected:
    const char* GlideCry() const override { return ""; }
};

} // namespace Quorvel
