#include "game/core/Game.h"

#include "game/core/DataManager.h"
#include "game/core/Map.h"
#include "game/core/ResourcesManager.h"
#include "game/core/Score.h"
#include "game/core/WorldBending.h"
#include "game/pickups/BonusManager.h"
#include "game/services/ABTestingManager.h"
#include "game/services/QVManager.h"
#include "game/ui/AMenu.h"

#include "engine/assets/TypeDescription.h"
#include "engine/scene/GameObject.h"
#include "engine/base/Log.h"


namespace Quorvel {

QV_REGISTER_COMPONENT(Game)

void Game::Describe(Engine::TypeDescription<Game>& d)
{
    d.Field("menuHome", &Game::menuHome)
        .Field("menuGame", &Game::menuGame)
        .Field("menuLose", &Game::menuLose)
        .Field("menuWin", &Game::menuWin)
        .Field("menuSkins", &Game::menuSkins)
        .Field("bonusManager", &Game::bonusManager);
}

void Game::OnStart()
{
    bending = GetComponent<WorldBending>();
    Score::Instance()->SetScore(DATAMANAGER->GetGems());
    SetState(States::Home);
}

void Game::OnApplicationPause(bool paused)
{
    // A paused game may be closed without ever coming back.
    if (paused)
        SaveDiamonds();
}

void Game::OnApplicationQuit()
{
    QVBehaviour::OnApplicationQuit();
    SaveDiamonds();
}

void Game::SaveDiamonds()
{
    // Before the first start the counter still holds its scene value, not the player's diamonds.
    if (_state == States::None || !DATAMANAGER || !Score::Instance())
        return;
    DATAMANAGER->SetGems(Score::Instance()->GetScore());
}

void Game::SetState(States v)
{
    if (v == _state)
        return;
    _state = v;
    onStateChange.Raise(v);
    // The actions are those of `v` even when a listener has moved the state on meanwhile.
    switch (v) {
    case States::Home:
        // Only the display: diamonds of a lost attempt stay in the counter until the next save.
        Score::Instance()->UpdateScore();
        HideAllMenus();
        menuHome->Display();
        Reset();
        // The home screen registers Init by name; the game knows its screens only as menus.
        menuHome->CallMethod("Init");
        break;
    case States::Playing:
        QVMANAGER->OnGameStarted(DATAMANAGER->GetLevel());
        HideAllMenus();
        menuGame->Display();
        break;
    case States::Lose:
        QVMANAGER->OnGameFinished(false, 0.0f);
        HideAllMenus();
        menuLose->Display();
        break;
    case States::Win:
        // The next reset picks the next map instead of replaying this one.
        RESOURCESMANAGER->mapLast = nullptr;
        QVMANAGER->OnGameFinished(true, 0.0f);
        if (useMapBonus)
            useMapBonus = false;
        else
            DATAMANAGER->NextLevel();
        HideAllMenus();
        menuWin->Display();
        SaveDiamonds();
        break;
    case States::None:
        break;
    }
}

void Game::HideAllMenus()
{
    menuHome->Hide();
    menuGame->Hide();
    menuLose->Hide();
    if (menuSkins)
        menuSkins->Hide();
    menuWin->Hide();
}

void Game::Reset()
{
    if (map)
        Engine::Object::Destroy(&map->GetGameObject());
    bending->Reset();
    PlaceMap(RESOURCESMANAGER->GetMap());
    OnReset.Raise();
}

void Game::SetBonusMap(const Engine::TemplateRef& bonusMap)
{
    useMapBonus = true;
    if (map)
        Engine::Object::Destroy(&map->GetGameObject());
    PlaceMap(bonusMap);
}

void Game::PlaceMap(const Engine::TemplateRef& mapTemplate)
{
    map = nullptr;
    if (!mapTemplate) {
        Engine::Log::Error("Game: no map to place for level " + std::to_string(DATAMANAGER->GetLevel()));
        return;
    }
    if (Engine::GameObject* instance = mapTemplate->Instantiate(&GetTransform()))
        map = instance->GetComponent<Map>();
}

bool Game::IsPlayerSample(const char* test)
{
    return QVMANAGER->abTestingManager->IsPlayerSample(test);
}

bool Game::AB_Bonuses()
{
    return IsPlayerSample("bonuses");
}

bool Game::AB_Upgrades() const
{
    const GameUtils::QVManager* framework = QVMANAGER.Get();
    return framework && framework->qvConfig && framework->qvConfig->Upgrades;
}

bool Game::AB_Prevision()
{
    return IsPlayerSample("prevision");
}

bool Game::AB_CustomMapsOrder()
{
    return IsPlayerSample("custom_maps_order");
}

bool Game::AB_BetterObstacle()
{
    return IsPlayerSample("better_obstacle");
}

} // namespace Quorvel
