/*
 * Turns the character into a growing, accelerating rhino and back. Use runs the base steps, then
 * starts three routines that ramp field of view, character speed and animation playback along the
 * same curve over _duration. Clear stops those routines and puts the view, size, flags and
 * playback back. UpSpeed and RhinoStomp are reached by name and only spawn effects or shake the
 * camera.
 */
#include "game/powers/RhinoPower.h"

#include "game/core/Game.h"
#include "game/core/Map.h"
#include "game/player/Cam.h"
#include "game/player/Character.h"
#include "game/player/SuperTool.h"

#include "engine/anim/Animator.h"
#include "engine/assets/TypeDescription.h"
#include "engine/scene/Transform.h"
#include "engine/render/Camera.h"

namespace Quorvel {

using namespace Engine;

QV_REGISTER_COMPONENT(RhinoPower)

void RhinoPower::Describe(TypeDescription<RhinoPower>& d)
{
    d.Field("fxUp", &RhinoPower::fxUp)
        .Field("fxSmoke", &RhinoPower::fxSmoke)
        .Field("_curve", &RhinoPower::_curve)
        .Field("_upDelay", &RhinoPower::_upDelay)
        .Method("UpSpeed", &RhinoPower::UpSpeed)
        .Method("RhinoStomp", &RhinoPower::RhinoStomp);
}

void RhinoPower::Use()
{
    // Both scale targets are absolute, 2 here and 1 in Clear, so repeated uses do not multiply the
    // size.
    _character->TweenScale(Vector3(SCALE), SCALE_TIME);
    _character->breaker = true;
    _character->invincible = true;
    Power::Use();
    CAM->Near();
    CAM->SpeedEffect();
    // Never cancelled: between uses it finds the rhino idle and does nothing.
    CallRepeating("UpSpeed", 1.0f, _upDelay);

    Camera& camera = *CAM->qvCamera;
    const float fieldOfView = camera.fieldOfView;
    // The capture refers to the camera object itself, not to this function's local name, so it
    // stays valid after Use returns. A view of 60 is ramped towards 90.
    StartRoutine(SuperTool::MoveValue([&camera](float value) { camera.fieldOfView = value; }, _curve, fieldOfView,
                                      fieldOfView + FIELD_OF_VIEW_GAIN, _duration));
    Character* character = _character.Get();
    // Read after Power::Use(), so the ramp starts from the speed the base step left: 20 would
    // climb towards 60.
    StartRoutine(SuperTool::MoveValue([character](float value) { character->speed = value; }, _curve,
                                      character->speed, character->speed + SPEED_GAIN, _duration));
    Animator* animator = _character->_Animator();
    StartRoutine(SuperTool::MoveValue([animator](float value) { animator->speed = value; }, _curve, animator->speed,
                                      animator->speed + PLAYBACK_GAIN, _duration));
}

void RhinoPower::UpSpeed()
{
    if (!InUse() || !fxUp)
        return;
    fxUp->Instantiate(GetTransform().Position() + Vector3(0.0f, 4.0f, 0.0f), fxUp->LocalRotation(),
                      &_character->GetTransform());
}

void RhinoPower::RhinoStomp()
{
    CAM->CamShakeLight();
    // The dust is a child of the map, not of the character, so it does not run along with the
    // rhino.
    if (GAME->AB_BetterStart() && fxSmoke && GAME->map)
        fxSmoke->Instantiate(_character->GetTransform().Position(), fxSmoke->LocalRotation(),
                             &GAME->map->GetTransform());
}

void RhinoPower::Clear()
{
    if (!InUse())
        return;
    Power::Clear();
    // Stopped before the view and playback are restored, otherwise a ramp still under way would
    // write its own value over them.
    StopAllRoutines();
    // The scene's own view, not a fixed angle: a camera set up narrower must not stay widened.
    CAM->qvCamera->fieldOfView = CAM->initFieldOfView;
    _character->TweenScale(Vector3(1.0f), SCALE_TIME);
    _character->breaker = false;
    _character->_Animator()->speed = 1.0f;
    _character->invincible = false;
}

} // namespace Quorvel
