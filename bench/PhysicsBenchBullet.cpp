// The collision module against Bullet on one runner level: the same colliders, bodies and queries in both.
//
//   step    2,000 static colliders along a 1,000-unit track (floor pieces, obstacles, poles, diamond and zone
//           triggers), 50 kinematic runners with trigger capsules moving along it, 20 dynamic pieces kicked
//           off every 60 steps, and per step 200 short rays and 20 sphere overlaps, trigger enters/exits counted.
//           /2 doubles the track and its colliders (the moving content stays the same).
//   rays    short ground rays over 10,000 static colliders.
//   build   filing 10,000 colliders placed front to back, or shuffled.
//
// Bullet gets its best set-up: a dynamic AABB tree broadphase (btDbvtBroadphase) optimised once the level is
// in, no per-step AABB refresh of static objects, kinematic bodies filtered against statics so that their
// trigger pairs exist, and triggers read from the contact manifolds of no-response objects after each step.
#include "engine/app/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/base/Math.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace Engine;

namespace {

// Seconds of simulated time per step, the same for both engines.
constexpr float STEP = 0.02f;
constexpr int RUNNERS = 50;
constexpr int PIECES = 20;
// At 0.02 s a step, the pieces are thrown again every 1.2 simulated seconds.
constexpr int KICK_EVERY = 60;
// Ground and look rays are cast from runner i for i below these counts, so neither may exceed
// RUNNERS.
constexpr int GROUND_RAYS = 50;
constexpr int LOOK_RAYS = 50;
constexpr int POINT_RAYS = 100;
constexpr int OVERLAPS = 20;

// The kind decides the shape in both scenes: Floor, Obstacle and Zone are boxes, Pole is a capsule
// and Diamond a sphere. A new kind needs a case in OurScene::AddStatic and in
// BulletScene::ShapeFor.
enum class Kind { Floor, Obstacle, Pole, Diamond, Zone };

// One static collider, described without either engine's types. Boxes use size, poles radius and
// height, diamonds radius; fields a kind does not use stay zero. Size holds full extents and
// height includes the capsule's round ends, so the Bullet side has to convert both.
struct StaticPlacement {
    Kind kind;
    Vector3 position;
    float yaw; // degrees
    Vector3 size;
    float radius;
    float height;
    bool trigger;
};

// Where a piece begins and how it is thrown; each Kick puts piece i back to entry i.
struct PieceStart {
    Vector3 position;
    Vector3 velocity;
};

// Everything both engines are given. The scenes keep a reference to it, so a Level has to outlive
// the scenes made from it.
struct Level {
    float length = 0.0f;
    std::vector<StaticPlacement> statics;
    std::vector<PieceStart> pieces;
    std::vector<Vector3> points; // where point rays and wide overlaps go, cycled step by step
};

// One stretch of `length` units with `colliders` static colliders; `copies` repeats it further along z, so a
// longer level keeps the same density everywhere. The pieces start at the same place whatever the length.
Level MakeLevel(float length, int colliders, int copies, unsigned seed)
{
    Level level;
    level.length = length * static_cast<float>(copies);
    // A fixed seed gives the same level on each run of one build. All values come from this one
    // generator, so adding or removing a draw changes everything drawn after it.
    std::mt19937 random(seed);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    // A stretch of 1,000 units gets 100 floor pieces, centred at z 5, 15, up to 995. Each is 1
    // thick and centred at y -0.5, so the track's surface lies at y 0.
    const int floors = static_cast<int>(length / 10.0f);
    for (int i = 0; i < floors; ++i)
        level.statics.push_back({Kind::Floor, {0, -0.5f, 5.0f + 10.0f * i}, 0, {10, 1, 10}, 0, 0, false});
    // Floors count towards the total: 2,000 colliders are 100 floors and 1,900 others.
    for (int i = floors; i < colliders; ++i) {
        // One draw picks the kind: 40% diamonds, 30% obstacles, 15% poles and 15% zones on
        // average. A pick of 0.75 fails the first two tests and makes a pole.
        const float pick = uniform(0.0f, 1.0f);
        // A point on the floor's surface, with its centre kept within the 10-unit width. Each kind
        // then lifts it: an obstacle 1 high by 0.5, a pole 3 high by 1.5 and a zone 2 high by 1,
        // so all three stand on the floor.
        const Vector3 at(uniform(-4.5f, 4.5f), 0.0f, uniform(0.0f, length));
        if (pick < 0.4f)
            level.statics.push_back({Kind::Diamond, at + Vector3(0, 0.8f, 0), 0, {}, 0.4f, 0, true});
        else if (pick < 0.7f)
            level.statics.push_back({Kind::Obstacle, at + Vector3(0, 0.5f, 0), uniform(0.0f, 90.0f),
                                     {uniform(0.5f, 2.0f), 1.0f, uniform(0.5f, 1.5f)}, 0, 0, false});
        else if (pick < 0.85f)
            level.statics.push_back({Kind::Pole, at + Vector3(0, 1.5f, 0), 0, {}, 0.3f, 3.0f, false});
        else
            level.statics.push_back({Kind::Zone, at + Vector3(0, 1.0f, 0), 0, {4, 2, 2}, 0, 0, true});
    }
    // Taken before the copies are added, since the vector grows inside the loop below.
    const size_t single = level.statics.size();
    for (int copy = 1; copy < copies; ++copy)
        for (size_t i = 0; i < single; ++i) {
            // A copy and not a reference: the shift must leave the first stretch as it is, and
            // push_back may move the vector's storage.
            StaticPlacement s = level.statics[i];
            // In copy 1 of a 1,000-unit stretch, a collider at z 320 goes to z 1,320.
            s.position.z += length * static_cast<float>(copy);
            level.statics.push_back(s);
        }
    // Copying the stretches draws no random numbers, so the same seed yields the same pieces for
    // one copy or two. That keeps the dynamic work equal when the track is doubled.
    for (int i = 0; i < PIECES; ++i)
        level.pieces.push_back({{uniform(-2, 2), uniform(1, 3), 500.0f + uniform(-1, 1)},
                                {uniform(-1.2f, 1.2f), uniform(3.0f, 9.0f), uniform(7.0f, 30.0f)}});
    // The ray benchmarks wrap their index with & 1023, so this count must stay 1,024. The points
    // spread over the whole length, copies included, 1.5 above the floor, where a ray of 2 units
    // downwards reaches it.
    for (int i = 0; i < 1024; ++i)
        level.points.emplace_back(uniform(-5.0f, 5.0f), 1.5f, uniform(0.0f, level.length));
    return level;
}

// A hair above the floor, so that both engines agree on which pairs touch (Bullet's contact points at exactly
// zero distance come and go from step to step).
Vector3 RunnerStart(const Level& level, int i)
{
    // Five lanes 1.5 apart, with the runners spread evenly along z. On a 1,000-unit level runner 7
    // starts at x 0, z 140. The capsule is 1.8 high, so a centre at 0.95 leaves 0.05 under it.
    return {-3.0f + 1.5f * (i % 5), 0.95f, level.length * static_cast<float>(i) / RUNNERS};
}

// From 8 to 12 units a second. The speed depends on i % 5, as the lane does, so runners in one
// lane keep their distance, and the lanes are wider apart than a capsule: no runner touches
// another.
float RunnerSpeed(int i) { return 8.0f + static_cast<float>(i % 5); }

// What one step asked of the queries, so both engines can be seen to do the same work.
struct Tally {
    // Totals since the last reset; ReportTally divides them by steps.
    long rayHits = 0;
    long overlapsFound = 0;
    long enters = 0;
    long exits = 0;
    long steps = 0;
};

void ReportTally(benchmark::State& state, const Tally& tally)
{
    // At least 1, so that a run without steps divides by one and not by zero.
    const double steps = static_cast<double>(std::max(tally.steps, 1L));
    // The library divides the value by the elapsed seconds and then inverts it, which gives
    // microseconds per step. For 10,000 steps in 0.5 s: 0.01 / 0.5 = 0.02, inverted 50.
    state.counters["us_per_step"] = benchmark::Counter(static_cast<double>(tally.steps) * 1e-6,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["ray_hits/step"] = static_cast<double>(tally.rayHits) / steps;
    state.counters["overlaps/step"] = static_cast<double>(tally.overlapsFound) / steps;
    state.counters["enters/step"] = static_cast<double>(tally.enters) / steps; // trigger pairs begun
    state.counters["exits/step"] = static_cast<double>(tally.exits) / steps;
}

// ---------------------------------------------------------------------------------------------- our engine

class OurScene {
public:
    // Builds the level in the engine's single shared instance, which is emptied first. Two of
    // these scenes therefore cannot be alive at once: the second would wipe the first.
    explicit OurScene(const Level& level) : _level(level)
    {
        Application::Instance().ResetEngine();
        for (const StaticPlacement& s : level.statics)
            AddStatic(s, nullptr);
        for (int i = 0; i < RUNNERS; ++i) {
            GameObject* runner = GameObject::Create("runner");
            runner->GetTransform().SetPosition(RunnerStart(level, i));
            // Step sets the runners' positions, so they must not fall or be pushed.
            runner->AddComponent<Rigidbody>()->SetIsKinematic(true);
            auto* capsule = runner->AddComponent<CapsuleCollider>();
            // The same capsule as BulletScene's, which gives the cylinder's length of 1.0 where
            // this gives the full height of 1.8.
            capsule->SetRadius(0.4f);
            capsule->SetHeight(1.8f);
            capsule->SetIsTrigger(true);
            runner->AddComponent<EnterCounter>();
            _runners.push_back(runner);
        }
        for (int i = 0; i < PIECES; ++i) {
            GameObject* piece = GameObject::Create("piece");
            // Full extents, matching the half extents of 0.25 on the Bullet side.
            piece->AddComponent<BoxCollider>()->SetSize(Vector3(0.5f));
            _pieces.push_back(piece->AddComponent<Rigidbody>());
        }
        // The pieces were created without a pose; this gives them their first one, along with
        // their velocities.
        Kick();
    }
    // Leaves the shared engine empty for the next benchmark.
    ~OurScene() { Application::Instance().ResetEngine(); }

    // Static, so that the ray and build benchmarks can file colliders without runners or pieces. A
    // null parent is used for loose objects; BM_BuildIndex passes an inactive root to put off the
    // filing.
    static void AddStatic(const StaticPlacement& s, Transform* parent)
    {
        GameObject* object = GameObject::Create("static", parent);
        // The pose goes in before the collider is added, so the collider does not first appear at
        // the origin and then move.
        object->GetTransform().SetPositionAndRotation(s.position, Math::Euler(0, s.yaw, 0));
        switch (s.kind) {
        case Kind::Floor:
        case Kind::Obstacle:
        case Kind::Zone: {
            auto* box = object->AddComponent<BoxCollider>();
            box->SetSize(s.size);
            box->SetIsTrigger(s.trigger);
            break;
        }
        // The placement's trigger flag is not read for poles, which are solid here, nor for
        // diamonds, which are triggers. BulletScene reads it for every kind, so MakeLevel has to
        // keep passing false for the one and true for the other.
        case Kind::Pole: {
            auto* capsule = object->AddComponent<CapsuleCollider>();
            capsule->SetRadius(s.radius);
            capsule->SetHeight(s.height);
            break;
        }
        case Kind::Diamond: {
            auto* sphere = object->AddComponent<SphereCollider>();
            sphere->SetRadius(s.radius);
            sphere->SetIsTrigger(true);
            break;
        }
        }
    }

    // Puts every piece back to its start with its first velocity and no spin. The wake-up at the
    // end matters because a piece that came to rest since the last kick may be asleep.
    void Kick()
    {
        for (size_t i = 0; i < _pieces.size(); ++i) {
            Rigidbody& body = *_pieces[i];
            body.GetTransform().SetPositionAndRotation(_level.pieces[i].position, Math::Identity());
            body.velocity = _level.pieces[i].velocity;
            body.angularVelocity = Vector3(0.0f);
            body.WakeUp();
        }
    }

    // One step of the workload: kick when due, move the runners, step the world, then query it.
    // BulletScene::Step does the same in the same order with the same numbers; a change to one
    // must be made in the other or the tallies stop being comparable.
    void Step()
    {
        // Step 0 is left out because the constructor has just kicked; the next kicks come at steps
        // 60, 120 and so on.
        if (_step > 0 && _step % KICK_EVERY == 0)
            Kick();
        for (int i = 0; i < RUNNERS; ++i) {
            Transform& t = _runners[static_cast<size_t>(i)]->GetTransform();
            Vector3 p = t.Position();
            p.z += RunnerSpeed(i) * STEP;
            // Subtracting the length instead of setting zero keeps the spacing within a lane:
            // 1000.1 becomes 0.1. A runner moves at most 0.24 a step, so one subtraction is
            // enough.
            if (p.z > _level.length)
                p.z -= _level.length;
            t.SetPosition(p);
        }
        PhysicsWorld::Instance().Step(STEP);
        // Read straight after the step and added up as that step's own counts.
        tally.enters += static_cast<long>(PhysicsWorld::Instance().GetStats().triggerEnters);
        tally.exits += static_cast<long>(PhysicsWorld::Instance().GetStats().triggerExits);
        RaycastHit hit;
        // From y 0.15, near the capsule's foot, 1 unit down, so the floor is 0.15 away. A hit adds
        // 1 to the tally and a miss 0.
        for (int i = 0; i < GROUND_RAYS; ++i) {
            const Vector3 p = _runners[static_cast<size_t>(i)]->GetTransform().Position();
            tally.rayHits += Physics::Raycast(p + Vector3(0, -0.8f, 0), {0, -1, 0}, hit, 1.0f);
        }
        // Starts 2 units ahead of the runner, clear of its own capsule of radius 0.4, and covers
        // the stretch from 2 to 8 units in front of it.
        for (int i = 0; i < LOOK_RAYS; ++i) {
            const Vector3 p = _runners[static_cast<size_t>(i)]->GetTransform().Position();
            tally.rayHits += Physics::Raycast(p + Vector3(0, -0.3f, 2.0f), {0, 0, 1}, hit, 6.0f);
        }
        for (int i = 0; i < POINT_RAYS; ++i) {
            // Carries on through the points from step to step: in step 10, ray 30 takes 1,030 %
            // 1,024, point 6.
            const Vector3& p = _level.points[static_cast<size_t>(_step * POINT_RAYS + i) % _level.points.size()];
            tally.rayHits += Physics::Raycast(p, {0, -1, 0}, hit, 2.0f);
        }
        // Half the spheres are small ones on runners, half wide ones at the level's points. In
        // step 3 the small ones take runners 3, 8, 13 up to 48, which is a whole lane, and the
        // next step takes the next lane.
        for (int i = 0; i < OVERLAPS; ++i) {
            const bool nearRunner = i < OVERLAPS / 2;
            const Vector3 center =
                nearRunner ? _runners[static_cast<size_t>((_step + i * 5) % RUNNERS)]->GetTransform().Position()
                           : _level.points[static_cast<size_t>(_step * OVERLAPS + i) % _level.points.size()];
            tally.overlapsFound += static_cast<long>(Physics::OverlapSphere(center, nearRunner ? 1.5f : 4.0f).size());
        }
        // Counted apart from tally.steps: RunSteps clears the tally after its warm-up, while the
        // kicks and the choice of points go on from here.
        ++_step;
        ++tally.steps;
    }

    Tally tally;

private:
    /// Hears the runners' trigger contacts, so that their delivery is part of the step.
    class EnterCounter : public Behaviour {
        QV_COMPONENT(EnterCounter, Behaviour)
    public:
        long heard = 0;

    protected:
        void OnTriggerEnter(Collider&) override { ++heard; }
        void OnTriggerExit(Collider&) override { ++heard; }
    };

    const Level& _level;
    // Borrowed pointers: the scene never deletes these objects and they must not be used after the
    // engine is reset.
    std::vector<GameObject*> _runners;
    std::vector<Rigidbody*> _pieces;
    int _step = 0;
};

// -------------------------------------------------------------------------------------------------- Bullet

btVector3 Bt(const Vector3& v) { return {v.x, v.y, v.z}; }

// The same level and the same steps in a Bullet world. Each object carries a user index in the
// order of adding: with 2,000 statics the runners are 2,000 to 2,049 and the pieces 2,050 to
// 2,069. Trigger pairs and overlaps are told apart by these numbers, so they must stay unique.
class BulletScene {
public:
    // Without bodies only the statics are made, which is what the ray benchmark needs.
    explicit BulletScene(const Level& level, bool withBodies = true)
        : _level(level), _dispatcher(&_config), _world(&_dispatcher, &_broadphase, &_solver, &_config)
    {
        // Set explicitly because Bullet's own default is -10.
        _world.setGravity(btVector3(0, -9.81f, 0));
        _world.setForceUpdateAllAabbs(false); // statics keep their boxes
        int index = 0;
        for (const StaticPlacement& s : level.statics) {
            auto object = std::make_unique<btCollisionObject>();
            object->setCollisionShape(ShapeFor(s));
            // Must come before addCollisionObject, which works out the box the broadphase keeps;
            // the per-step refresh passes over statics, so a later move would go unnoticed.
            object->setWorldTransform(
                btTransform(btQuaternion(btVector3(0, 1, 0), s.yaw * Math::DEG2RAD), Bt(s.position)));
            object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                      (s.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
            object->setRestitution(0.2f);
            object->setFriction(0.6f);
            object->setUserIndex(index++);
            // The mask leaves out other statics, so no pairs are formed among the thousands of
            // colliders that can never move against each other.
            _world.addCollisionObject(object.get(), btBroadphaseProxy::StaticFilter,
                                      btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
            _objects.push_back(std::move(object));
        }
        if (withBodies) {
            // Bullet takes the length between the round ends: 1.0 plus twice 0.4 is the full
            // height of 1.8.
            _runnerShape = std::make_unique<btCapsuleShape>(0.4f, 1.0f);
            for (int i = 0; i < RUNNERS; ++i) {
                // Mass 0 and no motion state. With a motion state Bullet would fetch a kinematic
                // body's pose from it at each step, over the one set in Step.
                btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, _runnerShape.get());
                auto body = std::make_unique<btRigidBody>(info);
                body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT |
                                        btCollisionObject::CF_NO_CONTACT_RESPONSE);
                // Only active objects get their boxes refreshed each step, so a runner that fell
                // asleep would leave its box behind and lose its trigger pairs.
                body->setActivationState(DISABLE_DEACTIVATION);
                body->setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(RunnerStart(level, i))));
                body->setUserIndex(index++);
                // Kinematic bodies are filtered against statics by default; trigger pairs need them.
                _world.addRigidBody(body.get(), btBroadphaseProxy::KinematicFilter, btBroadphaseProxy::AllFilter);
                _runnerPositions.push_back(RunnerStart(level, i));
                _runners.push_back(std::move(body));
            }
            _pieceShape = std::make_unique<btBoxShape>(btVector3(0.25f, 0.25f, 0.25f));
            btVector3 inertia;
            // Worked out for the mass of 1 passed to the body below; the two must change together.
            _pieceShape->calculateLocalInertia(1.0f, inertia);
            for (int i = 0; i < PIECES; ++i) {
                btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, _pieceShape.get(), inertia);
                info.m_restitution = 0.2f;
                info.m_friction = 0.6f;
                auto body = std::make_unique<btRigidBody>(info);
                body->setUserIndex(index++);
                _world.addRigidBody(body.get());
                _pieces.push_back(std::move(body));
            }
            Kick();
        }
        // Let the static proxies settle into the broadphase's fixed tree, then optimise both trees.
        _world.stepSimulation(STEP, 1, STEP);
        // Comes after the step above and before any timing, so its cost stays out of the figures.
        _broadphase.optimize();
        // Index 0 is the small sphere and 1 the wide one, as Step passes them to Overlap. The
        // query objects are never added to the world, so they show up in no ray, pair or
        // simulation step.
        _queryShapes[0] = std::make_unique<btSphereShape>(1.5f);
        _queryShapes[1] = std::make_unique<btSphereShape>(4.0f);
        for (int i = 0; i < 2; ++i)
            _query[i].setCollisionShape(_queryShapes[i].get());
    }

    ~BulletScene()
    {
        // The world holds bare pointers, and the objects, declared after it, are destroyed before
        // it. Unless they are taken out here, its own destructor would walk over freed objects.
        for (auto& o : _objects)
            _world.removeCollisionObject(o.get());
        for (auto& b : _runners)
            _world.removeRigidBody(b.get());
        for (auto& b : _pieces)
            _world.removeRigidBody(b.get());
    }

    void Kick()
    {
        for (size_t i = 0; i < _pieces.size(); ++i) {
            btRigidBody& body = *_pieces[i];
            body.setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(_level.pieces[i].position)));
            body.setLinearVelocity(Bt(_level.pieces[i].velocity));
            body.setAngularVelocity(btVector3(0, 0, 0));
            // Forces the body awake, since setting a velocity does not wake one that has gone to
            // sleep.
            body.activate(true);
        }
    }

    // Bullet casts between two end points, so the direction must be a unit vector for length to be
    // a distance. From y 1.5 straight down with length 2 the ray ends at y -0.5.
    bool Ray(const Vector3& from, const Vector3& direction, float length)
    {
        const btVector3 a = Bt(from);
        const btVector3 b = Bt(from + direction * length);
        btCollisionWorld::ClosestRayResultCallback result(a, b);
        _world.rayTest(a, b, result);
        return result.hasHit();
    }

    // Counts the objects that touch a sphere. Bullet reports contact points, often several for one
    // object, so the user indices are sorted and repeats dropped: 7, 3, 7, 7 becomes 3, 7 and the
    // result is 2.
    long Overlap(const Vector3& center, int shape)
    {
        struct Collect : btCollisionWorld::ContactResultCallback {
            std::vector<int> found;
            btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                                     const btCollisionObjectWrapper* other, int, int) override
            {
                // Points are also reported for shapes that are close but still apart, with a
                // positive distance; those do not count as overlaps.
                if (cp.getDistance() <= 0.0f)
                    found.push_back(other->getCollisionObject()->getUserIndex());
                return 0;
            }
        } collect;
        _query[shape].setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(center)));
        _world.contactTest(&_query[shape], collect);
        std::sort(collect.found.begin(), collect.found.end());
        return std::unique(collect.found.begin(), collect.found.end()) - collect.found.begin();
    }

    void Step()
    {
        if (_step > 0 && _step % KICK_EVERY == 0)
            Kick();
        for (int i = 0; i < RUNNERS; ++i) {
            Vector3& p = _runnerPositions[static_cast<size_t>(i)];
            p.z += RunnerSpeed(i) * STEP;
            if (p.z > _level.length)
                p.z -= _level.length;
            _runners[static_cast<size_t>(i)]->setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(p)));
        }
        // The time passed equals the fixed step, so each call runs exactly one substep and leaves
        // no time over.
        _world.stepSimulation(STEP, 1, STEP);
        // Right after the step, while the manifolds describe it.
        UpdateTriggers();
        for (int i = 0; i < GROUND_RAYS; ++i)
            tally.rayHits += Ray(_runnerPositions[static_cast<size_t>(i)] + Vector3(0, -0.8f, 0), {0, -1, 0}, 1.0f);
        for (int i = 0; i < LOOK_RAYS; ++i)
            tally.rayHits += Ray(_runnerPositions[static_cast<size_t>(i)] + Vector3(0, -0.3f, 2.0f), {0, 0, 1}, 6.0f);
        for (int i = 0; i < POINT_RAYS; ++i)
            tally.rayHits +=
                Ray(_level.points[static_cast<size_t>(_step * POINT_RAYS + i) % _level.points.size()], {0, -1, 0}, 2.0f);
        for (int i = 0; i < OVERLAPS; ++i) {
            const bool nearRunner = i < OVERLAPS / 2;
            const Vector3 center = nearRunner ? _runnerPositions[static_cast<size_t>((_step + i * 5) % RUNNERS)]
                                              : _level.points[static_cast<size_t>(_step * OVERLAPS + i) % _level.points.size()];
            tally.overlapsFound += Overlap(center, nearRunner ? 0 : 1);
        }
        ++_step;
        ++tally.steps;
    }

    Tally tally;

private:
    // Makes one shape per static and keeps it in _shapes, because a collision object stores only a
    // bare pointer to its shape. Boxes are given by half extents. A pole 3 high with radius 0.3
    // gets a length of 2.4 between its round ends.
    btCollisionShape* ShapeFor(const StaticPlacement& s)
    {
        std::unique_ptr<btCollisionShape> shape;
        switch (s.kind) {
        case Kind::Floor:
        case Kind::Obstacle:
        case Kind::Zone: shape = std::make_unique<btBoxShape>(Bt(s.size * 0.5f)); break;
        case Kind::Pole: shape = std::make_unique<btCapsuleShape>(s.radius, s.height - 2.0f * s.radius); break;
        case Kind::Diamond: shape = std::make_unique<btSphereShape>(s.radius); break;
        }
        _shapes.push_back(std::move(shape));
        return _shapes.back().get();
    }

    // Overlapping pairs with a no-response object, compared with the previous step's.
    void UpdateTriggers()
    {
        _current.clear();
        const int manifolds = _dispatcher.getNumManifolds();
        for (int i = 0; i < manifolds; ++i) {
            const btPersistentManifold* m = _dispatcher.getManifoldByIndexInternal(i);
            const btCollisionObject* a = m->getBody0();
            const btCollisionObject* b = m->getBody1();
            // Skips pairs in which both sides are solid, such as a piece lying on the floor; they
            // are contacts and not trigger pairs.
            if (!((a->getCollisionFlags() | b->getCollisionFlags()) & btCollisionObject::CF_NO_CONTACT_RESPONSE))
                continue;
            // A manifold can exist while the shapes are still apart, or hold no points at all, so
            // one point at distance zero or less is asked for.
            bool touching = false;
            for (int j = 0; j < m->getNumContacts() && !touching; ++j)
                touching = m->getContactPoint(j).getDistance() <= 0.0f;
            // Smaller index first, so a pair looks the same from step to step whichever body
            // Bullet lists first. Without this a swap would count as an exit and an enter.
            if (touching)
                _current.emplace_back(std::min(a->getUserIndex(), b->getUserIndex()),
                                      std::max(a->getUserIndex(), b->getUserIndex()));
        }
        // set_difference needs both lists sorted; _previous is, being an earlier _current. If the
        // last step had (3, 2001) and (8, 2004) and this one has (3, 2001) and (9, 2004), the
        // first difference gives one enter, (9, 2004), and the second one exit, (8, 2004).
        std::sort(_current.begin(), _current.end());
        std::vector<std::pair<int, int>> changed;
        std::set_difference(_current.begin(), _current.end(), _previous.begin(), _previous.end(),
                            std::back_inserter(changed));
        tally.enters += static_cast<long>(changed.size());
        changed.clear();
        std::set_difference(_previous.begin(), _previous.end(), _current.begin(), _current.end(),
                            std::back_inserter(changed));
        tally.exits += static_cast<long>(changed.size());
        // This step's pairs become the next comparison's base, and the old buffer is reused
        // without a new allocation.
        _previous.swap(_current);
    }

    const Level& _level;
    // The order of these members matters: the dispatcher is built from the configuration and the
    // world from all four before it, and they must outlive the world.
    btDefaultCollisionConfiguration _config;
    btCollisionDispatcher _dispatcher;
    btDbvtBroadphase _broadphase;
    btSequentialImpulseConstraintSolver _solver;
    btDiscreteDynamicsWorld _world;
    std::vector<std::unique_ptr<btCollisionShape>> _shapes;
    std::vector<std::unique_ptr<btCollisionObject>> _objects;
    std::unique_ptr<btCollisionShape> _runnerShape;
    std::unique_ptr<btCollisionShape> _pieceShape;
    std::vector<std::unique_ptr<btRigidBody>> _runners;
    // The runners' positions as Step moves them; bodies, rays and overlaps all take them from
    // here.
    std::vector<Vector3> _runnerPositions;
    std::vector<std::unique_ptr<btRigidBody>> _pieces;
    std::unique_ptr<btCollisionShape> _queryShapes[2];
    btCollisionObject _query[2];
    std::vector<std::pair<int, int>> _current;
    std::vector<std::pair<int, int>> _previous;
    int _step = 0;
};

// -------------------------------------------------------------------------------------------- benchmarks

const Level& StepLevel(int scale)
{
    // Built once per scale and kept, since the library calls a benchmark several times to find its
    // iteration count. References into a map stay valid when more levels are added, which the
    // scenes rely on. Scale 2 gives 4,000 statics over 2,000 units.
    static std::map<int, Level> levels;
    auto it = levels.find(scale);
    if (it == levels.end())
        it = levels.emplace(scale, MakeLevel(1000.0f, 2000, scale, 7)).first;
    return it->second;
}

const Level& RayLevel()
{
    // Five times as dense as the step level: 10,000 colliders on the same 1,000 units.
    static const Level level = MakeLevel(1000.0f, 10000, 1, 11);
    return level;
}

// Scene is OurScene or BulletScene; it needs a constructor from a Level, Step() and a public
// tally. Building and warming up happen before the state loop and are not timed.
template <class Scene>
void RunSteps(benchmark::State& state, const Level& level)
{
    Scene scene(level);
    // Two kick periods: the kick due at step 120 falls on the first timed step, so each
    // measurement starts at the same point of the cycle.
    for (int i = 0; i < 120; ++i) // warm up: pieces flying, pairs formed
        scene.Step();
    // Drops the warm-up's counts, among them the enters of pairs that were touching from the
    // start.
    scene.tally = Tally{};
    for (auto _ : state)
        scene.Step();
    ReportTally(state, scene.tally);
}

void BM_StepOurs(benchmark::State& state) { RunSteps<OurScene>(state, StepLevel(static_cast<int>(state.range(0)))); }
void BM_StepBullet(benchmark::State& state)
{
    RunSteps<BulletScene>(state, StepLevel(static_cast<int>(state.range(0))));
}

constexpr int RAYS_PER_ITERATION = 1000;

void BM_ShortRaysOurs(benchmark::State& state)
{
    const Level& level = RayLevel();
    // Clears whatever the engine still holds, so the rays meet the statics and nothing else.
    Application::Instance().ResetEngine();
    for (const StaticPlacement& s : level.statics)
        OurScene::AddStatic(s, nullptr);
    long hits = 0;
    size_t next = 0;
    for (auto _ : state)
        for (int i = 0; i < RAYS_PER_ITERATION; ++i) {
            // Masks the index to the 1,024 points. An iteration uses 1,000 of them, so the second
            // begins at point 1,000 and wraps to 0 after 24 rays.
            const Vector3& p = level.points[next++ & 1023];
            hits += Physics::Raycast(p, {0, -1, 0}, 2.0f);
        }
    state.counters["rays/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * RAYS_PER_ITERATION, benchmark::Counter::kIsRate);
    // Lets the two engines be compared on the answers too: shares that differ would mean the rays
    // did not do the same work.
    state.counters["hit_share"] = static_cast<double>(hits) / (static_cast<double>(state.iterations()) * RAYS_PER_ITERATION);
    Application::Instance().ResetEngine();
}

void BM_ShortRaysBullet(benchmark::State& state)
{
    // No runners or pieces, as in the benchmark of our engine.
    BulletScene scene(RayLevel(), false);
    const Level& level = RayLevel();
    long hits = 0;
    size_t next = 0;
    for (auto _ : state)
        for (int i = 0; i < RAYS_PER_ITERATION; ++i)
            hits += scene.Ray(level.points[next++ & 1023], {0, -1, 0}, 2.0f);
    state.counters["rays/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * RAYS_PER_ITERATION, benchmark::Counter::kIsRate);
    state.counters["hit_share"] = static_cast<double>(hits) / (static_cast<double>(state.iterations()) * RAYS_PER_ITERATION);
}

// Filing 10,000 colliders: objects are made under an inactive root (not timed); activating it files them
// in child order, front to back or shuffled.
void BM_BuildIndex(benchmark::State& state)
{
    const bool shuffled = state.range(0) != 0;
    // A copy, because RayLevel is shared and must keep its order for the others.
    std::vector<StaticPlacement> placements = RayLevel().statics;
    // Sorted even when a shuffle follows, so both cases start from a defined order, and the fixed
    // seed gives the same shuffle on each call.
    std::sort(placements.begin(), placements.end(), [](const StaticPlacement& a, const StaticPlacement& b) { return a.position.z < b.position.z; });
    if (shuffled)
        std::shuffle(placements.begin(), placements.end(), std::mt19937(3));
    for (auto _ : state) {
        state.PauseTiming();
        Application::Instance().ResetEngine();
        GameObject* root = GameObject::Create("level");
        // Must come before the children are added; under an active root each collider would be
        // filed as it is made, outside the timing.
        root->SetActive(false);
        for (const StaticPlacement& s : placements)
            OurScene::AddStatic(s, &root->GetTransform());
        state.ResumeTiming();
        root->SetActive(true);
        // Uses a result of the filing, so the compiler has to keep the read.
        benchmark::DoNotOptimize(PhysicsWorld::Instance().GetStats().gridCells);
    }
    state.counters["colliders/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(placements.size()), benchmark::Counter::kIsRate);
    Application::Instance().ResetEngine();
}

// PrintSummary looks results up by function name and argument, such as "BM_StepOurs/1". Renaming a
// benchmark or changing an argument here makes its line disappear from the summary.
BENCHMARK(BM_StepOurs)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepBullet)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShortRaysOurs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShortRaysBullet)->Unit(benchmark::kMicrosecond);
// Argument 0 files front to back, 1 shuffled.
BENCHMARK(BM_BuildIndex)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

/// Prints the usual table, then the figures the module is held to.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    // Called as results come in. Notes the time and ray rate under the benchmark's name, then
    // hands the runs on so that the table is still printed.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // Plain runs, or the means when repetitions are asked for; the last one of a name wins.
            const bool plain = run.run_type == Run::RT_Iteration;
            if (run.error_occurred || (!plain && run.aggregate_name != "mean"))
                continue;
            // The run name carries no "_mean" suffix, so means and plain runs share one key.
            const std::string name = run.run_name.str();
            // The time comes in the benchmark's own unit and the multiplier is that unit's count
            // per second: 50 us / 1e6 gives 0.00005 s, so results in different units can be
            // compared.
            _seconds[name] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            if (auto it = run.counters.find("rays/s"); it != run.counters.end())
                _rays[name] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintSummary() const
    {
        // A benchmark that did not run, left out by a filter for instance, gives 0. The tests for
        // > 0 below then skip its line and keep the ratios from dividing by zero.
        auto seconds = [this](const std::string& name) {
            auto it = _seconds.find(name);
            return it == _seconds.end() ? 0.0 : it->second;
        };
        std::printf("\nFigures\n");
        const double ours = seconds("BM_StepOurs/1");
        const double bullet = seconds("BM_StepBullet/1");
        const double ours2 = seconds("BM_StepOurs/2");
        if (ours > 0 && bullet > 0)
            std::printf("  step, 2,000 statics: ours %.1f us, Bullet %.1f us: Bullet / ours = %.2f (target >= 5)\n",
                        ours * 1e6, bullet * 1e6, bullet / ours);
        if (ours > 0 && ours2 > 0)
            std::printf("  step with the track doubled: %.1f us, doubled / single = %.3f (target <= 1.20)\n", ours2 * 1e6,
                        ours2 / ours);
        auto rays = _rays.find("BM_ShortRaysOurs");
        auto bulletRays = _rays.find("BM_ShortRaysBullet");
        // The temporary string built for Bullet's part lives until the printf call is over, so its
        // c_str() may be passed directly. Five characters are kept: 12.345678 prints as 12.34.
        if (rays != _rays.end())
            std::printf("  short rays, 10,000 statics: ours %.2f M/s (target >= 1)%s\n", rays->second * 1e-6,
                        bulletRays != _rays.end()
                            ? (", Bullet " + std::to_string(bulletRays->second * 1e-6).substr(0, 5) + " M/s").c_str()
                            : "");
        const double sorted = seconds("BM_BuildIndex/0");
        const double shuffled = seconds("BM_BuildIndex/1");
        if (sorted > 0 && shuffled > 0)
            std::printf("  index build, 10,000 colliders: sorted %.2f ms, shuffled %.2f ms, shuffled / sorted = %.3f\n",
                        sorted * 1e3, shuffled * 1e3, shuffled / sorted);
    }

private:
    std::map<std::string, double> _seconds;
    std::map<std::string, double> _rays;
};

} // namespace

int main(int argc, char** argv)
{
    // Takes the library's own flags out of argv, so whatever is left for the next check is unknown
    // and ends the program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Only after all benchmarks have run does the reporter hold the pairs the ratios need.
    reporter.PrintSummary();
    benchmark::Shutdown();
    return 0;
}
