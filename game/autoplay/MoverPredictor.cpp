#include "game/autoplay/MoverPredictor.h"

#include "game/obstacles/ObstacleFall.h"
#include "game/obstacles/ObstacleMove.h"
#include "game/obstacles/ObstacleRotate.h"
#include "game/obstacles/ObstacleSwing.h"

#include "engine/base/Bounds.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Geometry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quorvel {

using namespace Engine;

namespace {

constexpr double HISTORY_SECONDS = 14.0; // poses kept; the slowest obstacle repeats well within it
constexpr double MIN_PERIOD = 0.5;
constexpr double SEARCH_WINDOW = 1.0; // the motion matched against earlier motion, at least
constexpr double MAX_SEARCH_WINDOW = 3.0;
constexpr float MIN_TRAVEL = 0.5f; // a window must hold this much motion to be told apart from a rest
constexpr float MATCH = 0.15f;     // mean distance, units, of poses that count as the same (a crusher trembles)
constexpr double START_SKIP = 1.2; // an obstacle's first moves may differ from its round
constexpr double REFINE_SPAN = 0.3; // seconds past the first fitting lag where the round may lie
constexpr double CHECK_WINDOW = 4.0; // the latest motion a known round must keep fitting
constexpr double SEARCH_EVERY = 0.5; // game seconds between two searches or checks of one obstacle
constexpr float WATCH_AHEAD = 90.0f; // obstacles further ahead than this are recorded but not searched yet
constexpr float WATCH_BEHIND = 4.0f; // obstacles this far behind the runner are done with
constexpr double DOUBT_STEP = 0.1;   // seconds between two looks across an uncertain arrival

/// How far apart two poses are: the largest distance between their centres and their axes' ends.
float Apart(const MoverPredictor::Pose& a, const MoverPredictor::Pose& b)
{
    float d = glm::distance(a.centre, b.centre);
    for (int i = 0; i < 3; ++i)
        d = std::max(d, glm::distance(a.centre + a.axes[i], b.centre + b.axes[i]));
    return d;
}

} // namespace

MoverPredictor::Pose MoverPredictor::Pose::Box(double time, const Vector3& centre, const Vector3 (&axes)[3])
{
    Pose pose;
    pose.time = time;
    pose.centre = centre;
    pose.box.type = ShapeType::Box;
    pose.box.center = centre;
    for (int i = 0; i < 3; ++i) {
        pose.axes[i] = axes[i];
        // A flat side keeps the shape's default axis: with no extent along it, its direction hardly matters.
        const float length = glm::length(axes[i]);
        pose.box.halfExtents[i] = length;
        if (length > 1e-12f)
            pose.box.axes[i] = axes[i] / length;
    }
    return pose;
}

bool MoverPredictor::IsMoving(const Collider& collider)
{
    const GameObject& object = collider.GetGameObject();
    return object.GetComponentInParent<ObstacleFall>() || object.GetComponentInParent<ObstacleMove>() ||
           object.GetComponentInParent<ObstacleRotate>() || object.GetComponentInParent<ObstacleSwing>();
}

MoverPredictor::Pose MoverPredictor::PoseOf(const Collider& collider, double time)
{
    Vector3 centre(0.0f);
    Vector3 axes[3]{Vector3(0.0f), Vector3(0.0f), Vector3(0.0f)};
    if (const auto* box = dynamic_cast<const BoxCollider*>(&collider)) {
        const Matrix4& world = collider.GetTransform().LocalToWorldMatrix();
        centre = Vector3(world * Vector4(box->Center(), 1.0f));
        const Vector3 half = glm::abs(box->Size()) * 0.5f;
        for (int i = 0; i < 3; ++i) {
            Vector4 axis(0.0f);
            axis[i] = half[i];
            axes[i] = Vector3(world * axis);
        }
    } else {
        const Bounds bounds = collider.Bounds();
        centre = bounds.center;
        for (int i = 0; i < 3; ++i)
            axes[i][i] = bounds.extents[i];
    }
    return Pose::Box(time, centre, axes);
}

const MoverPredictor::Pose& MoverPredictor::Nearest(const std::deque<Pose>& history, double time)
{
    auto after = std::lower_bound(history.begin(), history.end(), time,
                                  [](const Pose& pose, double t) { return pose.time < t; });
    if (after == history.end())
        return history.back();
    if (after != history.begin() && time - std::prev(after)->time < after->time - time)
        return *std::prev(after);
    return *after;
}

float MoverPredictor::Mismatch(const std::deque<Pose>& history, double lag, double from, double to, float giveUp)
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
        sum += Apart(*it, *nearest);
        if (sum >= budget)
            return giveUp + 1.0f;
    }
    return sum / static_cast<float>(count);
}

void MoverPredictor::Watch(GameObject* map, double now, float runnerZ)
{
    const ObjectId mapId = map ? map->Id() : ObjectId{};
    if (!(mapId == _map)) {
        _map = mapId;
        _movers.clear();
        if (map)
            for (Collider* collider : map->GetComponentsInChildren<Collider>(true))
                if (!collider->IsTrigger() && collider->GetGameObject().CompareTag("Obstacle") && IsMoving(*collider)) {
                    Mover mover;
                    mover.collider = collider;
                    _movers.push_back(std::move(mover));
                }
    }
    for (Mover& mover : _movers) {
        if (!mover.collider || (!mover.history.empty() && mover.history.back().time >= now))
            continue;
        if (!mover.history.empty() && mover.high.z < runnerZ - WATCH_BEHIND)
            continue;
        Record(mover, PoseOf(*mover.collider, now), runnerZ);
    }
}

void MoverPredictor::Record(Mover& mover, const Pose& pose, float runnerZ)
{
    const double now = pose.time;
    Vector3 reach(0.0f);
    for (const Vector3& axis : pose.axes)
        reach += glm::abs(axis);
    mover.low = mover.history.empty() ? pose.centre - reach : glm::min(mover.low, pose.centre - reach);
    mover.high = mover.history.empty() ? pose.centre + reach : glm::max(mover.high, pose.centre + reach);
    mover.history.push_back(pose);
    while (mover.history.front().time < now - HISTORY_SECONDS)
        mover.history.pop_front();
    if (mover.low.z > runnerZ + WATCH_AHEAD)
        return;
    if (mover.period <= 0.0f && now >= mover.nextSearch) {
        mover.nextSearch = now + SEARCH_EVERY;
        SearchPeriod(mover);
    } else if (mover.period > 0.0f && now >= mover.nextCheck) {
        mover.nextCheck = now + SEARCH_EVERY;
        CheckPeriod(mover);
    }
}

bool MoverPredictor::SearchPeriod(Mover& mover)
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
            most = std::max(most, Apart(*it, latest));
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

void MoverPredictor::CheckPeriod(Mover& mover)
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

const MoverPredictor::Pose* MoverPredictor::Predict(const Mover& mover, double time)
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

bool MoverPredictor::Blocks(const Mover& mover, const Vector3& centre, const Vector3& half, double time, float slack,
                            float doubt)
{
    WorldShape body; // along the track's axes
    body.type = ShapeType::Box;
    body.center = centre;
    body.halfExtents = half;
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
            if (Geometry::BoxesOverlap(body, pose->box, 0.0f))
                return true;
        }
    }
    return false;
}

bool MoverPredictor::Learned(float ahead) const
{
    for (const Mover& mover : _movers)
        if (mover.collider && mover.period <= 0.0f && mover.low.z < ahead)
            return false;
    return true;
}

float MoverPredictor::PeriodOf(const Collider& collider) const
{
    for (const Mover& mover : _movers)
        if (mover.collider.Get() == &collider)
            return mover.period;
    return 0.0f;
}

} // namespace Quorvel
