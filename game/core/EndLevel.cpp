#include "game/core/EndLevel.h"

#include "game/core/Game.h"

#include "engine/assets/TypeDescription.h"
#include "engine/scene/GameObject.h"

namespace Quorvel {

QV_REGISTER_COMPONENT(EndLevel)

void EndLevel::Describe(Engine::TypeDescription<EndLevel>& d)
{
    d.Field("_isEnd", &EndLevel::_isEnd);
}

void EndLevel::OnStart()
{
    // With the level-end variant off (AB_End is fixed to false) every section goes, whatever `_isEnd` says.
    if (GAME->AB_End() && _isEnd)
        return;
    GetGameObject().SetActive(false);
}

} // namespace Quorvel
