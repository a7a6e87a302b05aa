#include "game/ui/AutoPlayer.h"

#include "game/core/DataManager.h"
#include "game/core/ResourcesManager.h"
#include "game/core/Map.h"
#include "game/core/Score.h"
#include "game/obstacles/BreakableObject.h"
#include "game/obstacles/Ice.h"
#include "game/obstacles/ObstacleFall.h"
#include "game/obstacles/ObstacleMove.h"
#include "game/obstacles/ObstacleRotate.h"
#include "game/obstacles/ObstacleSwing.h"
#include "game/pickups/Bonus.h"
#include "game/pickups/Diamond.h"
#include "game/player/Character.h"
#include "game/player/Player.h"
#include "game/powers/Power.h"
#include "game/powers/RamPower.h"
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

#include "engine/scene/GameObject.h"
#include "engine/base/Screen.h"
#include "engine/base/Time.h"
#include "engine/scene/Transform.h"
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
// Before the play: the stretch of track whose moving obstacles it watches go round first (the later ones it
// learns on the way), and the real seconds it waits for that at most.
constexpr float START_WATCH = 60.0f;
constexpr double HOME_WATCH_LIMIT = 10.0;
// The runner's body when its template has no box to read it from.
constexpr float BODY_HEIGHT = 1.7f;
constexpr float BODY_HALF_WIDTH = 0.3f;
constexpr float BODY_HALF_DEPTH = 0.25f;
constexpr float BODY_ROOM_ABOVE = 0.1f;
constexpr float BODY_ROOM_ALONG = 0.1f;  // beyond the half row a cell stands for
constexpr double DOUBT_STEP = 0.1;       // seconds between two looks across an uncertain arrival

// Cells are also asked this many lanes beyond the steering range on each side, for a wide runner's flanks.
constexpr int EXTRA_LANES = 8;
constexpr int CELL_LANES = LANES + 2 * EXTRA_LANES;
// Powers.
constexpr int MAX_ROWS = static_cast<int>(AutoPlayer::MAX_PLAN_LENGTH / AutoPlayer::ROW_STEP);
constexpr int ROWS_AFTER_POWER = 8;      // planned past the end of a pickup's power
constexpr size_t MAX_PICKUP_COURSES = 4; // pickups in view planned at once
constexpr int PICKUP_ROWS = 3;           // rows either side of a pickup's own that may reach it
constexpr float DEAD_END_COST = 100.0f;  // per row a way falls short of the plan's end
constexpr float TOUCH_COST = 1e7f;       // a pickup touched when told to keep off: worse than any dead end
constexpr float TIME_STEP = 1.0f / 30.0f; // of the speed model, seconds
constexpr float MIN_PLAN_SPEED = 0.1f;
constexpr float FLAG_END_DOUBT = 0.25f;  // a power's flags are not counted on in its last seconds
constexpr float SCALE_AFTER = 0.3f;      // the body takes this long to shrink back when a power ends
constexpr float FLAG_SETTLE = 0.1f;      // seconds after a change before the runner's flags tell it is over
constexpr float POWER_REFUSE_SECONDS = 0.55f; // the character refuses a new power this soon after the last
constexpr float AIR_HEIGHT = 0.6f;       // the ground test stops above 0.5; a little margin
constexpr float AIR_DOUBT = 0.05f;       // seconds either way a hop may run early or late

// What the bot knows of each power from the pickup's animal (the tuned values of the powers): how long it
// lasts, the runner's size, whether it breaks walls or ignores obstacles, whether it hops, and by how much its
// arrival times are uncertain.
struct Traits {
    float seconds = 0.0f; // 0: a kind it does not know, and does not take
    float scale = 1.0f;
    bool breaker = false;
    bool invincible = false;
    bool hops = false;
    float doubt = 0.0f;
};
constexpr float BEAR_STOP = 0.35f;     // the bear stands still this long in each stride
constexpr float BEAR_STRIDE = 0.9f;
constexpr float RHINO_TOP_SPEED = 21.0f; // by the end of its charge
constexpr int RAM_HOPS = 4;
constexpr float RAM_ACCELERATION = 1.0f;
// The ram is done after its last hop, before its time is up.
constexpr float RAM_SECONDS = RAM_HOPS * RamPower::HOP_PAUSE + RamPower::HOP_TIME_STEP * RAM_HOPS * (RAM_HOPS + 1) / 2;

Traits TraitsOf(PowerType kind)
{
    switch (kind) {
    case PowerType::Taurus:
        return {4.0f, 1.5f, true, false, false, 0.0f};
    case PowerType::TaurusGold:
        return {5.0f, 1.5f, true, false, false, 0.0f};
    case PowerType::Rhino:
        return {3.0f, 2.0f, true, true, false, 0.0f};
    case PowerType::Bear:
        return {5.0f, 3.0f, true, false, false, BEAR_STOP};
    case PowerType::BearGold:
        return {6.0f, 3.0f, true, false, false, BEAR_STOP};
    case PowerType::Ram:
        return {std::min(6.0f, RAM_SECONDS), 1.0f, true, true, true, 0.0f};
    default:
        return {};
    }
}

/// The runner's speed `age` seconds into the power; `base` is its own. The bear's lunges are taken at their mean.
float SpeedOf(PowerType kind, float age, float base)
{
    constexpr float moving = (BEAR_STRIDE - BEAR_STOP) / BEAR_STRIDE;
    switch (kind) {
    case PowerType::Taurus:
        return base * 1.5f;
    case PowerType::TaurusGold:
        return base * 1.8f;
    case PowerType::Rhino: {
        // Slow to pick up, fast at the end.
        const float u = std::clamp(age / 3.0f, 0.0f, 1.0f);
        return base * 1.2f + (RHINO_TOP_SPEED - base * 1.2f) * u * u;
    }
    case PowerType::Bear:
        return base * 1.3f * 1.3f * moving;
    case PowerType::BearGold:
        return base * 1.5f * 1.5f * moving;
    case PowerType::Ram:
        return base * 1.2f + RAM_ACCELERATION * age;
    default:
        return base;
    }
}

/// The ram's height `age` seconds into its power: each hop an arc, higher and longer than the one before,
/// with a short pause on the ground between two.
float RamHeight(float age)
{
    float start = RamPower::HOP_PAUSE;
    for (int hop = 1; hop <= RAM_HOPS; ++hop) {
        const float length = RamPower::HOP_TIME_STEP * static_cast<float>(hop);
        if (age < start)
            return 0.0f;
        if (age < start + length) {
            const float u = (age - start) / length;
            return RamPower::HOP_HEIGHT_STEP * static_cast<float>(hop) * 4.0f * u * (1.0f - u);
        }
        start += length + RamPower::HOP_PAUSE;
    }
    return 0.0f;
}

/// Whether the ram is surely high enough for nothing below to matter.
bool Airborne(float age)
{
    return RamHeight(age - AIR_DOUBT) > AIR_HEIGHT && RamHeight(age) > AIR_HEIGHT && RamHeight(age + AIR_DOUBT) > AIR_HEIGHT;
}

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
    d.Field("steer", &AutoPlayer::steer)
        .Field("takePickups", &AutoPlayer::takePickups)
        .Field("buttonDelay", &AutoPlayer::buttonDelay);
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
        _held = {};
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
        // Like a player who looks before tapping: the moving obstacles near the start go round once first.
        if (!StartLearned() && now - _stateSince < HOME_WATCH_LIMIT)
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
        if (Character* runner = PLAYER ? PLAYER->GetCurrentCharacter() : nullptr) {
            WatchPower(*runner);
            if (steer)
                Steer(*runner, dt);
        }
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

namespace {
/// Whether the collider's object is (or is inside) the blocking part of a breakable wall.
bool IsWallPart(const GameObject& object)
{
    const BreakableObject* wall = object.GetComponentInParent<BreakableObject>();
    if (!wall || !wall->wallObstacle)
        return false;
    for (const Transform* t = &object.GetTransform(); t; t = t->Parent()) {
        if (&t->GetGameObject() == wall->wallObstacle.Get())
            return true;
        if (&t->GetGameObject() == &wall->GetGameObject())
            break;
    }
    return false;
}
} // namespace

uint8_t AutoPlayer::HazardsAt(float x, float z, uint32_t groundMask, bool heavy)
{
    uint8_t hazards = 0;
    // Obstacles are solid colliders tagged "Obstacle"; the runner's own trigger and the finish are triggers.
    const uint32_t notGround = ~groundMask;
    for (Collider* collider : Physics::OverlapSphere(Vector3(x, OBSTACLE_HEIGHT, z), CLEARANCE, notGround,
                                                     QueryTriggerInteraction::Ignore))
        if (collider->GetGameObject().CompareTag("Obstacle") && !IsMoving(*collider))
            hazards |= IsWallPart(collider->GetGameObject()) ? WALL : OBSTACLE;
    // Ice lies flat on the track: a heavy runner's feet crack it, so it is kept as far off as an obstacle. It is
    // ground too (a light runner stands on it), so every layer is searched.
    if (heavy)
        for (Collider* collider : Physics::OverlapSphere(Vector3(x, 0.0f, z), CLEARANCE, LayerMask::ALL_LAYERS,
                                                         QueryTriggerInteraction::Ignore))
            if (collider->GetGameObject().GetComponent<Ice>())
                hazards |= ICE;
    // The runner falls where the ray under its centre finds nothing; look a little to each side too, and over
    // the stretch of track the cell stands for, since the runner slides across from one lane to the next
    // between two rows.
    for (float along : {-0.5f * ROW_STEP, 0.0f, 0.5f * ROW_STEP})
        for (float side : {-GROUND_MARGIN, 0.0f, GROUND_MARGIN})
            if (!Physics::Raycast(Vector3(x + side, GROUND_RAY_LIFT, z + along), Vector3(0.0f, -1.0f, 0.0f),
                                  GROUND_RAY_LENGTH, groundMask))
                return static_cast<uint8_t>(hazards | HOLE);
    return hazards;
}

bool AutoPlayer::IsClear(float x, float z, uint32_t groundMask, bool heavy)
{
    return HazardsAt(x, z, groundMask, heavy) == 0;
}

uint8_t AutoPlayer::Cell(int lane, int row, uint32_t groundMask, bool heavy)
{
    const int index = row - _rowOrigin;
    if (index < 0 || lane < -EXTRA_LANES || lane >= LANES + EXTRA_LANES)
        return 0; // far behind, or off to the side: never planned through
    const size_t needed = static_cast<size_t>(index + 1) * CELL_LANES;
    if (_cells.size() < needed)
        _cells.resize(needed, -1);
    int16_t& cell = _cells[static_cast<size_t>(index) * CELL_LANES + static_cast<size_t>(lane + EXTRA_LANES)];
    if (cell < 0) {
        const float x = LaneX(lane);
        const float z = static_cast<float>(row) * ROW_STEP;
        // Beside the steering range only a wide runner's flanks go: what stands there, not the ground.
        if (lane < 0 || lane >= LANES) {
            uint8_t hazards = 0;
            for (Collider* collider : Physics::OverlapSphere(Vector3(x, OBSTACLE_HEIGHT, z), CLEARANCE, ~groundMask,
                                                             QueryTriggerInteraction::Ignore))
                if (collider->GetGameObject().CompareTag("Obstacle") && !IsMoving(*collider))
                    hazards |= IsWallPart(collider->GetGameObject()) ? WALL : OBSTACLE;
            cell = hazards;
        } else {
            cell = HazardsAt(x, z, groundMask, heavy);
        }
    }
    return static_cast<uint8_t>(cell);
}

void AutoPlayer::ResetCells(int firstRow)
{
    _mapId = GAME->map ? GAME->map->GetGameObject().Id() : ObjectId{};
    _rowOrigin = firstRow - ROWS_BEHIND;
    _cells.clear();
    _watched.clear();
    _gems.clear();
    _walls.clear();
    _pickups.clear();
    if (!GAME->map)
        return;
    const GameObject& map = GAME->map->GetGameObject();
    // The moving ones are watched apart, every frame; these are the ones that stand still unless pushed.
    for (Collider* collider : map.GetComponentsInChildren<Collider>(true))
        if (!collider->IsTrigger() && collider->GetGameObject().CompareTag("Obstacle") && !IsMoving(*collider))
            _watched.push_back({collider, collider->GetTransform().WorldVersion(), collider->Bounds()});
    for (Diamond* diamond : map.GetComponentsInChildren<Diamond>())
        _gems.push_back({&diamond->GetGameObject(), diamond->GetTransform().Position()});
    for (BreakableObject* breakable : map.GetComponentsInChildren<BreakableObject>()) {
        if (!breakable->wallObstacle || breakable->IsActivated())
            continue;
        BreakWall wall;
        wall.obstacle = breakable->wallObstacle;
        wall.nearZ = std::numeric_limits<float>::infinity();
        wall.farZ = -wall.nearZ;
        for (Collider* collider : breakable->wallObstacle->GetComponentsInChildren<Collider>())
            if (!collider->IsTrigger()) {
                wall.nearZ = std::min(wall.nearZ, collider->Bounds().Min().z);
                wall.farZ = std::max(wall.farZ, collider->Bounds().Max().z);
            }
        if (wall.nearZ > wall.farZ)
            continue;
        // It breaks when a breaker enters its trigger, which reaches out in front of the blocking part.
        wall.front = wall.nearZ;
        for (Collider* collider : breakable->GetGameObject().GetComponents<Collider>())
            if (collider->IsTrigger())
                wall.front = std::min(wall.front, collider->Bounds().Min().z);
        _walls.push_back(wall);
    }
    for (Bonus* bonus : map.GetComponentsInChildren<Bonus>()) {
        Pickup pickup;
        pickup.object = &bonus->GetGameObject();
        pickup.kind = bonus->_powerType;
        pickup.position = bonus->GetTransform().Position();
        for (Collider* collider : bonus->GetGameObject().GetComponents<Collider>())
            if (collider->IsTrigger()) {
                pickup.position = collider->Bounds().center;
                pickup.radius = std::max(pickup.radius, collider->Bounds().extents.x);
            }
        _pickups.push_back(pickup);
    }
    std::sort(_pickups.begin(), _pickups.end(),
              [](const Pickup& a, const Pickup& b) { return a.position.z < b.position.z; });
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
    std::erase_if(_walls, [](const BreakWall& wall) { return !wall.obstacle || wall.obstacle->IsDestroyRequested(); });
    std::erase_if(_pickups, [](const Pickup& pickup) { return !pickup.object || pickup.object->IsDestroyRequested(); });
}

void AutoPlayer::ForgetRows(const Bounds& bounds)
{
    const int from = static_cast<int>(std::floor((bounds.Min().z - CLEARANCE) / ROW_STEP)) - _rowOrigin;
    const int to = static_cast<int>(std::ceil((bounds.Max().z + CLEARANCE) / ROW_STEP)) - _rowOrigin;
    const int rows = static_cast<int>(_cells.size()) / CELL_LANES;
    for (int row = std::max(from, 0); row <= std::min(to, rows - 1); ++row)
        std::fill_n(_cells.begin() + static_cast<std::ptrdiff_t>(row) * CELL_LANES, CELL_LANES, int16_t(-1));
}

void AutoPlayer::WatchPower(Character& runner)
{
    if (_watchedRunner.Get() != &runner) {
        _watchedRunner = &runner;
        _held = {};
        runner.OnSetPower.Subscribe(this, [this](PowerType kind) {
            const Character* character = _watchedRunner.Get();
            _held.active = true;
            _held.kind = kind;
            _held.since = Time::GameTime();
            _held.z = character ? character->GetTransform().Position().z : 0.0f;
            if (_running)
                _current.powers.emplace_back(PowerTypeName(kind));
        });
    }
    if (_held.active) {
        // Over when its time is up, or as soon as the runner is back to normal (the ram ends after its hops).
        const Traits traits = TraitsOf(_held.kind);
        const double age = Time::GameTime() - _held.since;
        if (age > traits.seconds + SCALE_AFTER || (age > FLAG_SETTLE && traits.breaker && !runner.breaker))
            _held.active = false;
    }
    if (!_held.active && runner.speed > 0.1f)
        _baseSpeed = runner.speed;
}

void AutoPlayer::FillRows(Course& course, const Character& runner, int firstRow, int rows, float z,
                          double time) const
{
    const Traits traits = course.powered ? TraitsOf(course.kind) : Traits{};
    const double now = Time::GameTime();
    const float scaleNow = runner.GetTransform().LocalScale().x;
    // A pickup's power starts where the runner touches it.
    bool started = course.pickup < 0;
    if (!started && z >= course.fromZ) {
        started = true;
        course.since = time;
    }
    course.rows.assign(static_cast<size_t>(rows) + 1, RowState{});
    auto speedAt = [&](double t) {
        const float age = static_cast<float>(t - course.since);
        if (!course.powered || !started || age < 0.0f || age > traits.seconds)
            return _baseSpeed;
        return SpeedOf(course.kind, age, _baseSpeed);
    };
    for (int row = course.firstRow; row <= rows; ++row) {
        const float rowZ = static_cast<float>(firstRow + row) * ROW_STEP;
        // Run on to the row in short steps: the powers change the speed as they go.
        while (z < rowZ - 1e-4f) {
            float target = rowZ;
            if (!started && course.fromZ > z)
                target = std::min(target, course.fromZ);
            const float speed = std::max(speedAt(time), MIN_PLAN_SPEED);
            const float step = std::min(target - z, speed * TIME_STEP);
            z += step;
            time += step / speed;
            if (!started && z >= course.fromZ - 1e-4f) {
                started = true;
                course.since = time;
            }
        }
        RowState& state = course.rows[static_cast<size_t>(row)];
        state.time = time;
        const float speed = std::max(speedAt(time), MIN_PLAN_SPEED);
        state.reach = std::max(1, static_cast<int>(PLAN_SIDE_SPEED * ROW_STEP / speed / LANE_STEP + 1e-3f));
        if (course.powered && started) {
            const float age = static_cast<float>(time - course.since);
            const bool on = age >= 0.0f && age <= traits.seconds - FLAG_END_DOUBT;
            state.breaker = on && traits.breaker;
            state.invincible = on && traits.invincible;
            state.airborne = on && traits.hops && Airborne(age);
            if (age >= 0.0f && age <= traits.seconds + SCALE_AFTER)
                state.scale = traits.scale;
            if (age >= 0.0f && age <= traits.seconds)
                state.doubt = traits.doubt;
        }
        // A size change under way takes its time.
        if (time - now < SCALE_AFTER)
            state.scale = std::max(state.scale, scaleNow);
    }
}

bool AutoPlayer::Breaks(const Course& course, const BreakWall& wall, int firstRow, float halfDepth) const
{
    // Where the runner's front meets the wall's trigger; the runner's size there is that of the row before.
    const float guess = wall.front - halfDepth;
    const int guessRow = static_cast<int>(std::floor(guess / ROW_STEP)) - firstRow;
    const int rows = static_cast<int>(course.rows.size()) - 1;
    const float scale = guessRow >= course.firstRow && guessRow <= rows
                            ? course.rows[static_cast<size_t>(guessRow)].scale
                            : 1.0f;
    const float entry = wall.front - halfDepth * scale;
    const int row = static_cast<int>(std::floor(entry / ROW_STEP)) - firstRow;
    if (row < course.firstRow) {
        // Already reached: it broke then, or it stands.
        return course.pickup < 0 && course.powered && course.fromZ <= entry && !course.rows.empty() &&
               course.rows[static_cast<size_t>(course.firstRow)].breaker;
    }
    if (row + 1 > rows)
        return false;
    return course.rows[static_cast<size_t>(row)].breaker && course.rows[static_cast<size_t>(row) + 1].breaker;
}

bool AutoPlayer::Refused(const Course& course, const Pickup& pickup, int firstRow) const
{
    if (!course.powered)
        return false;
    const int row = static_cast<int>(std::lround(pickup.position.z / ROW_STEP)) - firstRow;
    if (row < course.firstRow || row >= static_cast<int>(course.rows.size()))
        return false;
    return course.rows[static_cast<size_t>(row)].time - course.since < POWER_REFUSE_SECONDS;
}

AutoPlayer::Reach AutoPlayer::ReachOf(const Pickup& pickup, int row, int lane, int firstRow, float scale,
                                      const Vector3& half) const
{
    const float dz = std::fabs(static_cast<float>(firstRow + row) * ROW_STEP - pickup.position.z);
    const float dx = std::fabs(LaneX(lane) - pickup.position.x);
    const float alongFar = pickup.radius + half.z * scale + PICKUP_MISS_MARGIN;
    const float sideFar = pickup.radius + half.x * scale + PICKUP_MISS_MARGIN;
    if (dz >= alongFar || dx > sideFar)
        return Reach::Out;
    const int nearest = static_cast<int>(std::lround(pickup.position.z / ROW_STEP)) - firstRow;
    if (row == nearest && dx <= pickup.radius + half.x * scale - PICKUP_TAKE_MARGIN)
        return Reach::Take;
    return row <= nearest ? Reach::Before : Reach::After;
}

void AutoPlayer::FillClear(Course& course, const Character& runner, int firstRow, int rows)
{
    const uint32_t ground = runner.mask;
    const Vector3 half = BodyHalf(runner);
    course.clear.assign(static_cast<size_t>(rows + 1) * LANES, false);
    auto at = [](int row, int lane) { return static_cast<size_t>(row * LANES + lane); };
    for (int row = course.firstRow; row <= rows; ++row) {
        const RowState& state = course.rows[static_cast<size_t>(row)];
        if (state.airborne) {
            for (int lane = 0; lane < LANES; ++lane)
                course.clear[at(row, lane)] = true;
            continue;
        }
        // A bigger body: what stands within the extra half width or depth counts too.
        const int wide = std::max(0, static_cast<int>(std::ceil(half.x * (state.scale - 1.0f) / LANE_STEP - 0.01f)));
        const int deep = std::max(0, static_cast<int>(std::ceil(half.z * (state.scale - 1.0f) / ROW_STEP - 0.01f)));
        bool wallsOpen = state.invincible;
        if (!wallsOpen && state.breaker) {
            wallsOpen = true;
            const float z = static_cast<float>(firstRow + row) * ROW_STEP;
            const float room = CLEARANCE + half.z * (state.scale - 1.0f) + ROW_STEP;
            for (const BreakWall& wall : _walls)
                if (z >= wall.nearZ - room && z <= wall.farZ + room && !Breaks(course, wall, firstRow, half.z))
                    wallsOpen = false;
        }
        for (int lane = 0; lane < LANES; ++lane) {
            if (Cell(lane, firstRow + row, ground, runner.heavy) & HOLE)
                continue;
            uint8_t solid = 0;
            for (int dr = -deep; dr <= deep; ++dr)
                for (int dl = -wide; dl <= wide; ++dl)
                    solid |= Cell(lane + dl, firstRow + row + dr, ground, runner.heavy);
            if ((solid & ICE) || ((solid & OBSTACLE) && !state.invincible) || ((solid & WALL) && !wallsOpen))
                continue;
            course.clear[at(row, lane)] = true;
        }
    }
    // Pickups in reach: a course that has not taken one keeps its cells for the course that takes it, and stays
    // out of where the runner might just touch it; the course of a pickup begins in its reach, where it is sure
    // to take it.
    for (size_t index = 0; index < _pickups.size(); ++index) {
        const Pickup& pickup = _pickups[index];
        const int nearest = static_cast<int>(std::lround(pickup.position.z / ROW_STEP)) - firstRow;
        if (nearest < -PICKUP_ROWS || nearest > ROWS_AHEAD)
            continue; // passed, or not in view yet (planned once it is)
        const bool own = course.pickup == static_cast<int>(index);
        if (!own && Refused(course, pickup, firstRow))
            continue; // taken then, it changes nothing
        // Row 0 is where the runner already is.
        for (int row = std::max({course.firstRow, nearest - PICKUP_ROWS, 1}); row <= std::min(rows, nearest + PICKUP_ROWS);
             ++row) {
            const float scale = course.rows[static_cast<size_t>(row)].scale;
            for (int lane = 0; lane < LANES; ++lane) {
                const Reach reach = ReachOf(pickup, row, lane, firstRow, scale, half);
                if (own) {
                    if ((row < nearest && reach == Reach::Out) || (row == nearest && reach != Reach::Take))
                        course.clear[at(row, lane)] = false;
                } else if (reach != Reach::Out) {
                    // Told to keep off pickups, it would rather lose the run than touch one where there is no
                    // other way; otherwise a pickup it does not plan to take is like any hazard.
                    if (takePickups)
                        course.clear[at(row, lane)] = false;
                    else
                        course.risk[at(row, lane)] = TOUCH_COST / ROW_STEP;
                }
            }
        }
    }
}

Vector3 AutoPlayer::BodyHalf(const Character& runner)
{
    // The runner's trigger box at its own size; a power's size is applied per row.
    if (const auto* box = runner.GetComponent<BoxCollider>())
        return glm::abs(box->Size()) * 0.5f;
    return Vector3(BODY_HALF_WIDTH, BODY_HEIGHT * 0.5f, BODY_HALF_DEPTH);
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
    const double now = Time::GameTime();
    auto at = [](int row, int lane) { return static_cast<size_t>(row * LANES + lane); };

    // The runner as it is, and one course for each pickup in view the bot knows the power of.
    std::vector<Course> courses(1);
    {
        Course& here = courses[0];
        here.powered = _held.active && TraitsOf(_held.kind).seconds > 0.0f;
        here.kind = _held.kind;
        here.since = _held.since;
        here.fromZ = _held.z;
    }
    int rows = ROWS_AHEAD;
    FillRows(courses[0], runner, firstRow, MAX_ROWS, position.z, now);
    if (takePickups) {
        const Vector3 half = BodyHalf(runner);
        for (size_t index = 0; index < _pickups.size() && courses.size() <= MAX_PICKUP_COURSES; ++index) {
            const Pickup& pickup = _pickups[index];
            const int nearest = static_cast<int>(std::lround(pickup.position.z / ROW_STEP)) - firstRow;
            const Traits traits = TraitsOf(pickup.kind);
            if (nearest < 1 || nearest > ROWS_AHEAD || traits.seconds <= 0.0f || Refused(courses[0], pickup, firstRow))
                continue;
            Course course;
            course.pickup = static_cast<int>(index);
            course.firstRow = std::max(1, nearest - PICKUP_ROWS);
            course.powered = true;
            course.kind = pickup.kind;
            course.fromZ = pickup.position.z - pickup.radius - half.z;
            const RowState& start = courses[0].rows[static_cast<size_t>(course.firstRow)];
            FillRows(course, runner, firstRow, MAX_ROWS, static_cast<float>(firstRow + course.firstRow) * ROW_STEP,
                     start.time);
            // Planned as far as the power carries, and a little beyond, to see what it leads into.
            int end = course.firstRow;
            while (end < MAX_ROWS && course.rows[static_cast<size_t>(end)].time - course.since <
                                         traits.seconds + SCALE_AFTER)
                ++end;
            rows = std::max(rows, std::min(MAX_ROWS, end + ROWS_AFTER_POWER));
            courses.push_back(std::move(course));
        }
    }
    for (Course& course : courses) {
        course.rows.resize(static_cast<size_t>(rows) + 1);
        course.risk.assign(static_cast<size_t>(rows + 1) * LANES, 0.0f);
        FillClear(course, runner, firstRow, rows);
        AddMovers(runner, firstRow, course);
        course.cost.assign(course.clear.size(), BLOCKED);
        course.way.assign(course.clear.size(), -1);
    }
    std::vector<float> reward(courses[0].clear.size(), 0.0f);
    AddDiamonds(firstRow, rows, reward);

    // Where the runner enters a pickup course: the cells of a course before and at its pickup's row.
    const Vector3 half = BodyHalf(runner);
    auto enters = [&](int from, int row, int lane) {
        for (size_t k = 1; k < courses.size(); ++k) {
            const Course& course = courses[k];
            if (static_cast<int>(k) == from || row < course.firstRow || !course.clear[at(row, lane)])
                continue;
            const Pickup& pickup = _pickups[static_cast<size_t>(course.pickup)];
            const int nearest = static_cast<int>(std::lround(pickup.position.z / ROW_STEP)) - firstRow;
            if (row > nearest || Refused(courses[static_cast<size_t>(from)], pickup, firstRow))
                continue;
            const float scale = courses[static_cast<size_t>(from)].rows[static_cast<size_t>(row)].scale;
            if (ReachOf(pickup, row, lane, firstRow, scale, half) != Reach::Out)
                return static_cast<int>(k);
        }
        return from;
    };

    // The cheapest way from each cell to the end of the plan, worked out from the far end back: the cost, and
    // the cell of the next row that way goes to. A way that runs into a dead end costs the more, the sooner.
    auto moveCost = [](int row, int steps) {
        return MOVE_COST * LANE_STEP * static_cast<float>(steps) * (1.0f + LATE_MOVE_COST * static_cast<float>(row));
    };
    for (Course& course : courses)
        for (int lane = 0; lane < LANES; ++lane)
            if (course.clear[at(rows, lane)])
                course.cost[at(rows, lane)] = 0.0f;
    for (int row = rows - 1; row >= 0; --row) {
        for (size_t c = 0; c < courses.size(); ++c) {
            Course& course = courses[c];
            if (row < course.firstRow)
                continue;
            const int reach = course.rows[static_cast<size_t>(row)].reach;
            for (int lane = 0; lane < LANES; ++lane) {
                if (!course.clear[at(row, lane)])
                    continue;
                float best = BLOCKED;
                int to = -1;
                // Straight on, or sideways into the next row with every lane on the way open (entering a
                // pickup's course on the way takes the pickup).
                auto consider = [&](int next, int into, int steps) {
                    const Course& target = courses[static_cast<size_t>(into)];
                    float total = target.cost[at(row + 1, next)] + moveCost(row, steps);
                    if (into != static_cast<int>(c))
                        total += PICKUP_COST;
                    if (total < best) {
                        best = total;
                        to = next;
                    }
                };
                {
                    int into = static_cast<int>(c);
                    if (!courses[c].clear[at(row + 1, lane)])
                        into = enters(into, row + 1, lane);
                    if (courses[static_cast<size_t>(into)].clear[at(row + 1, lane)])
                        consider(lane, into, 0);
                }
                for (int dir : {-1, 1}) {
                    int into = static_cast<int>(c);
                    for (int step = 1; step <= reach; ++step) {
                        const int next = lane + dir * step;
                        if (next < 0 || next >= LANES)
                            break;
                        if (!courses[static_cast<size_t>(into)].clear[at(row + 1, next)])
                            into = enters(into, row + 1, next);
                        if (!courses[static_cast<size_t>(into)].clear[at(row + 1, next)])
                            break;
                        consider(next, into, step);
                    }
                }
                if (to < 0)
                    best = DEAD_END_COST * static_cast<float>(rows - row);
                const bool beside =
                    (lane > 0 && !course.clear[at(row, lane - 1)]) || (lane + 1 < LANES && !course.clear[at(row, lane + 1)]);
                course.cost[at(row, lane)] = best + (beside ? BESIDE_COST * ROW_STEP : 0.0f) +
                                             course.risk[at(row, lane)] * ROW_STEP +
                                             EDGE_COST * ROW_STEP * std::fabs(LaneX(lane)) / Player::MAX_X -
                                             reward[at(row, lane)];
                course.way[at(row, lane)] = to;
            }
        }
    }

    // From the lane the runner is in (whatever its own row holds), the first lane of the cheapest way.
    const Course& course = courses[0];
    const int reach = course.rows[0].reach;
    const int here = std::clamp(static_cast<int>(std::lround((position.x + Player::MAX_X) / LANE_STEP)), 0, LANES - 1);
    int lane = -1;
    float best = BLOCKED;
    for (int candidate = std::max(0, here - reach); candidate <= std::min(LANES - 1, here + reach); ++candidate) {
        bool reachable = course.clear[at(0, candidate)];
        for (int between = std::min(here, candidate); reachable && between <= std::max(here, candidate); ++between)
            reachable = course.clear[at(0, between)] || between == here;
        if (!reachable)
            continue;
        const float total = course.cost[at(0, candidate)] + moveCost(0, std::abs(candidate - here));
        if (total < best) {
            best = total;
            lane = candidate;
        }
    }
    if (lane < 0) {
        // Boxed in where it stands: head for the lane that stays clear the longest.
        int longest = -1;
        for (int candidate = 0; candidate < LANES; ++candidate) {
            int clearRows = 0;
            while (clearRows <= rows && course.clear[at(clearRows, candidate)])
                ++clearRows;
            if (clearRows > longest || (clearRows == longest && std::abs(candidate - here) < std::abs(lane - here))) {
                longest = clearRows;
                lane = candidate;
            }
        }
        return LaneX(lane);
    }
    // Toward the lane the way takes into the next row: moving later than that is what the plan ruled out.
    if (course.way[at(0, lane)] >= 0)
        lane = course.way[at(0, lane)];
    return LaneX(lane);
}

void AutoPlayer::AddDiamonds(int firstRow, int rows, std::vector<float>& reward)
{
    // Collected ones are gone from the list as soon as they are on their way out.
    std::erase_if(_gems, [](const Gem& gem) { return !gem.object || gem.object->IsDestroyRequested(); });
    for (const Gem& gem : _gems) {
        const int row = static_cast<int>(std::lround(gem.position.z / ROW_STEP)) - firstRow;
        if (row < 1 || row > rows)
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

bool AutoPlayer::MoverBlocks(const Mover& mover, const Vector3& centre, const Vector3& half, double time, float slack,
                             float doubt) const
{
    const Vector3 body[3] = {Vector3(half.x, 0.0f, 0.0f), Vector3(0.0f, half.y, 0.0f), Vector3(0.0f, 0.0f, half.z)};
    // The arrival itself may be off by `doubt` either way: tried in steps short enough for no swing to slip by.
    const int doubtSteps = static_cast<int>(std::ceil(doubt / DOUBT_STEP));
    for (int k = -doubtSteps; k <= doubtSteps; ++k) {
        const double when = time + (doubtSteps > 0 ? doubt * static_cast<double>(k) / doubtSteps : 0.0);
        for (const float dt : {-slack, 0.0f, slack}) {
            const Pose* pose = Predict(mover, when + dt);
            if (!pose) {
                // Not seen to repeat yet: anywhere it has been so far.
                return glm::all(glm::lessThan(glm::abs(centre - (mover.low + mover.high) * 0.5f),
                                              half + (mover.high - mover.low) * 0.5f));
            }
            if (BoxesOverlap(centre, body, pose->centre, pose->axes))
                return true;
        }
    }
    return false;
}

void AutoPlayer::AddMovers(const Character& runner, int firstRow, Course& course) const
{
    if (_movers.empty())
        return;
    // The runner's body, from its trigger box; a cell stands for half a row either side of its centre line.
    float bodyY = BODY_HEIGHT * 0.5f;
    Vector3 base(BODY_HALF_WIDTH, BODY_HEIGHT * 0.5f, BODY_HALF_DEPTH);
    if (const auto* box = runner.GetComponent<BoxCollider>()) {
        bodyY = box->Center().y;
        base = glm::abs(box->Size()) * 0.5f;
    }
    const Vector3 position = runner.GetTransform().Position();
    const int rows = static_cast<int>(course.rows.size()) - 1;
    for (const Mover& mover : _movers) {
        if (!mover.collider || mover.history.empty())
            continue;
        const float reachZ = (base.z + BODY_ROOM_ALONG) * 3.0f + ROW_STEP * 0.5f; // the largest body there is
        const int from = std::max(course.firstRow,
                                  static_cast<int>(std::floor((mover.low.z - reachZ) / ROW_STEP)) - firstRow);
        const int to = std::min(rows, static_cast<int>(std::ceil((mover.high.z + reachZ) / ROW_STEP)) - firstRow);
        for (int row = from; row <= to; ++row) {
            const RowState& state = course.rows[static_cast<size_t>(row)];
            if (state.invincible || state.airborne)
                continue;
            const Vector3 half = base * state.scale + Vector3(0.0f, BODY_ROOM_ABOVE, ROW_STEP * 0.5f + BODY_ROOM_ALONG);
            const Vector3 must = half + Vector3(MOVER_MARGIN, 0.0f, 0.0f);
            const Vector3 safe = half + Vector3(MOVER_SAFE_MARGIN, 0.0f, 0.0f);
            const Vector3 wide = half + Vector3(MOVER_WIDE_MARGIN, 0.0f, 0.0f);
            const float z = static_cast<float>(firstRow + row) * ROW_STEP;
            if (z + half.z < mover.low.z || z - half.z > mover.high.z)
                continue;
            for (int lane = 0; lane < LANES; ++lane) {
                const size_t cell = static_cast<size_t>(row * LANES + lane);
                if (!course.clear[cell])
                    continue;
                const Vector3 centre(LaneX(lane), position.y + bodyY * state.scale, z);
                if (!MoverBlocks(mover, centre, wide, state.time, MOVER_WIDE_SLACK, state.doubt))
                    continue;
                if (MoverBlocks(mover, centre, must, state.time, MOVER_SLACK, state.doubt))
                    course.clear[cell] = false;
                else if (course.risk[cell] < RISK_COST)
                    course.risk[cell] =
                        MoverBlocks(mover, centre, safe, state.time, MOVER_SAFE_SLACK, state.doubt) ? RISK_COST : NEAR_COST;
            }
        }
    }
}

bool AutoPlayer::StartLearned() const
{
    for (const Mover& mover : _movers)
        if (mover.collider && mover.period <= 0.0f && mover.low.z < START_WATCH)
            return false;
    return true;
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
