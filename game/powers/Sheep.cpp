/*
 * Makes a sheep graze until the runner comes near, then flee until it is killed. A repeating check
 * looks up the runner and raises _move once; from then on OnUpdate does the steering and moving
 * each frame. _killed overrides both, so neither acts after Kill.
 */
#include "game/powers/Sheep.h"

#include "game/core/Game.h"
#include "game/core/Map.h"
#include "game/core/Score.h"
#include "game/player/Character.h"
#include "game/player/Player.h"
#include "game/player/SuperTool.h"
#include "game/services/QVManager.h"
#include "game/services/SoundManager.h"

#include "engine/anim/Animator.h"
#include "engine/assets/TypeDescription.h"
#include "engine/base/Math.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

#include <algorithm>

namespace Quorvel {

using namespace Engine;

QV_REGISTER_COMPONENT(Sheep)

void Sheep::Describe(TypeDescription<Sheep>& d)
{
    d.Field("_fxPoof", &Sheep::_fxPoof).Method("CheckPlayerDist", &Sheep::CheckPlayerDist);
}

void Sheep::OnStart()
{
    _anim = GetComponentInChildren<Animator>();
    target = Target();
    CallRepeating("CheckPlayerDist", CHECK_INTERVAL, CHECK_INTERVAL);
}

Transform* Sheep::Target()
{
    // An object whose destruction is already requested can still be reached through the reference,
    // so it counts as gone.
    if (target && !target->GetGameObject().IsDestroyRequested())
        return target.Get();
    if (PLAYER)
        if (Character* runner = PLAYER->GetCurrentCharacter())
            if (!runner->GetGameObject().IsDestroyRequested())
                return &runner->GetTransform();
    GameObject* tagged = GameObject::FindWithTag("Player");
    return tagged && !tagged->IsDestroyRequested() ? &tagged->GetTransform() : nullptr;
}

void Sheep::CheckPlayerDist()
{
    if (_move || _killed)
        return;
    target = Target();
    if (!target)
        return;
    // At exactly 10 units the sheep still grazes.
    if (glm::distance(target->Position(), GetTransform().Position()) >= RUN_AWAY_DIST)
        return;
    _move = true;
    if (_anim)
        _anim->SetTrigger("Run");
    QVMANAGER->soundManager->PlayEffect("Sheep", 1.0f, "", 0.03f);
}

void Sheep::OnUpdate(float dt)
{
    if (!_move || _killed || !target)
        return;
    Transform& own = GetTransform();
    // Aiming 100 units ahead of the runner keeps the sheep nearly parallel to the runner's line: 2
    // units to the side and 8 ahead, it drifts in by 2 over 92.
    SuperTool::TurnToPoint(own, target->Position() + target->Forward() * 100.0f, TURN_SPEED);
    Vector3 position = own.Position() + own.Forward() * (MOVE_SPEED * dt);
    // Only x is limited; a sheep pressed against the edge keeps moving forward.
    position.x = std::clamp(position.x, -Player::MAX_X, Player::MAX_X);
    own.SetPosition(position);
}

void Sheep::Kill()
{
    if (_killed)
        return;
    // Raised before anything else, so a repeated call cannot score twice.
    _killed = true;
    // Copied before the destroy request, because the poof is placed from it afterwards.
    const Vector3 position = GetTransform().Position();
    Object::Destroy(&GetGameObject());
    if (_fxPoof)
        _fxPoof->Instantiate(position + Vector3(0.0f, 0.0f, 1.0f), Math::Identity(),
                             GAME && GAME->map ? &GAME->map->GetTransform() : nullptr);
    if (Score* score = Score::Instance().Get())
        score->AddScore(KILL_SCORE);
}

} // namespace Quorvel
