#include "game/ui/AutoPlayer.h"

#include "game/core/DataManager.h"
#include "game/core/ResourcesManager.h"
#include "game/core/Map.h"
#include "game/core/Score.h"
#include "game/obstacles/Ice.h"
#include "game/obstacles/ObstacleFall.h"
#include "game/obstacles/ObstacleMove.h"
#include "game/obstacles/ObstacleRotate.h"
#include "game/obstacles/ObstacleSwing.h"
#include "game/pickups/Diamond.h"
#include "game/player/Character.h"
#include "game/player/Player.h"
#include "game/services/GdprManager.h"
#include "game/services/QVManager.h"
#include "game/services/RateManager.h"
#include "game/services/SettingManager.h"
#include "game/services/sdk/HouseAdSdk.h"
#include "game/services/sdk/HouseAdView.h"
#include "game/progression/MenuSkins.h"
#include "game/progression/MenuSkinsButton.h"
#include "game/progression/SkinManager.h"
#include "game/ui/MenuHome.h"
#include "game/ui/MenuLose.h"
#include "game/ui/MenuWin.h"

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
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

// Moving obstacles.
constexpr float RISK_COST = 2.0f;        // per row passed inside the safe room of a moving obstacle
constexpr float NEAR_COST = 0.6f;        // per row inside the wide room
constexpr double HISTORY_SECONDS = 14.0; // poses kept; the slowest obstacle repeats well within it
constexpr double MIN_PERIOD = 0.5;
constexpr double SEARCH_WINDOW = 1.0;    // the motion matched against earlier motion, at least
constexpr double MAX_SEARCH_WINDOW = 3.0;
constexpr float MIN_TRAVEL = 0.5f;       // a window must hold this much motion to be told apart from a rest
constexpr float MATCH = 0.15f;           // mean distance, units, of poses that count as the same (a crusher trembles)
constexpr double START_SKIP = 1.2;       // an obstacle's first moves may differ from its round
constexpr double REFINE_SPAN = 0.3;      // seconds past the first fitting lag where the round may lie
constexpr double CHECK_WINDOW = 4.0;     // the latest motion a known round must keep fitting
constexpr double SEARCH_EVERY = 0.5;     // game seconds between two searches or checks of one obstacle
constexpr float WATCH_AHEAD = 90.0f;     // obstacles further ahead than this are recorded but not searched yet
constexpr float WATCH_BEHIND = 4.0f;     // obstacles this far behind the runner are done with
// The runner's body when its template has no box to read it from.
constexpr float BODY_HEIGHT = 1.7f;
constexpr float BODY_HALF_WIDTH = 0.3f;
constexpr float BODY_HALF_DEPTH = 0.25f;
constexpr float BODY_ROOM_ABOVE = 0.1f;
constexpr float BODY_ROOM_ALONG = 0.1f;  // beyond the half row a cell stands for

/// Projection radius of a box with half axes `axes` on `axis`.
float Radius(const Vector3 (&axes)[3], const Vector3& axis)
{
    return std::fabs(glm::dot(axes[0], axis)) + std::fabs(glm::dot(axes[1], axis)) + std::fabs(glm::dot(axes[2], axis));
}

/// Separating axes: two boxes (centre, half axes) overlap unless one of fifteen axes parts them.
bool BoxesOverlap(const Vector3& ca, const Vector3 (&aa)[3], const Vector3& cb, const Vector3 (&ab)[3])
{
    const Vector3 d = cb - ca;
    auto parts = [&](const Vector3& axis) {
        return glm::dot(axis, axis) > 1e-12f && std::fabs(glm::dot(d, axis)) > Radius(aa, axis) + Radius(ab, axis);
    };
    for (int i = 0; i < 3; ++i)
        if (parts(aa[i]) || parts(ab[i]))
            return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (parts(glm::cross(aa[i], ab[j])))
                return false;
    return true;
}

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
        _shopVisited = false;
        break;
    case Game::States::None:
        break;
    }
}

void AutoPlayer::OnUpdate(float dt)
{
    // From the moment a map appears, in every state: its obstacles move while the home screen shows.
    WatchMovers();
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
        if (HandleShop(now))
            break;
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

int AutoPlayer::CheapestAffordable(std::string& label)
{
    int cheapest = 0;
    const int diamonds = DATAMANAGER->GetGems();
    for (const TemplateRef& character : RESOURCESMANAGER->characters) {
        const ResourcesManager::CharacterEntry entry = ResourcesManager::ReadCharacter(*character);
        if (entry.cost <= 0 || entry.cost > diamonds || DATAMANAGER->IsUnlockCharacter(entry.label))
            continue;
        if (cheapest == 0 || entry.cost < cheapest) {
            cheapest = entry.cost;
            label = entry.label;
        }
    }
    return cheapest;
}

bool AutoPlayer::HandleShop(double now)
{
    auto* skins = dynamic_cast<MenuSkins*>(GAME->menuSkins.Get());
    if (!skins)
        return false;
    if (!_pendingPurchase.label.empty()) {
        if (DATAMANAGER->IsUnlockCharacter(_pendingPurchase.label)) {
            _pendingPurchase.diamondsLeft = DATAMANAGER->GetGems();
            onPurchase.Raise(_pendingPurchase);
            _pendingPurchase = {};
        } else if (now - _lastPress > PURCHASE_TIMEOUT) {
            _pendingPurchase = {}; // the tap bought nothing: leave it at that for this visit
        } else {
            return true;
        }
    }
    if (!skins->GetGameObject().ActiveInHierarchy()) {
        std::string label;
        if (!shop || _shopVisited || CheapestAffordable(label) == 0)
            return false;
        if (auto* home = dynamic_cast<MenuHome*>(GAME->menuHome.Get()))
            PressWhenDue(home->bSkins.Get(), now);
        return true;
    }
    const std::vector<MenuSkinsButton*> buttons = skins->GetMenuSkinsButtons();
    if (buttons.empty())
        return true; // the shop builds its buttons when it first starts
    // One purchase a visit, then back to the home screen.
    std::string label;
    const int cost = shop && !_shopVisited ? CheapestAffordable(label) : 0;
    for (MenuSkinsButton* button : buttons)
        if (cost > 0 && button->Character() && button->Character()->label == label) {
            if (PressWhenDue(button->iSticker.Get(), now)) {
                _pendingPurchase = {label, cost, 0};
                _shopVisited = true;
            }
            return true;
        }
    _shopVisited = true;
    PressWhenDue(skins->bBack.Get(), now);
    return true;
}

bool AutoPlayer::PressWhenDue(Button* button, double now)
{
    if (now - _stateSince < buttonDelay)
        return false;
    if (_lastPress >= 0.0 && now - _lastPress < PRESS_AGAIN_AFTER)
        return false;
    if (!Tap(button))
        return false;
    _lastPress = now;
    return true;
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

bool AutoPlayer::IsMoving(const Collider& collider)
{
    const GameObject& object = collider.GetGameObject();
    return object.GetComponentInParent<ObstacleFall>() || object.GetComponentInParent<ObstacleMove>() ||
           object.GetComponentInParent<ObstacleRotate>() || object.GetComponentInParent<ObstacleSwing>();
}

bool AutoPlayer::IsClear(float x, float z, uint32_t groundMask, bool heavy)
{
    // Obstacles are solid colliders tagged "Obstacle"; the runner's own trigger and the finish are triggers.
    const uint32_t notGround = ~groundMask;
    for (Collider* collider : Physics::OverlapSphere(Vector3(x, OBSTACLE_HEIGHT, z), CLEARANCE, notGround,
                                                     QueryTriggerInteraction::Ignore))
        if (collider->GetGameObject().CompareTag("Obstacle") && !IsMoving(*collider))
            return false;
    // Ice lies flat on the track: a heavy runner's feet crack it, so it is kept as far off as an obstacle. It is
    // ground too (a light runner stands on it), so every layer is searched.
    if (heavy)
        for (Collider* collider : Physics::OverlapSphere(Vector3(x, 0.0f, z), CLEARANCE, LayerMask::ALL_LAYERS,
                                                         QueryTriggerInteraction::Ignore))
            if (collider->GetGameObject().GetComponent<Ice>())
                return false;
    // The runner falls where the ray under its centre finds nothing; look a little to each side too, and over
    // the stretch of track the cell stands for, since the runner slides across from one lane to the next
    // between two rows.
    for (float along : {-0.5f * ROW_STEP, 0.0f, 0.5f * ROW_STEP})
        for (float side : {-GROUND_MARGIN, 0.0f, GROUND_MARGIN})
            if (!Physics::Raycast(Vector3(x + side, GROUND_RAY_LIFT, z + along), Vector3(0.0f, -1.0f, 0.0f),
                                  GROUND_RAY_LENGTH, groundMask))
                return false;
    return true;
}

bool AutoPlayer::Cell(int lane, int row, uint32_t groundMask, bool heavy)
{
    const int index = row - _rowOrigin;
    if (index < 0)
        return true; // far behind: never planned through
    const size_t needed = static_cast<size_t>(index + 1) * LANES;
    if (_cells.size() < needed)
        _cells.resize(needed, -1);
    int8_t& cell = _cells[static_cast<size_t>(index) * LANES + static_cast<size_t>(lane)];
    if (cell < 0)
        cell = IsClear(LaneX(lane), static_cast<float>(row) * ROW_STEP, groundMask, heavy) ? 1 : 0;
    return cell == 1;
}

void AutoPlayer::ResetCells(int firstRow)
{
    _mapId = GAME->map ? GAME->map->GetGameObject().Id() : ObjectId{};
    _rowOrigin = firstRow - ROWS_BEHIND;
    _cells.clear();
    _watched.clear();
    _gems.clear();
    if (!GAME->map)
        return;
    // The moving ones are watched apart, every frame; these are the ones that stand still unless pushed.
    for (Collider* collider : GAME->map->GetGameObject().GetComponentsInChildren<Collider>(true))
        if (!collider->IsTrigger() && collider->GetGameObject().CompareTag("Obstacle") && !IsMoving(*collider))
            _watched.push_back({collider, collider->GetTransform().WorldVersion(), collider->Bounds()});
    for (Diamond* diamond : GAME->map->GetGameObject().GetComponentsInChildren<Diamond>())
        _gems.push_back({&diamond->GetGameObject(), diamond->GetTransform().Position()});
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
    if (!(mapId == _mapId) || firstRow < _rowOrigin || runner.heavy != _cellsHeavy)
        ResetCells(firstRow);
    else
        RefreshMovedObstacles();
    _cellsHeavy = runner.heavy;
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
            clear[at(row, lane)] = Cell(lane, firstRow + row, ground, runner.heavy);
    std::vector<float> risk(cost.size(), 0.0f);
    AddMovers(runner, firstRow, clear, risk);
    std::vector<float> reward(cost.size(), 0.0f);
    AddDiamonds(firstRow, reward);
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
                                  risk[at(row, lane)] * ROW_STEP +
                                  EDGE_COST * ROW_STEP * std::fabs(LaneX(lane)) / Player::MAX_X -
                                  reward[at(row, lane)];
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

void AutoPlayer::AddDiamonds(int firstRow, std::vector<float>& reward)
{
    // Collected ones are gone from the list as soon as they are on their way out.
    std::erase_if(_gems, [](const Gem& gem) { return !gem.object || gem.object->IsDestroyRequested(); });
    for (const Gem& gem : _gems) {
        const int row = static_cast<int>(std::lround(gem.position.z / ROW_STEP)) - firstRow;
        if (row < 1 || row > ROWS_AHEAD)
            continue;
        for (int lane = 0; lane < LANES; ++lane)
            if (std::fabs(LaneX(lane) - gem.position.x) <= GEM_REACH)
                reward[static_cast<size_t>(row * LANES + lane)] = GEM_VALUE;
    }
}

AutoPlayer::Pose AutoPlayer::PoseOf(const Collider& collider, double time)
{
    Pose pose;
    pose.time = time;
    if (const auto* box = dynamic_cast<const BoxCollider*>(&collider)) {
        const Matrix4& world = collider.GetTransform().LocalToWorldMatrix();
        pose.centre = Vector3(world * Vector4(box->Center(), 1.0f));
        const Vector3 half = glm::abs(box->Size()) * 0.5f;
        for (int i = 0; i < 3; ++i) {
            Vector4 axis(0.0f);
            axis[i] = half[i];
            pose.axes[i] = Vector3(world * axis);
        }
    } else {
        const Bounds bounds = collider.Bounds();
        pose.centre = bounds.center;
        for (int i = 0; i < 3; ++i) {
            pose.axes[i] = Vector3(0.0f);
            pose.axes[i][i] = bounds.extents[i];
        }
    }
    return pose;
}

const AutoPlayer::Pose& AutoPlayer::Nearest(const std::deque<Pose>& history, double time)
{
    auto after = std::lower_bound(history.begin(), history.end(), time,
                                  [](const Pose& pose, double t) { return pose.time < t; });
    if (after == history.end())
        return history.back();
    if (after != history.begin() && time - std::prev(after)->time < after->time - time)
        return *std::prev(after);
    return *after;
}

namespace {
/// How far apart two poses are: the largest distance between their centres and their axes' ends.
float Apart(const Vector3& ca, const Vector3 (&aa)[3], const Vector3& cb, const Vector3 (&ab)[3])
{
    float d = glm::distance(ca, cb);
    for (int i = 0; i < 3; ++i)
        d = std::max(d, glm::distance(ca + aa[i], cb + ab[i]));
    return d;
}
} // namespace

float AutoPlayer::Mismatch(const std::deque<Pose>& history, double lag, double from, double to, float giveUp)
{
    auto first = std::lower_bound(history.begin(), history.end(), from,
                                  [](const Pose& pose, double t) { return pose.time < t; });
    auto last = std::upper_bound(history.begin(), history.end(), to,
                                 [](double t, const Pose& pose) { return t < pose.time; });
    const auto count = std::distance(first, last);
    if (count <= 0 || first->time - lag < history.front().time)
        return std::numeric_limits<float>::infinity();
    const float budget = giveUp * static_cast<float>(count);
    float sum = 0.0f;
    auto earlier = history.begin();
    for (auto it = first; it != last; ++it) {
        const double t = it->time - lag;
        // Both run forward in time: walk the earlier one along to the pose nearest t.
        while (std::next(earlier) != history.end() && std::next(earlier)->time <= t)
            ++earlier;
        auto nearest = earlier;
        if (std::next(earlier) != history.end() && std::next(earlier)->time - t < t - earlier->time)
            nearest = std::next(earlier);
        sum += Apart(it->centre, it->axes, nearest->centre, nearest->axes);
        if (sum >= budget)
            return giveUp + 1.0f;
    }
    return sum / static_cast<float>(count);
}

void AutoPlayer::WatchMovers()
{
    Map* map = GAME ? GAME->map.Get() : nullptr;
    const ObjectId mapId = map ? map->GetGameObject().Id() : ObjectId{};
    if (!(mapId == _moversMap)) {
        _moversMap = mapId;
        _movers.clear();
        if (map)
            for (Collider* collider : map->GetGameObject().GetComponentsInChildren<Collider>(true))
                if (!collider->IsTrigger() && collider->GetGameObject().CompareTag("Obstacle") && IsMoving(*collider)) {
                    Mover mover;
                    mover.collider = collider;
                    _movers.push_back(std::move(mover));
                }
    }
    const double now = Time::GameTime();
    const Character* runner = PLAYER ? PLAYER->GetCurrentCharacter() : nullptr;
    const float runnerZ = runner ? runner->GetTransform().Position().z : 0.0f;
    for (Mover& mover : _movers) {
        if (!mover.collider || (!mover.history.empty() && mover.history.back().time >= now))
            continue;
        if (!mover.history.empty() && mover.high.z < runnerZ - WATCH_BEHIND)
            continue;
        const Pose pose = PoseOf(*mover.collider, now);
        Vector3 reach(0.0f);
        for (const Vector3& axis : pose.axes)
            reach += glm::abs(axis);
        mover.low = mover.history.empty() ? pose.centre - reach : glm::min(mover.low, pose.centre - reach);
        mover.high = mover.history.empty() ? pose.centre + reach : glm::max(mover.high, pose.centre + reach);
        mover.history.push_back(pose);
        while (mover.history.front().time < now - HISTORY_SECONDS)
            mover.history.pop_front();
        if (mover.low.z > runnerZ + WATCH_AHEAD)
            continue;
        if (mover.period <= 0.0f && now >= mover.nextSearch) {
            mover.nextSearch = now + SEARCH_EVERY;
            SearchPeriod(mover);
        } else if (mover.period > 0.0f && now >= mover.nextCheck) {
            mover.nextCheck = now + SEARCH_EVERY;
            CheckPeriod(mover);
        }
    }
}

bool AutoPlayer::SearchPeriod(Mover& mover)
{
    const std::deque<Pose>& history = mover.history;
    if (history.size() < 20)
        return false;
    const Pose& latest = history.back();
    // The motion to match: the last second, stretched back until it holds some travel (a crusher rests for a
    // second at a time, and one still stretch matches any other).
    auto travel = [&](double from) {
        float most = 0.0f;
        for (auto it = history.rbegin(); it != history.rend() && it->time >= from; ++it)
            most = std::max(most, Apart(it->centre, it->axes, latest.centre, latest.axes));
        return most;
    };
    double window = SEARCH_WINDOW;
    while (window < MAX_SEARCH_WINDOW && travel(latest.time - window) < MIN_TRAVEL)
        window += 0.25;
    if (travel(latest.time - window) < MIN_TRAVEL)
        return false;
    const double from = latest.time - window;
    const double earliest = history.front().time + START_SKIP;
    const double longest = from - earliest;
    // About a frame: the lags tried are as fine as the poses recorded.
    const double step =
        std::max(1e-3, (latest.time - history.front().time) / static_cast<double>(history.size() - 1));
    for (double lag = MIN_PERIOD; lag <= longest; lag += step) {
        if (Mismatch(history, lag, from, latest.time, MATCH) >= MATCH)
            continue;
        // The first lag that fits the window: the round is there or a little later. Rests make the valley
        // flat, so the best lag over everything seen since the start (several rounds' worth of rises and
        // slams) decides, and it must fit that too.
        double best = lag;
        float bestError = MATCH;
        for (double candidate = lag; candidate <= std::min(longest, lag + REFINE_SPAN); candidate += step) {
            const float error = Mismatch(history, candidate, earliest + candidate, latest.time, bestError);
            if (error < bestError) {
                bestError = error;
                best = candidate;
            }
        }
        if (bestError < MATCH) {
            mover.period = static_cast<float>(best);
            return true;
        }
    }
    return false;
}

void AutoPlayer::CheckPeriod(Mover& mover)
{
    // The rounds of a routine can run a frame long now and then: follow the best lag near the known one.
    const std::deque<Pose>& history = mover.history;
    const double to = history.back().time;
    const double from = std::max(to - CHECK_WINDOW, history.front().time + mover.period);
    const double step = std::max(1e-3, (to - history.front().time) / static_cast<double>(history.size() - 1));
    double best = mover.period;
    float bestError = Mismatch(history, best, from, to, MATCH);
    for (int k = -3; k <= 3; ++k) {
        const double lag = mover.period + k * step;
        const float error = k == 0 ? bestError : Mismatch(history, lag, from, to, std::min(bestError, MATCH));
        if (error < bestError) {
            bestError = error;
            best = lag;
        }
    }
    if (bestError < MATCH) {
        mover.period = static_cast<float>(best);
        return;
    }
    // It no longer moves the way it did (a motion that changed, or one that was never the real round).
    mover.period = 0.0f;
    mover.nextSearch = to;
}

const AutoPlayer::Pose* AutoPlayer::Predict(const Mover& mover, double time) const
{
    if (mover.history.empty())
        return nullptr;
    const Pose& latest = mover.history.back();
    if (time <= latest.time)
        return &latest;
    if (mover.period <= 0.0f)
        return nullptr;
    const double rounds = std::ceil((time - latest.time) / mover.period);
    const double then = time - rounds * mover.period;
    if (then < mover.history.front().time)
        return nullptr;
    return &Nearest(mover.history, then);
}

bool AutoPlayer::MoverBlocks(const Mover& mover, const Vector3& centre, const Vector3& half, double time,
                             float slack) const
{
    const Vector3 body[3] = {Vector3(half.x, 0.0f, 0.0f), Vector3(0.0f, half.y, 0.0f), Vector3(0.0f, 0.0f, half.z)};
    for (const float dt : {-slack, 0.0f, slack}) {
        const Pose* pose = Predict(mover, time + dt);
        if (!pose) {
            // Not seen to repeat yet: anywhere it has been so far.
            return glm::all(glm::lessThan(glm::abs(centre - (mover.low + mover.high) * 0.5f),
                                          half + (mover.high - mover.low) * 0.5f));
        }
        if (BoxesOverlap(centre, body, pose->centre, pose->axes))
            return true;
    }
    return false;
}

void AutoPlayer::AddMovers(const Character& runner, int firstRow, std::vector<bool>& clear,
                           std::vector<float>& risk) const
{
    if (_movers.empty())
        return;
    // The runner's body, from its trigger box; a cell stands for half a row either side of its centre line.
    float bodyY = BODY_HEIGHT * 0.5f;
    Vector3 half(BODY_HALF_WIDTH, BODY_HEIGHT * 0.5f, BODY_HALF_DEPTH);
    if (const auto* box = runner.GetComponent<BoxCollider>()) {
        const Vector3 scale = runner.GetTransform().LossyScale();
        bodyY = box->Center().y * scale.y;
        half = glm::abs(box->Size() * scale) * 0.5f;
    }
    half += Vector3(0.0f, BODY_ROOM_ABOVE, ROW_STEP * 0.5f + BODY_ROOM_ALONG);
    const Vector3 must = half + Vector3(MOVER_MARGIN, 0.0f, 0.0f);
    const Vector3 safe = half + Vector3(MOVER_SAFE_MARGIN, 0.0f, 0.0f);
    const Vector3 wide = half + Vector3(MOVER_WIDE_MARGIN, 0.0f, 0.0f);

    const Vector3 position = runner.GetTransform().Position();
    const float speed = std::max(runner.speed, 0.1f);
    const double now = Time::GameTime();
    for (const Mover& mover : _movers) {
        if (!mover.collider || mover.history.empty())
            continue;
        const int from = std::max(0, static_cast<int>(std::floor((mover.low.z - half.z) / ROW_STEP)) - firstRow);
        const int to = std::min(ROWS_AHEAD, static_cast<int>(std::ceil((mover.high.z + half.z) / ROW_STEP)) - firstRow);
        for (int row = from; row <= to; ++row) {
            const float z = static_cast<float>(firstRow + row) * ROW_STEP;
            const double when = now + std::max(0.0f, z - position.z) / speed;
            for (int lane = 0; lane < LANES; ++lane) {
                const size_t cell = static_cast<size_t>(row * LANES + lane);
                if (!clear[cell])
                    continue;
                const Vector3 centre(LaneX(lane), position.y + bodyY, z);
                if (!MoverBlocks(mover, centre, wide, when, MOVER_WIDE_SLACK))
                    continue;
                if (MoverBlocks(mover, centre, must, when, MOVER_SLACK))
                    clear[cell] = false;
                else if (risk[cell] < RISK_COST)
                    risk[cell] = MoverBlocks(mover, centre, safe, when, MOVER_SAFE_SLACK) ? RISK_COST : NEAR_COST;
            }
        }
    }
}

float AutoPlayer::PeriodOf(const Collider& collider) const
{
    for (const Mover& mover : _movers)
        if (mover.collider.Get() == &collider)
            return mover.period;
    return 0.0f;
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
