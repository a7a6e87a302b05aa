#pragma once

#include "game/powers/Power.h"

namespace Quorvel {

/// The shark: leaps forward and dives under the surface, grows, swims over gaps without falling, and leaps
/// out again when it ends (its scheduled end, a win, another pickup, or its `swimming` taken from outside).
/// It stays in use during the surfacing leap and goes back to normal only when it lands.
class SharkPower : public Power {
    QV_COMPONENT(SharkPower, Power)
public:
    static constexpr float SCALE = 1.5f;         // factor on the size it had
    static constexpr float SCALE_TIME = 0.25f;
    static constexpr float DEPTH = 0.65f;        // how far under the surface it swims
    static constexpr float LEAP_LENGTH = 15.0f;  // forward, for the dive and for the surfacing
    static constexpr float LEAP_TIME = 1.0f;
    static constexpr float DIVE_HEIGHT = 2.0f;   // the dive's arc above the straight path
    static constexpr float SURFACE_HEIGHT = 0.75f;

    // Set per object.
    Engine::TemplateRef fxAction; // the splash when the dive lands
    // Set when the dive lands; cleared when it surfaces.
    bool _swimWithPower = false;

    void Use() override;
    /// Starts the surfacing leap (once): the use ends when it lands.
    void Clear() override;
    bool KeepsSwimming() const override { return InUse(); }
    /// True from the start of the surfacing leap until it lands.
    bool Surfacing() const { return _surfacing; }

    static void Describe(Engine::TypeDescription<SharkPower>& d);

protected:
    void OnUpdate(float dt) override;

private:
    void Surface();
    void Landed();

    Engine::Tween _leap;         // the dive or the surfacing under way
    bool _surfacing = false;
    float _surfaceHeight = 0.0f; // where the dive started, where the surfacing lands
};

} // namespace Quorvel
