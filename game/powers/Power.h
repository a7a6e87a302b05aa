#pragma once

#include "game/core/QVBehaviour.h"

#include "engine/assets/TypeDescriptionFwd.h"
#include "engine/assets/Template.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/tween/Tween.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Quorvel {

class Character;

/// The animal forms a pickup can give the character. The numbers are fixed: pickups and level data name
/// kinds by them. A gold kind is served by a second component of its animal's class.
enum class PowerType : int {
    Eagle = 0,
    Taurus = 1,
    Leopard = 2,
    Shark = 3,
    Snake = 4,
    EagleGold = 5,
    Kangaroo = 6,
    Monkey = 7,
    Bear = 8,
    Bats = 9,
    SharkGold = 10,
    LeopardGold = 11,
    Dragon = 12,
    Ram = 13,
    Wolf = 14,
    Rhino = 15,
    TaurusGold = 16,
    Beetle = 17,
    BeetleGold = 18,
    BatsGold = 19,
    Squid = 20,
    BearGold = 21,
    Penguin = 22,
    WolfGold = 23,
};

/// Whether the character shows its gold trail while a power of this kind is in use: five of the eight gold
/// kinds do (the gold bats, bear and wolf do not).
bool ShowsGoldTrail(PowerType kind);
/// The kind's name as content writes it ("TaurusGold").
const char* PowerTypeName(PowerType kind);

/// Base of the animal powers: one component per power kind somewhere in the character's hierarchy. Using it
/// changes the character's animation, speed and shown objects, and schedules its own end; clearing it gives
/// the character its normal form back. Every animal overrides Use and Clear and runs these base steps too.
///
/// A clear that reaches a power no longer in use (the scheduled end of a use that a pickup, the animal's own
/// movement or a win has already ended) does nothing at all, in the base and in every animal: it must not
/// undo what a newer power has set meanwhile.
class Power : public QVBehaviour {
    QV_COMPONENT(Power, QVBehaviour)
public:
    /// Fires the animation trigger, vibrates, shows the power objects, sets the character's speed factor and,
    /// with a duration, schedules "Clear" (the animal's own) after it.
    virtual void Use() = 0;
    /// While in use: vibrates, hides the power objects, puts the character back to normal mode. Also reached
    /// late by the scheduled call, when it finds nothing left to undo.
    virtual void Clear() = 0;

    PowerType _PowerType() const { return _powerType; }
    bool InUse() const { return _usingPower; }
    float Duration() const { return _duration; }
    float SpeedFactor() const { return _speedFactor; }
    const std::vector<Engine::Ref<Engine::GameObject>>& PowerObjects() const { return _powerObjects; }
    /// Whether this animal, while in use, keeps the character afloat over gaps by its `swimming` flag: a power
    /// still ending (the shark's surfacing) then leaves the flag to it.
    virtual bool KeepsSwimming() const { return false; }

    static void Describe(Engine::TypeDescription<Power>& d);

protected:
    Power() = default;

    /// Finds the character this power belongs to (this object or an ancestor).
    void OnStart() override;
    void EnablePowerObjects(bool enable);

    /// The effect step several animals share: a copy of `effect` at this component's world position, with the
    /// template's own rotation, as a child of this component's object. The particle systems on the copy's
    /// direct children take the character's current colour (the copy's root and deeper objects keep theirs).
    /// The effect removes itself. Null when `effect` is unset.
    Engine::GameObject* SpawnEffect(const Engine::TemplateRef& effect) const;
    /// Jumps the character by `offset` (sideways, up, forward) from where it is, in one arc `height` above the
    /// straight path, over `duration` seconds; `onComplete` runs when it lands.
    Engine::Tween JumpCharacter(const Engine::Vector3& offset, float height, float duration,
                                std::function<void()> onComplete = {}) const;

    PowerType _powerType = PowerType::Eagle; // set per component in the template
    float _speedFactor = 2.0f;               // speed = base speed x factor while in use
    bool _useDuration = true;                // ends by itself after _duration
    float _duration = 3.0f;                  // seconds of game time
    bool _useAnim = true;
    std::string _animTrigger = "Taurus";
    std::vector<Engine::Ref<Engine::GameObject>> _powerObjects; // shown while in use
    Engine::Ref<Character> _character;
    bool _usingPower = false;
};

} // namespace Quorvel

template <>
struct Engine::EnumNames<Quorvel::PowerType> {
    using P = Quorvel::PowerType;
    static constexpr std::pair<const char*, P> values[] = {
        {"Eagle", P::Eagle},       {"Taurus", P::Taurus},         {"Leopard", P::Leopard},
        {"Shark", P::Shark},       {"Snake", P::Snake},           {"EagleGold", P::EagleGold},
        {"Kangaroo", P::Kangaroo}, {"Monkey", P::Monkey},         {"Bear", P::Bear},
        {"Bats", P::Bats},         {"SharkGold", P::SharkGold},   {"LeopardGold", P::LeopardGold},
        {"Dragon", P::Dragon},     {"Ram", P::Ram},               {"Wolf", P::Wolf},
        {"Rhino", P::Rhino},       {"TaurusGold", P::TaurusGold}, {"Beetle", P::Beetle},
        {"BeetleGold", P::BeetleGold}, {"BatsGold", P::BatsGold}, {"Squid", P::Squid},
        {"BearGold", P::BearGold}, {"Penguin", P::Penguin},       {"WolfGold", P::WolfGold},
    };
};
