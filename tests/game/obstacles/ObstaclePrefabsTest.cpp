// The moving obstacle templates as shipped: each loads, places without complaint, carries its motion and
// has every collider on an object the character treats as an obstacle.
#include "support/TestScene.h"

#include "game/obstacles/ObstacleFall.h"
#include "game/obstacles/ObstacleMove.h"
#include "game/obstacles/ObstacleRotate.h"
#include "game/obstacles/ObstacleSwing.h"

#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/scene/GameObject.h"
#include "engine/base/Log.h"
#include "engine/base/Math.h"
#include "engine/scene/Transform.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Engine;

namespace {

// One shipped template and the test for its motion. Each lambda in the table returns a component
// pointer, which std::function<bool> turns into true when the component sits on the placed root
// object.
struct PrefabCase {
    const char* path;
    std::function<bool(const GameObject&)> hasMotion;
};

TEST(ObstaclePrefabs, EachLoadsPlacesAndMovesItsObstacleColliders)
{
    Resources::SetRoot(RUNNER_RESOURCES_DIR);
    const PrefabCase cases[] = {
        {"Prefabs/Obstacles/Crusher", [](const GameObject& o) { return o.GetComponent<Quorvel::ObstacleFall>(); }},
        {"Prefabs/Obstacles/SlidingBar", [](const GameObject& o) { return o.GetComponent<Quorvel::ObstacleMove>(); }},
        {"Prefabs/Obstacles/RotatingPaddle",
         [](const GameObject& o) { return o.GetComponent<Quorvel::ObstacleRotate>(); }},
        {"Prefabs/Obstacles/SwingingHammer",
         [](const GameObject& o) { return o.GetComponent<Quorvel::ObstacleSwing>(); }},
    };
    for (const PrefabCase& c : cases) {
        SCOPED_TRACE(c.path);
        // The scene and the log capture are made anew for each template, so neither an object nor
        // a log line of one case counts against the next. The capture stands before the load, so
        // complaints from loading count as well.
        TestScene scene;
        LogCapture log;
        std::string error;
        std::shared_ptr<Template> prefab = Template::LoadChecked(c.path, error);
        ASSERT_TRUE(prefab) << error;
        GameObject* placed = prefab->Instantiate(Vector3(0.0f, 0.0f, 20.0f), Math::Identity());
        ASSERT_NE(placed, nullptr);
        EXPECT_TRUE(c.hasMotion(*placed));

        const std::vector<Collider*> colliders = placed->GetComponentsInChildren<Collider>(true);
        // Without this stop an obstacle lacking colliders would pass the tag and trigger checks
        // below simply because the loop has nothing to visit.
        ASSERT_FALSE(colliders.empty());
        std::vector<Vector3> before;
        std::vector<Quaternion> turned;
        for (Collider* collider : colliders) {
            EXPECT_TRUE(collider->GetGameObject().CompareTag("Obstacle")) << collider->GetGameObject().Name();
            EXPECT_FALSE(collider->IsTrigger()) << collider->GetGameObject().Name();
            before.push_back(collider->GetTransform().Position());
            turned.push_back(collider->GetTransform().Rotation());
        }
        scene.StepSeconds(0.75);
        // One collider that shifts by more than 0.05 or turns by more than 1 is enough. Both are
        // measured because an object spinning about its own centre turns without changing
        // position.
        bool moved = false;
        for (size_t i = 0; i < colliders.size(); ++i)
            moved = moved || glm::length(colliders[i]->GetTransform().Position() - before[i]) > 0.05f ||
                    Math::Angle(colliders[i]->GetTransform().Rotation(), turned[i]) > 1.0f;
        EXPECT_TRUE(moved);
        for (const LogCapture::Line& line : log.Lines())
            EXPECT_LT(line.level, LogLevel::Warning) << line.text;
    }
}

TEST(ObstaclePrefabs, TheDefaultSlidingBarAlwaysLeavesARunnersRoomOnEitherSide)
{
    // Placed in the middle of the track (x from -1.8 to 1.8, as the maps are made) as it comes, the bar at the
    // end of its slide still leaves more than the runner's width (its capsule, Skins/Skin0) beside it.
    Resources::SetRoot(RUNNER_RESOURCES_DIR);
    constexpr float TRACK_HALF_WIDTH = 1.8f;
    TestScene scene;
    std::string error;
    std::shared_ptr<Template> runner = Template::LoadChecked("Skins/Skin0", error);
    ASSERT_TRUE(runner) << error;
    // Peek reads the collider from the template itself, so no runner has to be placed in the
    // scene.
    const CapsuleCollider* body = runner->Peek<CapsuleCollider>();
    ASSERT_NE(body, nullptr);
    const float runnerWidth = body->Radius() * 2.0f;
    std::shared_ptr<Template> prefab = Template::LoadChecked("Prefabs/Obstacles/SlidingBar", error);
    ASSERT_TRUE(prefab) << error;
    GameObject* bar = prefab->Instantiate(Vector3(0.0f, 0.0f, 20.0f), Math::Identity());
    ASSERT_NE(bar, nullptr);
    const Collider* collider = bar->GetComponentInChildren<Collider>();
    ASSERT_NE(collider, nullptr);
    // Starts at infinity so that the first sample replaces it.
    float narrowest = INFINITY;
    for (int step = 0; step < 100; ++step) { // more than a whole round
        // A hundred steps of 0.05 s cover 5 s of sliding; the bounds are read again after each
        // step because they follow the bar.
        scene.StepSeconds(0.05);
        const Bounds b = collider->Bounds();
        // The smaller gap of the two sides is kept. A bar spanning x from -0.5 to 1.0, for
        // instance, leaves 1.8 - 1.0 = 0.8 on the right and -0.5 + 1.8 = 1.3 on the left, so 0.8
        // counts.
        narrowest = std::min({narrowest, TRACK_HALF_WIDTH - b.Max().x, b.Min().x + TRACK_HALF_WIDTH});
    }
    EXPECT_GT(narrowest, runnerWidth + 0.05f);
}

} // namespace
