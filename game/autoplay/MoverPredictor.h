#pragma once

#include "engine/base/Math.h"
#include "engine/physics/WorldShape.h"
#include "engine/scene/Object.h"
#include "engine/scene/Ref.h"

#include <deque>
#include <vector>

namespace Engine {
class Collider;
class GameObject;
} // namespace Engine

namespace Quorvel {

/// Watches the moving obstacles of the placed map (crushers, sliding bars, paddles, hammers) from the moment the
/// map appears: once it has seen one repeat its motion it knows the period, and where the obstacle will be at a
/// later time is where it was a whole number of periods before. Until then it only knows everywhere the obstacle
/// has been seen.
class MoverPredictor {
public:
    /// Where a moving obstacle was at a game time: its box as the collider had it.
    struct Pose {
        double time = 0.0;
        Engine::Vector3 centre{0.0f};
        Engine::Vector3 axes[3]{Engine::Vector3(0.0f), Engine::Vector3(0.0f), Engine::Vector3(0.0f)}; // half axes
        Engine::WorldShape box; // the same box, as the physics' overlap test takes it

        /// A pose from the box's centre and half axes.
        static Pose Box(double time, const Engine::Vector3& centre, const Engine::Vector3 (&axes)[3]);
    };
    /// One moving obstacle and what has been seen of it.
    struct Mover {
        Engine::Ref<Engine::Collider> collider; // none for a motion recorded by hand
        std::deque<Pose> history;   // one pose a frame, oldest first
        Engine::Vector3 low{0.0f};  // the box around every pose seen
        Engine::Vector3 high{0.0f};
        float period = 0.0f;        // 0: not seen to repeat yet
        double nextSearch = 0.0;
        double nextCheck = 0.0;
    };

    /// Starts over when another map is placed, watching its moving obstacles; otherwise records where each one
    /// near the runner is now.
    void Watch(Engine::GameObject* map, double now, float runnerZ);
    /// Adds the obstacle's newest pose, then looks for its period or checks the known one when that is due.
    /// Obstacles far ahead of the runner are recorded but not searched yet.
    static void Record(Mover& mover, const Pose& pose, float runnerZ);
    /// The pose the obstacle is predicted to have at `time`, or none while its period is unknown.
    static const Pose* Predict(const Mover& mover, double time);
    /// Whether a body (centre, half size) meets the obstacle at game time `time`, or `slack` seconds either side,
    /// for an arrival that may be `doubt` seconds early or late.
    static bool Blocks(const Mover& mover, const Engine::Vector3& centre, const Engine::Vector3& half, double time,
                       float slack, float doubt);

    /// Whether the collider belongs to an obstacle that moves by itself.
    static bool IsMoving(const Engine::Collider& collider);
    /// Whether it knows how every moving obstacle within `ahead` of the map's start repeats.
    bool Learned(float ahead) const;
    /// The seconds after which the obstacle with this collider repeats its motion, as seen; 0 while it has not
    /// seen a whole round yet, or for a collider it does not watch.
    float PeriodOf(const Engine::Collider& collider) const;
    const std::vector<Mover>& Movers() const { return _movers; }

private:
    static Pose PoseOf(const Engine::Collider& collider, double time);
    /// The recorded pose nearest to `time`.
    static const Pose& Nearest(const std::deque<Pose>& history, double time);
    /// The mean distance between the poses in [from, to] and those `lag` seconds earlier; gives up (returning
    /// at least `giveUp`) as soon as the mean cannot stay below it.
    static float Mismatch(const std::deque<Pose>& history, double lag, double from, double to, float giveUp);
    /// Looks for the lag at which the obstacle's recent motion repeats; true when it found one.
    static bool SearchPeriod(Mover& mover);
    /// Confirms the known period on the latest motion, or forgets it.
    static void CheckPeriod(Mover& mover);

    Engine::ObjectId _map;
    std::vector<Mover> _movers;
};

} // namespace Quorvel
