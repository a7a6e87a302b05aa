#pragma once

#include "game/core/QVBehaviour.h"

#include "engine/assets/TypeDescriptionFwd.h"
#include "engine/base/Color.h"
#include "engine/scene/Event.h"
#include "engine/scene/Ref.h"
#include "engine/physics/LayerMask.h"
#include "engine/scene/Routine.h"
#include "engine/tween/Tween.h"

#include <map>
#include <string>
#include <vector>

namespace Engine {
class Animator;
class Collider;
} // namespace Engine

namespace Quorvel {

class AnimatorTransformOverride;
class GoldTrail;
class Power;
enum class PowerType : int;

/// The playable runner of one level attempt. While the game is playing it runs along world +z on its own,
/// sinks back to the track after flying, falls where there is no ground under it, and ends the attempt on
/// an end, victory or obstacle contact. It holds the current animal power and the state flags through which
/// the powers change how the rest of the game treats it.
class Character : public QVBehaviour {
    QV_COMPONENT(Character, QVBehaviour)
public:
    // Set per template.
    std::vector<Engine::Ref<Power>> powers;        // at most one per power kind
    Engine::Color ghostColor{0.0f, 0.0f, 1.0f, 0.5f}; // tint of the ghost form
    float speed = 6.0f;                            // world units per second; powers change it
    Engine::LayerMask mask;                        // layers that count as ground for the fall test

    // State flags: the contract between powers, bonuses, obstacles and the runner.
    bool flying = false;         // sinks while above the track; no fall at gaps
    bool swimming = false;       // no fall at gaps
    bool breaker = false;        // breakable objects break on contact
    bool freeze = false;         // sideways steering ignored
    bool freezeRotation = false; // the steering's turn is suspended
    bool run = false;            // runs forward each frame; set at start
    bool invincible = false;     // obstacles do not end the attempt
    bool heavy = false;          // ice cracks under it; set at creation
    bool isGhost = false;        // no fall at gaps; pickups ignore it

    /// Colour of the last pickup taken; power effects are tinted with it.
    Engine::Color color;

    Engine::Event<Engine::Collider&> OnTriggerEnterEvent; // first thing on every trigger contact
    Engine::Event<PowerType> OnSetPower;                  // after a power change
    Engine::Event<> OnWin;
    Engine::Event<> OnLose;
    Engine::Event<> OnDestroyCharacter;                   // also during shutdown

    Engine::Animator* _Animator() const { return _animator.Get(); }
    GoldTrail* Trail() const { return _trail.Get(); }
    AnimatorTransformOverride* AnimTransformOverride() const { return _animTransformOverride.Get(); }
    /// The power the last accepted change used (it may have ended since); null before the first.
    Power* CurrentPower() const { return _currentPower.Get(); }

    /// Clears the current power and uses the one of `powerType`. Without `forceIt`, a change asked within
    /// 0.5 s of the last accepted one is dropped.
    void SetPower(PowerType powerType, bool forceIt);
    /// speed = base speed x factor.
    void SetSpeed(float factor);
    /// Back to the normal form, only while the game is playing.
    void NormalMode();
    void SetWin();
    void SetLose();
    /// Lost by falling off the track: drops 3 units in 1 s while the camera stays behind.
    void Fall();
    /// Tweens the character's scale to `end`. A power's scale tween replaces the one before it, so the end of
    /// one power never shrinks the animal that follows.
    Engine::Tween TweenScale(const Engine::Vector3& end, float duration);
    /// Where the scale is going: the running power scale tween's end, else the scale now.
    Engine::Vector3 ScaleTarget() const;
    /// Draws the character and the current power's objects see-through in `ghostColor`.
    void SetGhostColor();

    /// False when two of `powers` serve the same kind: such a template must not be played. Checked at
    /// creation, with an error line naming the kind.
    bool HasValidPowers() const { return _validPowers; }
    /// The check itself, for content checks: empty when fine, else what is wrong.
    static std::string CheckPowers(const std::vector<Engine::Ref<Power>>& powers);

    static void Describe(Engine::TypeDescription<Character>& d);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate(float dt) override;
    void OnTriggerEnter(Engine::Collider& other) override;
    void OnDestroy() override;

private:
    void Win(bool withEnd);
    void Lose(bool forceLose);
    void UseGoldPower(PowerType powerType, bool use);
    void ClearGoldPower();
    void CheckOnGround();
    void ResetCamera();
    /// The end rush of the timed level end, which the game's fixed switches leave off.
    void End();
    Engine::Routine CameraTransition();

    std::map<PowerType, Engine::Ref<Power>> _powerDic;
    Engine::Ref<Engine::Animator> _animator;
    Engine::Ref<GoldTrail> _trail;
    Engine::Ref<AnimatorTransformOverride> _animTransformOverride;
    float _speedBase = 6.0f;
    float _speedDown = 0.8f;      // sinking while flying, units per second
    float _nextPowerDelay = 0.5f; // seconds between two unforced power changes
    float _powerTime = -0.5f;
    bool _won = false;
    bool _lose = false;
    Engine::Ref<Power> _currentPower;
    bool _abUpgrades = false;
    Engine::Tween _scaleTween;
    Engine::Vector3 _scaleTarget{1.0f};
    bool _validPowers = true;
};

} // namespace Quorvel
