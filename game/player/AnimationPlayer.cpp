/*
 * Turns animation events into sounds and calls on the character's powers. Describe registers the
 * handlers by name; a handler then plays a sound through Play, reaches powers through Pulse or
 * PulseAll, or does both. Powers are looked up afresh on each event, so no list has to be kept up
 * to date when they change.
 */
#include "game/player/AnimationPlayer.h"

#include "game/powers/Power.h"
#include "game/services/QVManager.h"
#include "game/services/SoundManager.h"

#include "engine/assets/TypeDescription.h"
#include "engine/scene/GameObject.h"
#include "engine/base/Random.h"

namespace Quorvel {

using namespace Engine;

QV_REGISTER_COMPONENT(AnimationPlayer)

void AnimationPlayer::Describe(TypeDescription<AnimationPlayer>& d)
{
    // These strings are the names the animator calls, so renaming one here cuts it off from its
    // clips.
    d.Method("FootStep", &AnimationPlayer::FootStep)
        .Method("Swim", &AnimationPlayer::Swim)
        .Method("Jump", &AnimationPlayer::Jump)
        .Method("AnimKangarooAccelerate", &AnimationPlayer::AnimKangarooAccelerate)
        .Method("JumpRam", &AnimationPlayer::JumpRam)
        .Method("AnimKangarooSlowDown", &AnimationPlayer::AnimKangarooSlowDown)
        .Method("AnimBearAccelerate", &AnimationPlayer::AnimBearAccelerate)
        .Method("AnimBearSlowDown", &AnimationPlayer::AnimBearSlowDown)
        .Method("BigFootStepSound", &AnimationPlayer::BigFootStepSound)
        .Method("AnimWolfJump", &AnimationPlayer::AnimWolfJump);
}

void AnimationPlayer::Play(const std::string& effect, float volume, float minPitch, float maxPitch)
{
    // The pitch is drawn anew on each call, so repeated steps do not sound alike.
    QVMANAGER->soundManager->PlayEffect(effect, volume, Random::Range(minPitch, maxPitch), "", 0.03f);
}

Power* AnimationPlayer::FindPower(std::initializer_list<PowerType> kinds) const
{
    // The outer loop runs over the powers, so their order among the components decides which is
    // returned, not the order of the kinds.
    for (Power* power : GetGameObject().GetComponentsInChildren<Power>())
        for (PowerType kind : kinds)
            if (power->_PowerType() == kind)
                return power;
    return nullptr;
}

void AnimationPlayer::Pulse(std::initializer_list<PowerType> kinds, const char* method)
{
    // The method name must match one the power registers; the compiler cannot check it.
    if (Power* power = FindPower(kinds))
        power->CallMethod(method);
}

void AnimationPlayer::PulseAll(std::initializer_list<PowerType> kinds, const char* method)
{
    // Goes on after a match, unlike FindPower. Keep the kinds distinct: one listed twice would
    // call the same power twice.
    for (Power* power : GetGameObject().GetComponentsInChildren<Power>())
        for (PowerType kind : kinds)
            if (power->_PowerType() == kind)
                power->CallMethod(method);
}

void AnimationPlayer::FootStep()
{
    Play("Footstep", 0.5f, 0.3f, 1.2f);
}

void AnimationPlayer::Swim()
{
    // Three splash variants: the upper bound of the integer draw is excluded.
    const int variant = Random::Range(1, 4);
    // Gives Swim1, Swim2 or Swim3.
    Play("Swim" + std::to_string(variant), 1.0f, 0.3f, 1.2f);
}

void AnimationPlayer::Jump()
{
    Play("Whoosh", 1.0f, 0.8f, 1.2f);
}

void AnimationPlayer::AnimKangarooAccelerate()
{
    Pulse({PowerType::Kangaroo}, "Accelerate");
    Play("Landing", 1.0f, 0.8f, 1.2f);
}

void AnimationPlayer::JumpRam()
{
    Play("Landing", 1.0f, 0.8f, 1.2f);
}

void AnimationPlayer::AnimKangarooSlowDown()
{
    // Silent, because the kangaroo's landing sound belongs to its accelerate event.
    Pulse({PowerType::Kangaroo}, "SlowDown");
}

void AnimationPlayer::AnimBearAccelerate()
{
    // Every bear hears its walk, so the gold bear lunges too whichever comes first; each checks it is in use.
    PulseAll({PowerType::Bear, PowerType::BearGold}, "Accelerate");
}

void AnimationPlayer::AnimBearSlowDown()
{
    // The bear is the other way round: its step is heard on slowing down, not on accelerating.
    PulseAll({PowerType::Bear, PowerType::BearGold}, "SlowDown");
    Play("BigFootstep", 0.5f, 0.3f, 1.2f);
}

void AnimationPlayer::BigFootStepSound()
{
    Pulse({PowerType::Rhino}, "RhinoStomp");
    Play("BigFootstep", 0.5f, 0.3f, 1.2f);
}

void AnimationPlayer::AnimWolfJump()
{
    Play("Wolf", 1.0f, 0.8f, 1.2f);
}

} // namespace Quorvel
