/*
 * Runs one level attempt of a runner: it carries the body forward, keeps one current power and
 * settles the attempt as won or lost. OnCreate checks the template's powers and OnStart indexes
 * them by kind, so SetPower finds a power only after OnStart has run. OnUpdate moves the body
 * first and tests the ground afterwards; it does neither once `_won` or `_lose` is set or the game
 * leaves Playing. Powers act on the runner through public flags, which the ground test and the
 * trigger contacts read. Each ending passes through Win or Lose, which record the outcome and
 * raise the matching event.
 */
#include "game/player/Character.h"

#include "game/core/Game.h"
#include "game/core/Timer.h"
#include "game/player/AnimatorTransformOverride.h"
#include "game/player/Cam.h"
#include "game/player/GoldTrail.h"
#include "game/player/LevelChest.h"
#include "game/player/SuperTool.h"
#include "game/powers/Power.h"
#include "game/progression/UpgradeManager.h"
#include "game/services/QVManager.h"
#include "game/services/SoundManager.h"

#include "engine/anim/Animator.h"
#include "engine/anim/PositionConstraint.h"
#include "engine/assets/FieldCodec.h"
#include "engine/assets/TypeDescription.h"
#include "engine/scene/GameObject.h"
#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/scene/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/tween/Tweens.h"

#include <string>

namespace Quorvel {

using namespace Engine;

QV_REGISTER_COMPONENT(Character)

namespace {

constexpr float GROUND_TEST_HEIGHT = 0.5f; // the ray is only cast this low or lower
// Lifts the ray's origin, so a body standing exactly at ground height still has the surface below
// the start of the ray.
constexpr float GROUND_RAY_LIFT = 0.1f;
// Counted from the lifted origin: for a body at y = 0.2 the ray runs from 0.3 down to -0.7.
constexpr float GROUND_RAY_LENGTH = 1.0f;
constexpr float FALL_DEPTH = 3.0f;
constexpr float FALL_TIME = 1.0f;

} // namespace

void Character::Describe(TypeDescription<Character>& d)
{
    d.Field("powers", &Character::powers)
        .Field("ghostColor", &Character::ghostColor)
        .Field("speed", &Character::speed)
        .Field("mask", &Character::mask);
}

// Compares each pair once, since j starts behind i, and reports the first clash only. Null entries
// are skipped, so empty slots do not count as duplicates. For the kinds A, B, A the text names
// entries 0 and 2.
std::string Character::CheckPowers(const std::vector<Ref<Power>>& list)
{
    for (size_t i = 0; i < list.size(); ++i)
        for (size_t j = i + 1; j < list.size(); ++j)
            if (list[i] && list[j] && list[i]->_PowerType() == list[j]->_PowerType())
                return std::string("two powers of kind ") + PowerTypeName(list[i]->_PowerType()) + " (entries " +
                       std::to_string(i) + " and " + std::to_string(j) + ")";
    return {};
}

void Character::OnCreate()
{
    QVBehaviour::OnCreate();
    _animTransformOverride = GetComponentInChildren<AnimatorTransformOverride>();
    heavy = true;
    // References and fields are in place before any creation step, so a bad template shows here already.
    const std::string problem = CheckPowers(powers);
    // Only recorded here: Player::BuildCharacter reads it through HasValidPowers and destroys the
    // instance when it is false.
    _validPowers = problem.empty();
    if (!_validPowers)
        Log::Error("Character \"" + GetGameObject().Name() + "\": " + problem);
}

void Character::OnStart()
{
    for (const Ref<Power>& power : powers)
        if (power)
            _powerDic.emplace(power->_PowerType(), power);
    _animator = GetComponent<Animator>();
    _trail = GetComponentInChildren<GoldTrail>(true);

    // The template's speed becomes the base that SetSpeed multiplies and NormalMode restores, so
    // it must be read before a power changes `speed`.
    _speedBase = speed;
    run = true;
    // A first pickup is taken at once.
    _powerTime = Time::GameTime() - _nextPowerDelay;

    CAM->GetTransform().SetPosition(Vector3(0.0f));
    ResetCamera();
    _abUpgrades = GAME->AB_Upgrades();
}

void Character::OnUpdate(float dt)
{
    if (_won || _lose || GAME->GetState() != Game::States::Playing)
        return;

    Transform& body = GetTransform();
    if (run) {
        _animator->SetBool("Run", true);
        // Always along world +z, whatever the character's own orientation.
        body.SetPosition(body.Position() + Vector3(0.0f, 0.0f, speed * dt));
    }
    // At 0.8 units per second a body at y = 2 sinks for about 2.5 s. `flying` stays set until a
    // frame starts with y at 0 or below, and up to then it keeps CheckOnGround from calling Fall.
    if (flying) {
        Vector3 position = body.Position();
        if (position.y > 0.0f) {
            position.y -= _speedDown * dt;
        } else {
            // Landed: the step below 0 is undone on the following frame.
            flying = false;
            position.y = 0.0f;
        }
        body.SetPosition(position);
    }
    // Comes after the movement, so the ground is tested at this frame's position and not at the
    // last one.
    CheckOnGround();
    if (_abUpgrades && Timer::Instance()->IsComplete())
        Win(false);
}

void Character::CheckOnGround()
{
    const Vector3 position = GetTransform().Position();
    if (position.y > GROUND_TEST_HEIGHT)
        return;
    const bool ground = Physics::Raycast(position + Vector3(0.0f, GROUND_RAY_LIFT, 0.0f), Vector3(0.0f, -1.0f, 0.0f),
                                         GROUND_RAY_LENGTH, mask);
    // Fall sets `_lose`, which makes OnUpdate return early from the next frame on, so this test
    // does not start the fall again.
    if (!ground && !flying && !swimming && !isGhost)
        Fall();
}

// Only unforced changes read and move `_powerTime`. After an accepted pickup at 10.0 s, another at
// 10.4 s is dropped and one at 10.6 s goes through, even if a forced change happened in between.
void Character::SetPower(PowerType powerType, bool forceIt)
{
    if (!forceIt) {
        const float now = Time::GameTime();
        if (now - _powerTime < _nextPowerDelay)
            return;
        _powerTime = now;
    }
    const auto entry = _powerDic.find(powerType);
    if (entry == _powerDic.end() || !entry->second) {
        Log::Error("Warning: need to assign power or create it!");
        return;
    }
    // The old power is cleared before the new one is used, so whatever Clear restores cannot
    // overwrite what Use sets. Asking for the current kind again clears and restarts the same
    // power.
    if (_currentPower)
        _currentPower->Clear();
    _currentPower = entry->second;
    _currentPower->Use();
    UseGoldPower(powerType, true);
    // Raised last, so listeners already find the new power in CurrentPower and the trail switched.
    OnSetPower.Raise(powerType);
}

void Character::SetSpeed(float factor)
{
    // Multiplies the base and not the current speed, so factors do not pile up: with a base of 6,
    // a factor of 1.5 followed by 2 gives 12, not 18.
    speed = _speedBase * factor;
}

void Character::NormalMode()
{
    if (GAME->GetState() != Game::States::Playing)
        return;
    _animator->SetTrigger("Normal");
    speed = _speedBase;
    CAM->SpeedEffectEnd();
    CAM->Normal();
    ClearGoldPower();
}

// Runs on each power change with the trail either on or off, so a power without a gold trail also
// hides the one its predecessor left on.
void Character::UseGoldPower(PowerType powerType, bool use)
{
    if (_trail)
        _trail->trail->SetActive(use && ShowsGoldTrail(powerType));
}

void Character::ClearGoldPower()
{
    if (_trail)
        _trail->trail->SetActive(false);
}

void Character::ResetCamera()
{
    PositionConstraint& constraint = CAM->Constraint();
    // Sideways is not followed, so steering does not swing the camera.
    constraint.translationAxis = PositionConstraint::AXIS_Y | PositionConstraint::AXIS_Z;
    constraint.translationOffset = Vector3(0.0f);
    CAM->GetTransform().SetLocalRotation(Math::Identity());
}

void Character::SetWin()
{
    Win(false);
}

void Character::SetLose()
{
    Lose(true);
}

void Character::Fall()
{
    // Forced, because invincibility protects from obstacles but not from a missing track.
    Lose(true);
    Transform& body = GetTransform();
    Tweens::MoveY(body, body.Position().y - FALL_DEPTH, FALL_TIME);
    // The camera stops following and watches the fall, looking down after the character.
    CAM->Constraint().constraintActive = false;
    CAM->WatchFall(body);
}

// The running tween is killed first, so that two tweens do not write the scale at the same time.
// The end is stored because ScaleTarget answers with it while the tween runs.
Tween Character::TweenScale(const Vector3& end, float duration)
{
    _scaleTween.Kill();
    _scaleTarget = end;
    _scaleTween = Tweens::Scale(GetTransform(), end, duration);
    return _scaleTween;
}

Vector3 Character::ScaleTarget() const
{
    // While a tween from 1 to 2 stands at 1.4 this answers 2, so a caller can build on the final
    // size instead of a passing one.
    return _scaleTween.IsActive() ? _scaleTarget : GetTransform().LocalScale();
}

void Character::SetGhostColor()
{
    for (MeshRenderer* renderer : GetGameObject().GetComponentsInChildren<MeshRenderer>())
        SuperTool::SetRendererColor(*renderer, ghostColor);
    if (!_currentPower)
        return;
    // The power's objects are coloured separately, and only through the renderer found on each
    // object; null entries and objects without a renderer are passed over.
    for (const Ref<GameObject>& object : _currentPower->PowerObjects())
        if (object)
            if (Renderer* renderer = object->GetComponent<Renderer>())
                SuperTool::SetRendererColor(*renderer, ghostColor);
}

void Character::OnTriggerEnter(Collider& other)
{
    // Raised before the tags are looked at, so a listener that changes `invincible` does so in
    // time for the obstacle check below.
    OnTriggerEnterEvent.Raise(other);
    const GameObject& object = other.GetGameObject();
    if (object.CompareTag("End"))
        Win(true);
    if (object.CompareTag("Victory"))
        Win(true);
    // A ghost racer never ends the attempt on its own, even once a power has taken its invincibility back.
    if (object.CompareTag("Obstacle") && !invincible && !isGhost)
        Lose(false);
}

void Character::Win(bool withEnd)
{
    // The first win counts; a second end contact or a countdown that completes later changes
    // nothing.
    if (_won)
        return;
    _won = true;

    _animator->Rebind();
    _animator->SetTrigger("Win");
    _animator->SetBool("Run", false);
    QVMANAGER->soundManager->PlayEffect("Win", 1.0f, "", 0.03f);
    CAM->Near();

    // Cleared while the state is still Playing, so the power's restoring steps take effect.
    if (_currentPower)
        _currentPower->Clear();
    NormalMode();

    Behaviour* chest = withEnd ? LevelChest::Find() : nullptr;
    // While the chest plays its bonus the game state is left alone here, but `_won` already stops
    // the forward run in OnUpdate.
    if (chest)
        LevelChest::Open(*chest); // the chest sets the win once its bonus is over
    else
        GAME->SetState(Game::States::Win);
    // Raised on both paths, so with a chest a listener cannot take it to mean that the state is
    // already Win.
    OnWin.Raise();
}

void Character::Lose(bool forceLose)
{
    // `forceLose` passes over both checks. Falls and SetLose use it; an obstacle contact does not.
    if (!forceLose && (invincible || _lose))
        return;
    // A ghost only follows the player's end; its own never ends the player's run.
    if (!isGhost)
        GAME->SetState(Game::States::Lose);
    _animator->SetBool("Run", false);
    QVMANAGER->soundManager->PlayEffect("Lose", 1.0f, "", 0.03f);
    _animator->SetTrigger("Lose");
    _lose = true;
    OnLose.Raise();
}

void Character::OnDestroy()
{
    QVBehaviour::OnDestroy();
    OnDestroyCharacter.Raise();
}

void Character::End()
{
    freeze = true;
    SetPower(PowerType::Rhino, true);
    // The time upgrade's seconds come on top of the countdown (none while the upgrades are off).
    Timer::Instance()->LaunchTimer(UpgradeManager::ExtraTime());
    StartRoutine(CameraTransition());
}

Routine Character::CameraTransition()
{
    PositionConstraint& constraint = CAM->Constraint();
    constraint.translationAxis = PositionConstraint::AXIS_ALL;
    // At 2 units per second an offset starting from zero reaches x = 1 and z = -1 in 0.5 s, which
    // is the length of the loop.
    for (float t = 0.0f; t < 0.5f;) {
        const float dt = Time::DeltaTime();
        Vector3 offset = constraint.translationOffset;
        offset.x = Math::MoveTowards(offset.x, 1.0f, 2.0f * dt);
        offset.y = 0.0f;
        offset.z = Math::MoveTowards(offset.z, -1.0f, 2.0f * dt);
        constraint.translationOffset = offset;
        CAM->GetTransform().LookAt(GetTransform().Position() + Vector3(0.0f, 0.0f, 2.5f));
        t += dt;
        co_await WaitNextFrame();
    }
}

} // namespace Quorvel
