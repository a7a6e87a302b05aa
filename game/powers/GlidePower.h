#pragma once

#include "game/powers/Power.h"

#include "engine/assets/Template.h"
#include "engine/tween/Tween.h"

#include <string>

namespace Quorvel {

/// What the eagle and the beetle share: a leap 2.5 up and 15 ahead in one second, then a glide down at the
/// character's sinking rate with no fall at gaps. The power ends at whichever comes first, the landing or its
/// duration; a duration that ends in the air leaves the character gliding down on its own.
///
/// A new use starts fresh: the glide of an earlier use, ended while still in the air, does not end this one.
class GlidePower : public Power {
    QV_COMPONENT(GlidePower, Power)
public:
    static constexpr float LEAP_UP = 2.5f;
    static constexpr float LEAP_AHEAD = 15.0f;
    static constexpr float LEAP_HEIGHT = 1.0f;
    static constexpr float LEAP_TIME = 1.0f;

    // Set per object.
    Engine::TemplateRef fxAction; // spawned when the glide begins
    // Set when the glide of the current use begins.
    bool _flyWithPower = false;

    void Use() override;
    void Clear() override;
    /// Whether the leap of the current use is still under way.
    bool Leaping() const { return _leap.IsActive(); }

    static void Describe(Engine::TypeDescription<GlidePower>& d);

protected:
    GlidePower() = default;
    void OnUpdate(float dt) override;
    /// The sound played as the glide begins; empty for none.
    virtual const char* GlideCry() const = 0;

private:
    void StartGlide();

    Engine::Tween _leap;
};

} // namespace Quorvel
