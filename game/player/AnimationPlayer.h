#pragma once

#include "game/core/QVBehaviour.h"

#include "engine/assets/TypeDescriptionFwd.h"

#include <initializer_list>
#include <string>

namespace Quorvel {

class Power;
enum class PowerType : int;

/// Receives the events that the character's animation clips fire (footsteps, splashes, jumps, landings) and
/// turns them into sound effects and into the speed pulses of the kangaroo, bear and rhino. Lives on the
/// character's root, next to its animator, which calls these methods by name.
///
/// A pulse goes to the first power of that animal on this object or below it, as a method registered in the
/// power's Describe block: "Accelerate" and "SlowDown" (kangaroo, bear), "RhinoStomp" (rhino). A character
/// without that animal only plays the sound.
class AnimationPlayer : public QVBehaviour {
    QV_COMPONENT(AnimationPlayer, QVBehaviour)
public:
    void FootStep();
    void Swim();
    void Jump();
    void AnimKangarooAccelerate();
    void JumpRam();
    void AnimKangarooSlowDown();
    void AnimBearAccelerate();
    void AnimBearSlowDown();
    void BigFootStepSound();
    void AnimWolfJump();

    static void Describe(Engine::TypeDescription<AnimationPlayer>& d);

private:
    /// Plays an effect with a pitch drawn from [minPitch, maxPitch].
    void Play(const std::string& effect, float volume, float minPitch, float maxPitch);
    /// The first power of one animal below this object: a power serving one of `kinds` (an animal's plain
    /// and gold kinds share its class), or nullptr.
    Power* FindPower(std::initializer_list<PowerType> kinds) const;
    void Pulse(std::initializer_list<PowerType> kinds, const char* method);
    /// Calls `method` on every power of these kinds: each decides for itself whether it is in use.
    void PulseAll(std::initializer_list<PowerType> kinds, const char* method);
};

} // namespace Quorvel
