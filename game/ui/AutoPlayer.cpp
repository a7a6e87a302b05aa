#include "game/ui/AutoPlayer.h"

#include "game/core/DataManager.h"
#include "game/core/Map.h"
#include "game/core/Score.h"
#include "game/player/Character.h"
#include "game/player/Player.h"
#include "game/services/GdprManager.h"
#include "game/services/QVManager.h"
#include "game/services/RateManager.h"
#include "game/services/SettingManager.h"
#include "game/services/sdk/HouseAdSdk.h"
#include "game/services/sdk/HouseAdView.h"
#include "game/ui/MenuHome.h"
#include "game/ui/MenuLose.h"
#include "game/ui/MenuWin.h"

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cstddef>
#include <cmath>
#include <limits>

namespace Quorvel {

using namespace Engine;

QV_REGISTER_COMPONENT(AutoPlayer)

namespace {

constexpr int LANES = static_cast<int>(2.0f * Player::MAX_X / AutoPlayer::LANE_STEP + 0.5f) + 1;
constexpr int ROWS_AHEAD = static_cast<int>(AutoPlayer::HORIZON / AutoPlayer::ROW_STEP);
constexpr int ROWS_BEHIND = 8;
constexpr float OBSTACLE_HEIGHT = 0.5f; // centre of the clearance sphere above the track
constexpr float GROUND_RAY_LIFT = 0.1f;
constexpr float GROUND_RAY_LENGTH = 1.0f;
constexpr float BLOCKED = std::numeric_limits<float>::infinity();
// Plan costs: sideways movement, passing right beside something, and hugging the track's edges.
constexpr float MOVE_COST = 1.0f;
constexpr float BESIDE_COST = 0.6f;
constexpr float EDGE_COST = 0.05f;
constexpr float LATE_MOVE_COST = 0.04f; // per row ahead
// Where the finger goes down and how far it may wander before it lifts and starts again in the middle.
constexpr float FINGER_HEIGHT = 0.72f; // of the screen height, from the top
constexpr float FINGER_MARGIN = 0.08f; // of the screen width, on each side
constexpr double PRESS_AGAIN_AFTER = 2.0; // real seconds before a press that led nowhere is repeated

} // namespace

void AutoPlayer::Describe(TypeDescription<AutoPlayer>& d)
{
    d.Field("steer", &AutoPlayer::steer).Field("buttonDelay", &AutoPlayer::buttonDelay);
}

void AutoPlayer::OnStart()
{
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
        _runStart = Time::GameTime();
        _diamondsAtStart = Score::Instance()->GetScore();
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
        break;
    case Game::States::None:
        break;
    }
}

void AutoPlayer::OnUpdate(float dt)
{
    // Real time: a full-screen ad stops the game's clock.
    const double now = Time::RealtimeSinceStartup();
    if (HandleOverlays(now)) {
        ReleaseFinger();
        return;
    }
    const Game::States state = GAME->GetState();
    if (state != _seenState) {
        _seenState = state;
        _stateSince = now;
        _lastPress = -1.0;
        ReleaseFinger();
    }
    switch (state) {
    case Game::States::Home:
        if (auto* home = dynamic_cast<MenuHome*>(GAME->menuHome.Get()))
            PressWhenDue(home->bPlay.Get(), now);
        break;
    case Game::States::Win:
        if (auto* win = dynamic_cast<MenuWin*>(GAME->menuWin.Get()))
            PressWhenDue(win->bNext.Get(), now);
        break;
    case Game::States::Lose:
        if (auto* lose = dynamic_cast<MenuLose*>(GAME->menuLose.Get()))
            PressWhenDue(lose->bRetry.Get(), now);
        break;
    case Game::States::Playing:
        if (Character* runner = PLAYER ? PLAYER->GetCurrentCharacter() : nullptr; runner && steer)
            Steer(*runner, dt);
        break;
    case Game::States::None:
        break;
    }
}

bool AutoPlayer::HandleOverlays(double now)
{
    Button* close = nullptr;
    bool shown = false;
    if (GameUtils::HouseAdView* ad = GameUtils::HouseAdSdk::Instance().FullscreenView(); ad && !ad->IsClosed()) {
        shown = true;
        close = ad->CloseButton() ? ad->CloseButton() : ad->SkipButton();
    } else if (GameUtils::QVManager* framework = QVMANAGER.Get()) {
        // The framework's panels, answered the quickest way: accept, not now, close.
        if (GameUtils::GdprManager* consent = framework->gdprManager.Get(); consent && consent->IsShow()) {
            shown = true;
            close = consent->bAcceptAll.Get();
        } else if (GameUtils::RateManager* rate = framework->rateManager.Get(); rate && rate->IsShow()) {
            shown = true;
            close = rate->bLater.Get();
        } else if (GameUtils::SettingManager* settings = framework->settingManager.Get();
                   settings && settings->IsShow()) {
            shown = true;
            close = settings->bClose.Get();
        }
    }
    if (!shown) {
        _overlaySince = -1.0;
        return false;
    }
    if (_overlaySince < 0.0)
        _overlaySince = now;
    if (now - _overlaySince >= buttonDelay && (_lastPress < 0.0 || now - _lastPress >= PRESS_AGAIN_AFTER) &&
        Tap(close))
        _lastPress = now;
    return true;
}

void AutoPlayer::PressWhenDue(Button* button, double now)
{
    if (now - _stateSince < buttonDelay)
        return;
    if (_lastPress >= 0.0 && now - _lastPress < PRESS_AGAIN_AFTER)
        return;
    if (Tap(button))
        _lastPress = now;
}

bool AutoPlayer::Tap(Button* button)
{
    if (!button || !button->IsInteractable())
        return false;
    const RectTransform* rect = button->GetComponent<RectTransform>();
    if (!rect)
        return false;
    Input::SimulateTap(rect->ScreenRect().Center());
    return true;
}

void AutoPlayer::ReleaseFinger()
{
    if (!_fingerDown)
        return;
    Input::SimulatePointer(PointerPhase::Up, _finger, 1);
    _fingerDown = false;
}

float AutoPlayer::LaneX(int lane)
{
    return -Player::MAX_X + static_cast<float>(lane) * LANE_STEP;
}

bool AutoPlayer::IsClear(float x, float z, uint32_t groundMask)
{
    // Obstacles are solid colliders tagged "Obstacle"; the runner's own trigger and the finish are triggers.
    const uint32_t notGround = ~groundMask;
    for (Collider* collider : Physics::OverlapSphere(Vector3(x, OBSTACLE_HEIGHT, z), CLEARANCE, notGround,
                                                     QueryTriggerInteraction::Ignore))
        if (collider->GetGameObject().CompareTag("Obstacle"))
            return false;
    // The runner falls where the ray under its centre finds nothing; look a little to each side too.
    for (float side : {-GROUND_MARGIN, 0.0f, GROUND_MARGIN})
        if (!Physics::Raycast(Vector3(x + side, GROUND_RAY_LIFT, z), Vector3(0.0f, -1.0f, 0.0f), GROUND_RAY_LENGTH,
                              groundMask))
            return false;
    return true;
}

bool AutoPlayer::Cell(int lane, int row, uint32_t groundMask)
{
    const int index = row - _rowOrigin;
    if (index < 0)
        return true; // far behind: never planned through
    const size_t needed = static_cast<size_t>(index + 1) * LANES;
    if (_cells.size() < needed)
        _cells.resize(needed, -1);
    int8_t& cell = _cells[static_cast<size_t>(index) * LANES + static_cast<size_t>(lane)];
    if (cell < 0)
        cell = IsClear(LaneX(lane), static_cast<float>(row) * ROW_STEP, groundMask) ? 1 : 0;
    return cell == 1;
}

void AutoPlayer::ResetCells(int firstRow)
{
    _mapId = GAME->map ? GAME->map->GetGameObject().Id() : ObjectId{};
    _rowOrigin = firstRow - ROWS_BEHIND;
    _cells.clear();
    _watched.clear();
    if (!GAME->map)
        return;
    for (Collider* collider : GAME->map->GetGameObject().GetComponentsInChildren<Collider>(true))
        if (!collider->IsTrigger() && collider->GetGameObject().CompareTag("Obstacle"))
            _watched.push_back({collider, collider->GetTransform().WorldVersion(), collider->Bounds()});
}

void AutoPlayer::RefreshMovedObstacles()
{
    for (size_t i = 0; i < _watched.size();) {
        WatchedObstacle& watched = _watched[i];
        if (!watched.collider) {
            ForgetRows(watched.bounds);
            watched = _watched.back();
            _watched.pop_back();
            continue;
        }
        const uint32_t version = watched.collider->GetTransform().WorldVersion();
        if (version != watched.version) {
            ForgetRows(watched.bounds);
            watched.version = version;
            watched.bounds = watched.collider->Bounds();
            ForgetRows(watched.bounds);
        }
        ++i;
    }
}

void AutoPlayer::ForgetRows(const Bounds& bounds)
{
    const int from = static_cast<int>(std::floor((bounds.Min().z - CLEARANCE) / ROW_STEP)) - _rowOrigin;
    const int to = static_cast<int>(std::ceil((bounds.Max().z + CLEARANCE) / ROW_STEP)) - _rowOrigin;
    const int rows = static_cast<int>(_cells.size()) / LANES;
    for (int row = std::max(from, 0); row <= std::min(to, rows - 1); ++row)
        std::fill_n(_cells.begin() + static_cast<std::ptrdiff_t>(row) * LANES, LANES, int8_t(-1));
}

float AutoPlayer::PlanTarget(Character& runner)
{
    const Vector3 position = runner.GetTransform().Position();
    // Row 0 is the one at or just behind the runner: its clearance reaches back over the runner's heels.
    const int firstRow = static_cast<int>(std::floor(position.z / ROW_STEP));
    const ObjectId mapId = GAME->map ? GAME->map->GetGameObject().Id() : ObjectId{};
    if (!(mapId == _mapId) || firstRow < _rowOrigin)
        ResetCells(firstRow);
    else
        RefreshMovedObstacles();
    const uint32_t ground = runner.mask;
    // How many lanes a row further the plan may shift, at the runner's speed.
    const float speed = std::max(runner.speed, 0.1f);
    const int reach = std::max(1, static_cast<int>(PLAN_SIDE_SPEED * ROW_STEP / speed / LANE_STEP + 1e-3f));

    // The cheapest way from each lane of each row to the end of the horizon, worked out from the far end back:
    // cost[row][lane], and the lane of the next row that way goes to.
    std::vector<float> cost(static_cast<size_t>(ROWS_AHEAD + 1) * LANES, BLOCKED);
    std::vector<int> way(cost.size(), -1);
    std::vector<bool> clear(cost.size(), false);
    auto at = [](int row, int lane) { return static_cast<size_t>(row * LANES + lane); };
    for (int row = 0; row <= ROWS_AHEAD; ++row)
        for (int lane = 0; lane < LANES; ++lane)
            clear[at(row, lane)] = Cell(lane, firstRow + row, ground);
    for (int lane = 0; lane < LANES; ++lane)
        if (clear[at(ROWS_AHEAD, lane)])
            cost[at(ROWS_AHEAD, lane)] = 0.0f;
    // A move costs a little more the later it is made, so the way dodges early rather than at the last moment.
    auto moveCost = [](int row, int steps) {
        return MOVE_COST * LANE_STEP * static_cast<float>(steps) * (1.0f + LATE_MOVE_COST * static_cast<float>(row));
    };
    // Straight on, or sideways into the next row with every lane on the way clear.
    auto bestFrom = [&](int row, int lane, float& best, int& to) {
        best = BLOCKED;
        to = -1;
        if (clear[at(row + 1, lane)]) {
            best = cost[at(row + 1, lane)];
            to = lane;
        }
        for (int dir : {-1, 1}) {
            for (int step = 1; step <= reach; ++step) {
                const int next = lane + dir * step;
                if (next < 0 || next >= LANES || !clear[at(row + 1, next)])
                    break;
                const float total = cost[at(row + 1, next)] + moveCost(row, step);
                if (total < best) {
                    best = total;
                    to = next;
                }
            }
        }
    };
    for (int row = ROWS_AHEAD - 1; row >= 0; --row) {
        for (int lane = 0; lane < LANES; ++lane) {
            if (!clear[at(row, lane)])
                continue;
            float best = BLOCKED;
            int to = -1;
            bestFrom(row, lane, best, to);
            if (to < 0)
                continue;
            const bool beside =
                (lane > 0 && !clear[at(row, lane - 1)]) || (lane + 1 < LANES && !clear[at(row, lane + 1)]);
            cost[at(row, lane)] = best + (beside ? BESIDE_COST * ROW_STEP : 0.0f) +
                                  EDGE_COST * ROW_STEP * std::fabs(LaneX(lane)) / Player::MAX_X;
            way[at(row, lane)] = to;
        }
    }

    // From the lane the runner is in (whatever its own row holds), the first lane of the cheapest way.
    const int here = std::clamp(static_cast<int>(std::lround((position.x + Player::MAX_X) / LANE_STEP)), 0, LANES - 1);
    int lane = -1;
    float best = BLOCKED;
    for (int candidate = std::max(0, here - reach); candidate <= std::min(LANES - 1, here + reach); ++candidate) {
        bool reachable = clear[at(0, candidate)];
        for (int between = std::min(here, candidate); reachable && between <= std::max(here, candidate); ++between)
            reachable = clear[at(0, between)] || between == here;
        if (!reachable)
            continue;
        const float total = cost[at(0, candidate)] + moveCost(0, std::abs(candidate - here));
        if (total < best) {
            best = total;
            lane = candidate;
        }
    }
    if (lane < 0) {
        // Boxed in within the horizon: head for the lane that stays clear the longest.
        int longest = -1;
        for (int candidate = 0; candidate < LANES; ++candidate) {
            int rows = 0;
            while (rows <= ROWS_AHEAD && clear[at(rows, candidate)])
                ++rows;
            if (rows > longest || (rows == longest && std::abs(candidate - here) < std::abs(lane - here))) {
                longest = rows;
                lane = candidate;
            }
        }
        return LaneX(lane);
    }
    // Toward the lane the way takes into the next row: moving later than that is what the plan ruled out.
    if (way[at(0, lane)] >= 0)
        lane = way[at(0, lane)];
    return LaneX(lane);
}

void AutoPlayer::Steer(Character& runner, float dt)
{
    _targetX = PlanTarget(runner);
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
