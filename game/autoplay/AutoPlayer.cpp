#include "game/autoplay/AutoPlayer.h"

#include "game/pickups/BonusManager.h"

#include "game/core/DataManager.h"
#include "game/core/Map.h"
#include "game/core/Score.h"
#include "game/player/Character.h"
#include "game/player/Player.h"
#include "game/powers/Power.h"

#include "engine/assets/TypeDescription.h"
#include "engine/base/Screen.h"
#include "engine/base/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

#include <algorithm>
#include <cmath>

namespace Quorvel {

using namespace Engine;

QV_REGISTER_COMPONENT(AutoPlayer)

namespace {
// Where the finger goes down and how far it may wander before it lifts and starts again in the middle.
constexpr float FINGER_HEIGHT = 0.72f; // of the screen height, from the top
constexpr float FINGER_MARGIN = 0.08f; // of the screen width, on each side
// Before the play: the stretch of track whose moving obstacles it watches go round first (the later ones it
// learns on the way).
constexpr float START_WATCH = 60.0f;
} // namespace

void AutoPlayer::Describe(TypeDescription<AutoPlayer>& d)
{
    d.Field("steer", &AutoPlayer::steer)
        .Field("takePickups", &AutoPlayer::takePickups)
        .Field("buttonDelay", &AutoPlayer::buttonDelay);
}

bool AutoPlayer::IsClear(float x, float z, uint32_t groundMask, bool heavy)
{
    return LanePlanner::IsClear(x, z, groundMask, heavy);
}

bool AutoPlayer::IsMoving(const Collider& collider)
{
    return MoverPredictor::IsMoving(collider);
}

void AutoPlayer::OnStart()
{
    _menus.purchased = [this](const Purchase& purchase) { onPurchase.Raise(purchase); };
    GAME->onStateChange.Subscribe(this, [this](Game::States state) { OnStateChange(state); });
}

void AutoPlayer::OnStateChange(Game::States state)
{
    switch (state) {
    case Game::States::Playing:
        _running = true;
        _current = {};
        _current.level = DATAMANAGER->GetLevel();
        _current.map = GAME->map ? GAME->map->GetGameObject().Name() : std::string();
        if (GAME->bonusManager)
            for (int i = 1; i < BonusManager::COUNT && _current.bonus.empty(); ++i)
                if (GAME->bonusManager->GetBonus(static_cast<BonusManager::Bonus>(i)))
                    _current.bonus = BonusManager::Name(static_cast<BonusManager::Bonus>(i));
        if (_current.bonus.empty() && _menus.BonusAnswer() == "declined")
            _current.bonus = "declined";
        _runStart = Time::GameTime();
        _diamondsAtStart = Score::Instance()->GetScore();
        _planner.ForgetPower();
        break;
    case Game::States::Win:
    case Game::States::Lose:
        if (!_running)
            break;
        _running = false;
        _current.won = state == Game::States::Win;
        _current.seconds = Time::GameTime() - _runStart;
        _current.totalDiamonds = Score::Instance()->GetScore();
        _current.diamonds = _current.totalDiamonds - _diamondsAtStart;
        _attempts.push_back(_current);
        onAttempt.Raise(_attempts.back());
        break;
    case Game::States::Home:
        // Back home in the middle of a run: abandoned, neither won nor lost.
        _running = false;
        _menus.ReturnedHome();
        break;
    case Game::States::None:
        break;
    }
}

void AutoPlayer::OnUpdate(float dt)
{
    _menus.shop = shop;
    _menus.buttonDelay = buttonDelay;
    _planner.takePickups = takePickups;
    // From the moment a map appears, in every state: its obstacles move while the home screen shows.
    const Character* watching = PLAYER ? PLAYER->GetCurrentCharacter() : nullptr;
    _movers.Watch(GAME && GAME->map ? &GAME->map->GetGameObject() : nullptr, Time::GameTime(),
                  watching ? watching->GetTransform().Position().z : 0.0f);
    // Real time: a full-screen ad stops the game's clock.
    const double now = Time::RealtimeSinceStartup();
    if (_menus.HandleOverlays(now)) {
        ReleaseFinger();
        return;
    }
    const Game::States state = GAME->GetState();
    if (_menus.See(state, now))
        ReleaseFinger();
    if (state != Game::States::Playing) {
        _menus.Drive(state, now, _movers.Learned(START_WATCH));
        return;
    }
    if (Character* runner = PLAYER ? PLAYER->GetCurrentCharacter() : nullptr) {
        WatchPower(*runner);
        if (steer)
            Steer(*runner, dt);
    }
}

void AutoPlayer::WatchPower(Character& runner)
{
    if (_watchedRunner.Get() != &runner) {
        _watchedRunner = &runner;
        _planner.ForgetPower();
        runner.OnSetPower.Subscribe(this, [this](PowerType kind) {
            const Character* character = _watchedRunner.Get();
            _planner.PowerStarted(kind, Time::GameTime(), character ? character->GetTransform().Position().z : 0.0f);
            if (_running)
                _current.powers.emplace_back(PowerTypeName(kind));
        });
    }
    _planner.FollowPower(runner.breaker, runner.speed, Time::GameTime());
}

void AutoPlayer::ReleaseFinger()
{
    if (!_fingerDown)
        return;
    Input::SimulatePointer(PointerPhase::Up, _finger, 1);
    _fingerDown = false;
}

void AutoPlayer::Steer(Character& runner, float dt)
{
    Map* map = GAME->map.Get();
    _targetX = _planner.PlanTarget(map ? &map->GetGameObject() : nullptr, LanePlanner::Runner::Of(runner, Time::GameTime()),
                                   _movers);
    // A leap holds the runner's place across: a drag now would only shift it off the finger afterwards.
    if (_planner.Leaping(Time::GameTime()))
        return;
    const float x = runner.GetTransform().Position().x;
    const float maxStep = MAX_SIDE_SPEED * dt;
    const float move = std::clamp(_targetX - x, -maxStep, maxStep);
    // The drag that moves the runner by `move`: the player turns pixels into units by the screen's height.
    const float pixels = move * ScreenScaleH() / Player::DRAG_FACTOR;
    const float width = static_cast<float>(Screen::Width());
    const float lo = width * FINGER_MARGIN;
    const float hi = width * (1.0f - FINGER_MARGIN);
    if (!_fingerDown) {
        _finger = Vector2(width * 0.5f, static_cast<float>(Screen::Height()) * FINGER_HEIGHT);
        Input::SimulatePointer(PointerPhase::Down, _finger, 1);
        _fingerDown = true;
    }
    if (std::fabs(pixels) < 0.5f)
        return;
    if (_finger.x + pixels < lo || _finger.x + pixels > hi) {
        // Out of room on the screen: lift the finger; it comes down in the middle next frame.
        ReleaseFinger();
        return;
    }
    _finger.x += pixels;
    Input::SimulatePointer(PointerPhase::Move, _finger, 1);
}

} // namespace Quorvel
