// The simulation modules working together in one small level: a kinematic runner moving along z through
// trigger pickups, its run animation firing footstep events, a crusher moved by a looping tween, and a wall
// whose pieces burst into dynamic bodies that settle on the floor.
#include "support/TestScene.h"

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/assets/TypeDescription.h"
#include "engine/scene/Behaviour.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/tween/Tweens.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Engine;

namespace demo {

// The counters are public because others use them: DemoPickup raises pickups, the clip's events
// raise footsteps through FootStep, and the test reads both at the end.
class DemoRunner : public Behaviour {
    QV_COMPONENT(DemoRunner, Behaviour)
public:
    // Registers the method under the string that the clip's events carry, so this name and the one
    // passed to AddEvent have to stay the same.
    static void Describe(TypeDescription<DemoRunner>& d) { d.Method("FootStep", &DemoRunner::FootStep); }
    float speed = 8.0f;
    int footsteps = 0;
    int pickups = 0;
    void FootStep() { ++footsteps; }

protected:
    void OnUpdate(float dt) override
    {
        // Moves by writing the position, with no force or velocity: at 8 units a second the 8
        // simulated seconds end at z 64, which the test checks.
        Transform& t = GetTransform();
        t.SetPosition(t.Position() + Vector3(0, 0, speed * dt));
    }
};
QV_REGISTER_COMPONENT(DemoRunner)

class DemoPickup : public Behaviour {
    QV_COMPONENT(DemoPickup, Behaviour)
protected:
    void OnTriggerEnter(Collider& other) override
    {
        // Anything that enters without a DemoRunner on it or above it is ignored. Destroying the
        // whole pickup object keeps one pickup from counting twice.
        if (auto* runner = other.GetComponentInParent<DemoRunner>()) {
            ++runner->pickups;
            Object::Destroy(&GetGameObject());
        }
    }
};
QV_REGISTER_COMPONENT(DemoPickup)

} // namespace demo

TEST(SimulationDemo, RunnerPickupsAnimationCrusherAndFallingPieces)
{
    TestScene scene;
    GameObject* floor = scene.Create("Floor");
    floor->GetTransform().SetPosition({0, -0.5f, 50});
    floor->AddComponent<BoxCollider>()->SetSize({30, 1, 200});

    // The runner: kinematic, with a looping run clip that fires a footstep twice per 0.5 s cycle.
    GameObject* runnerObject = scene.Create("Runner");
    // Stays inactive until the collider, body, script and animator are all set up, then starts
    // with everything in place.
    runnerObject->SetActive(false);
    runnerObject->GetTransform().SetPosition({0, 0.5f, 0});
    runnerObject->AddComponent<BoxCollider>()->SetIsTrigger(true); // passes through the pieces instead of pushing them
    runnerObject->AddComponent<Rigidbody>()->SetIsKinematic(true);
    auto* runner = runnerObject->AddComponent<demo::DemoRunner>();
    auto clip = std::make_shared<AnimationClip>();
    clip->duration = 0.5f;
    clip->looping = true;
    clip->AddEvent(0.1f, "FootStep");
    clip->AddEvent(0.35f, "FootStep");
    auto controller = std::make_shared<AnimatorController>();
    controller->AddState("Run", clip);
    runnerObject->AddComponent<Animator>()->SetController(controller);
    runnerObject->SetActive(true);

    for (int i = 0; i < 5; ++i) {
        GameObject* pickup = scene.Create("Pickup");
        // Centres at z 4, 8, 12, 16 and 20, level with the runner and all passed before the wall
        // is released at 26.
        pickup->GetTransform().SetPosition({0, 0.5f, 4.0f + 4.0f * i});
        auto* sphere = pickup->AddComponent<SphereCollider>();
        sphere->SetRadius(0.4f);
        sphere->SetIsTrigger(true);
        pickup->AddComponent<demo::DemoPickup>();
    }
    GameObject* offTrack = scene.Create("OffTrackPickup");
    // Between the pickups at z 8 and 12 but 2.5 to the side; if the runner reached it, the count
    // would be 6.
    offTrack->GetTransform().SetPosition({2.5f, 0.5f, 10});
    offTrack->AddComponent<SphereCollider>()->SetIsTrigger(true);
    offTrack->AddComponent<demo::DemoPickup>();

    // The crusher drops from 3 to 1 and back, forever.
    GameObject* crusher = scene.Create("Crusher");
    crusher->GetTransform().SetPosition({0, 3, 40});
    crusher->AddComponent<BoxCollider>();
    // Each leg takes 0.5 s, so down and back is one second and the run sees both ends several
    // times.
    Tweens::MoveY(crusher->GetTransform(), 1.0f, 0.5f).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);

    // A wall of six pieces, held kinematic until the runner comes close.
    std::vector<Rigidbody*> pieces;
    for (int i = 0; i < 6; ++i) {
        GameObject* piece = scene.Create("Piece");
        // Half-unit cubes side by side from x -1.25 to 1.25. Even ones sit on the floor, whose top
        // is at y 0; odd ones are centred at 0.75 with nothing beneath, so only the kinematic flag
        // holds them up.
        piece->GetTransform().SetPosition({-1.25f + 0.5f * i, 0.25f + (i % 2) * 0.5f, 30});
        piece->GetTransform().SetLocalScale({0.5f, 0.5f, 0.5f});
        piece->AddComponent<BoxCollider>();
        auto* body = piece->AddComponent<Rigidbody>();
        body->SetIsKinematic(true);
        pieces.push_back(body);
    }

    // Both start outside the 1 to 3 range, on the wrong side, so the first frame replaces them.
    float crusherLow = 10.0f;
    float crusherHigh = -10.0f;
    bool broken = false;
    for (int frame = 0; frame < 60 * 8; ++frame) {
        scene.Step();
        const float y = crusher->GetTransform().Position().y;
        crusherLow = std::min(crusherLow, y);
        crusherHigh = std::max(crusherHigh, y);
        // Fires once, about 3.25 s in, which leaves the pieces over 4 s to settle. Without the
        // flag the impulse would be added again on every later frame.
        if (!broken && runnerObject->GetTransform().Position().z > 26.0f) {
            broken = true;
            for (size_t i = 0; i < pieces.size(); ++i) {
                // Has to come before the impulse, since a kinematic body does not respond to
                // forces.
                pieces[i]->SetIsKinematic(false);
                // The sideways part runs from -1.0 for the first piece to 1.0 for the last, so the
                // wall spreads outwards.
                pieces[i]->AddForce(Vector3((static_cast<float>(i) - 2.5f) * 0.4f, 3.0f, 4.0f), ForceMode::Impulse);
            }
        }
    }

    EXPECT_EQ(runner->pickups, 5) << "every pickup on the runner's line, none beside it";
    // One frame covers about 0.13, so the tolerance forgives a single frame and no more.
    EXPECT_NEAR(runnerObject->GetTransform().Position().z, 64.0f, 0.2f);
    EXPECT_NEAR(runner->footsteps, 32, 1) << "two footsteps per half-second cycle over 8 s";
    EXPECT_NEAR(crusherLow, 1.0f, 0.02f);
    EXPECT_NEAR(crusherHigh, 3.0f, 0.02f);
    ASSERT_TRUE(broken);
    for (Rigidbody* piece : pieces) {
        const Vector3 p = piece->GetTransform().Position();
        // Half a piece above the floor; one left lying on another would be near 0.75 and fail.
        EXPECT_NEAR(p.y, 0.25f, 0.06f) << "a piece rests on the floor, at x " << p.x << " z " << p.z;
        EXPECT_LT(glm::length(piece->velocity), 0.05f) << "at x " << p.x << " y " << p.y << " z " << p.z;
        EXPECT_GT(p.z, 30.0f) << "pushed forward by the burst";
    }
}
