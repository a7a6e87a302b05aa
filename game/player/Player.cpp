/*
 * Builds the character for each attempt and turns horizontal drags into sideways movement. OnStart
 * subscribes Reset to the game's reset event and sets up the drag recogniser. Reset destroys the
 * old instance, builds a new one and hands its transform to the world bending and the camera
 * constraint. Steering shifts `_moveSidePivot`, the parent of the instance, while the forward run
 * moves the instance itself.
 */
#include "game/player/Player.h"

#include "game/core/Game.h"
#include "game/core/ResourcesManager.h"
#include "game/core/WorldBending.h"
#include "game/player/AnimatorTransformOverride.h"
#include "game/player/Cam.h"
#include "game/player/Character.h"

#include "engine/anim/Animator.h"
#include "engine/anim/PositionConstraint.h"
#include "engine/assets/Template.h"
#include "engine/assets/TypeDescription.h"
#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/input/PanGestureRecognizer.h"
#include "engine/render/Camera.h"
#include "engine/render/WorldBendingController.h"

namespace Quorvel {

using namespace Engine;

QV_REGISTER_COMPONENT(Player)

Player::Player() = default;
// Defined here because the header only forward-declares PanGestureRecognizer, and the unique_ptr
// member needs the complete type to delete it.
Player::~Player() = default;

void Player::Describe(TypeDescription<Player>& d)
{
    d.Field("_moveSidePivot", &Player::_moveSidePivot);
}

void Player::OnStart()
{
    GAME->OnReset.Subscribe(this, [this] { Reset(); });

    // Threshold 0: any movement is a drag. The recogniser belongs to this component and stops with it.
    _pan = std::make_unique<PanGestureRecognizer>(this, 0.0f);
    _pan->onStateUpdate.Subscribe(this, [this](PanGestureRecognizer& pan) { OnDragUpdate(pan); });

    // Kept so that Reset can put the camera back to where it stood at the start.
    _camLocalPos = CAM->qvCamera->GetTransform().LocalPosition();
}

GameObject* Player::BuildCharacter()
{
    const TemplateRef skin = RESOURCESMANAGER->GetCharacter();
    GameObject* instance = skin->Instantiate(_moveSidePivot.Get());
    if (!instance)
        return nullptr;
    Character* character = instance->GetComponent<Character>();
    // Relies on Character::OnCreate having run during Instantiate: `_validPowers` starts out true,
    // so an earlier look would accept a bad template.
    if (!character || !character->HasValidPowers()) {
        Log::Error("Player: the character \"" + skin.Path() + "\" cannot be played" +
                   (character ? std::string(" (two powers of one kind)") : std::string(" (no Character on its root)")));
        Object::DestroyImmediate(instance);
        return nullptr;
    }
    return instance;
}

Character* Player::CloneCharacter()
{
    GameObject* instance = BuildCharacter();
    return instance ? instance->GetComponent<Character>() : nullptr;
}

void Player::Reset()
{
    // At once, so that listeners of the reset after this one never meet the old character.
    if (_character)
        Object::DestroyImmediate(_character.Get());
    // Both references are cleared before building, so a failed build leaves them null, which
    // OnDragUpdate and TurnCharacter check for.
    _character = nullptr;
    _currentCharacter = nullptr;

    GameObject* instance = BuildCharacter();
    if (instance) {
        _character = instance;
        _currentCharacter = instance->GetComponent<Character>();
        Transform& body = instance->GetTransform();

        GAME->bending->controller->SetPivot(&body);

        if (GAME->AB_Turn()) {
            // The callback sits on this instance's pose, so it has to be subscribed anew for each
            // character.
            if (AnimatorTransformOverride* pose = _currentCharacter->AnimTransformOverride())
                pose->LateUpdateCallback.Subscribe(this, [this] { TurnCharacter(); });
        }
        if (GAME->AB_Time()) {
            Time::SetTimeScale(SLOW_TIME_SCALE);
            InvokeCallback(
                0.5f,
                [this] {
                    // Looked up when the callback fires and not captured, since another reset
                    // within the 0.5 s may have replaced the character.
                    if (Character* character = _currentCharacter.Get())
                        character->_Animator()->speed = FAST_ANIM_SPEED;
                },
                false);
        }

        PositionConstraint& constraint = CAM->Constraint();
        const ConstraintSource source{&body, 1.0f};
        // The first reset adds the source and later ones overwrite entry 0, so replaced characters
        // do not pile up as sources.
        if (constraint.SourceCount() == 0)
            constraint.AddSource(source);
        else
            constraint.SetSource(0, source);
        // Character::Fall switches the constraint off, so a new attempt has to switch it on again.
        constraint.constraintActive = true;
    }

    CAM->qvCamera->GetTransform().SetLocalPosition(_camLocalPos);
    _moveSidePivot->SetLocalPosition(Vector3(0.0f));
}

void Player::OnDragUpdate(PanGestureRecognizer& pan)
{
    // A stopped clock (the pause, an ad over the level) takes no steering either.
    if (GAME->GetState() != Game::States::Playing || !pan.IsExecuting() || Time::TimeScale() <= 0.0f)
        return;
    Character* character = _currentCharacter.Get();
    if (!character || character->freeze)
        return;
    MoveSide(pan.DeltaX());
}

void Player::MoveSide(float dx)
{
    // The same share of the screen's height moves the character as far on every screen.
    const float offset = dx * DRAG_FACTOR / ScreenScaleH();
    Vector3 pivot = _moveSidePivot->LocalPosition();
    // With ScreenScaleH() at 1, a drag of 100 pixels is 0.3 units; from x = 1.1 that would give
    // 1.4 and is held at 1.25.
    pivot.x = Math::Clamp(pivot.x + offset, -MAX_X, MAX_X);
    _moveSidePivot->SetLocalPosition(pivot);

    // The offset lives in the pivot alone. Any local x left on the character would add to it and
    // could carry the body past MAX_X.
    Transform& body = _character->GetTransform();
    Vector3 local = body.LocalPosition();
    local.x = 0.0f;
    body.SetLocalPosition(local);
}

void Player::TurnCharacter()
{
    Character* character = _currentCharacter.Get();
    if (!character || character->freezeRotation)
        return;
    AnimatorTransformOverride* pose = character->AnimTransformOverride();
    if (!pose)
        return;
    const float dx = _pan ? _pan->DeltaX() : 0.0f;
    // Eases towards the current drag: with a frame time of 1/60 s the factor is 0.25, so each
    // frame closes a quarter of the gap.
    _customDeltaX = Math::Lerp(_customDeltaX, dx / ScreenScaleH(), LERP_DELTA_FACTOR * Time::DeltaTime());
    // At speed 6 the divisor is 2.2, so a smoothed drag of 5.5 gives 25 degrees, just the limit.
    // The added 1 keeps the divisor from being zero at speed 0.
    const float yaw = _customDeltaX * ANGLE_FACTOR / (character->speed * CHARACTER_SPEED_FACTOR + 1.0f);
    _angleDeltaX = Math::Clamp(yaw, -MAX_ANGLE, MAX_ANGLE);
    Transform& turned = pose->GetTransform();
    const float pitch = turned.LocalEulerAngles().x;
    // Only the pose's pitch survives; its yaw is replaced and its roll is set to zero.
    turned.SetLocalEulerAngles(Vector3(pitch, _angleDeltaX, 0.0f));
}

} // namespace Quorvel
