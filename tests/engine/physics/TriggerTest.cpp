/*
 * Checks when trigger contacts are reported, to whom and in what order, by comparing a text log
 * with the exact lines expected. Probe components append to the shared g_log when the engine calls
 * them, so the order of the lines is the order of the calls. The tests place colliders, step
 * frames, then move, disable or destroy something and step again. The log outlives a scene, so a
 * test that builds a second scene must clear it first.
 */
#include "PhysicsTestKit.h"

#include "engine/scene/Behaviour.h"
#include "engine/base/Time.h"
#include "engine/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Engine;
using namespace PhysicsTestKit;

namespace {

std::vector<std::string> g_log;

std::string Frame() { return "@" + std::to_string(Time::FrameCount()); }

/// Logs the trigger contacts it hears, with the other collider's object name.
class TriggerProbe : public Behaviour {
    QV_COMPONENT(TriggerProbe, Behaviour)
public:
    std::string label;
    bool withFrame = false;
    // Runs after the contact has been logged, so a handler that destroys an object still leaves
    // its own line behind.
    std::function<void(Collider&)> onEnter;

protected:
    void OnTriggerEnter(Collider& other) override
    {
        g_log.push_back(label + ".enter(" + other.Name() + ")" + (withFrame ? Frame() : ""));
        // Calling an empty std::function throws, and a probe has no handler unless a test sets
        // one.
        if (onEnter)
            onEnter(other);
    }
    void OnTriggerExit(Collider& other) override
    {
        g_log.push_back(label + ".exit(" + other.Name() + ")" + (withFrame ? Frame() : ""));
    }
};

/// Logs the physics and per-frame steps, and runs a callback in the per-frame step of one frame.
class StepProbe : public Behaviour {
    QV_COMPONENT(StepProbe, Behaviour)
public:
    uint64_t actFrame = 0;
    std::function<void()> act;

protected:
    void OnFixedUpdate(float) override { g_log.push_back("fixed" + Frame()); }
    void OnUpdate(float) override
    {
        // Logged before act runs, so "update@6" stands just ahead of whatever act causes in frame
        // 6.
        g_log.push_back("update" + Frame());
        if (Time::FrameCount() == actFrame && act)
            act();
    }
};

// Returns the probe so a caller can change it at once. The label says who heard a contact; the
// name in brackets says which object was met.
TriggerProbe& Probe(GameObject* object, const std::string& label)
{
    auto* probe = object->AddComponent<TriggerProbe>();
    probe->label = label;
    return *probe;
}

// A kinematic runner with a solid box, as a character is.
GameObject* MakeRunner(TestScene& scene, const Vector3& position, bool trigger = false)
{
    GameObject* runner = Place(scene, "runner", {position});
    AddBox(runner, Vector3(1.0f), trigger);
    // The true makes the body kinematic. Having a body at all is what lets the runner report
    // against zones, which have none.
    AddBody(runner, true);
    Probe(runner, "runner");
    return runner;
}

GameObject* MakeZone(TestScene& scene, const std::string& name, const Vector3& position, bool trigger = true)
{
    GameObject* zone = Place(scene, name, {position});
    // Size 2 puts the faces 1 from the centre, so a runner of size 1 on the z axis is in contact
    // while its centre is at most 1.5 away. Without bodies, two zones can overlap each other and
    // report nothing.
    AddBox(zone, Vector3(2.0f), trigger);
    Probe(zone, name);
    return zone;
}

using Log = std::vector<std::string>;

class TriggerTest : public ::testing::Test {
protected:
    void SetUp() override { g_log.clear(); }
    void Steps(int n) { scene.StepFrames(n, 0.02); } // one physics step per frame
    TestScene scene;
};

TEST_F(TriggerTest, EnterComesWithTheFirstPhysicsStepAfterTheMoveBeforeThatFramesUpdate)
{
    GameObject* runner = MakeRunner(scene, {0, 0, -10});
    GameObject* zone = MakeZone(scene, "zone", {0, 0, 0});
    runner->GetComponent<TriggerProbe>()->withFrame = true;
    zone->GetComponent<TriggerProbe>()->withFrame = true;
    auto* steps = scene.Create("steps")->AddComponent<StepProbe>();
    // Frames of 1/60 s against physics steps of 0.02 s: some frames run no physics step at all.
    steps->actFrame = 6;
    // This runs in the per-frame step, which comes after the frame's physics, so only a later
    // physics step can notice the overlap.
    steps->act = [runner] { runner->GetTransform().SetPosition({0, 0, 0}); };
    scene.StepFrames(9);

    size_t moved = 0;
    while (g_log[moved] != "update@6")
        ++moved;
    size_t fixed = moved + 1;
    while (g_log[fixed].rfind("fixed", 0) != 0)
        ++fixed;
    // Drops the five letters of "fixed" and keeps the frame suffix: "fixed@8" gives "@8". The
    // contacts and the update must carry the same one.
    const std::string at = g_log[fixed].substr(5);
    // Nothing in between but per-frame steps of frames without a physics step.
    for (size_t i = moved + 1; i < fixed; ++i)
        EXPECT_EQ(g_log[i].rfind("update", 0), 0u) << g_log[i];
    // The comparison reads indices fixed + 1 to fixed + 3, so the log needs at least fixed + 4
    // lines.
    ASSERT_GE(g_log.size(), fixed + 4);
    EXPECT_EQ(Log(g_log.begin() + static_cast<long>(fixed) + 1, g_log.begin() + static_cast<long>(fixed) + 4),
              (Log{"zone.enter(runner)" + at, "runner.enter(zone)" + at, "update" + at}));
    // One enter for each side over the whole run, so neither earlier nor later physics steps added
    // another.
    EXPECT_EQ(std::count_if(g_log.begin(), g_log.end(), [](const std::string& s) { return s.find("enter") != std::string::npos; }), 2);
}

TEST_F(TriggerTest, EnterOnceWhileInsideThenExitOnceWhenApart)
{
    GameObject* runner = MakeRunner(scene, {0, 0, -10});
    MakeZone(scene, "zone", {0, 0, 0});
    Steps(2);
    EXPECT_TRUE(g_log.empty());
    // Seven stops from -1.5 to 1.5, each exact in floating point. At both ends the faces just
    // touch, so contact is unbroken and only the first stop may log anything.
    for (float z = -1.5f; z <= 1.5f; z += 0.5f) {
        runner->GetTransform().SetPosition({0, 0, z});
        Steps(1);
    }
    EXPECT_EQ(g_log, (Log{"zone.enter(runner)", "runner.enter(zone)"}));
    // One pair although two lines were logged: the count is of overlaps, not of calls to the two
    // sides.
    EXPECT_EQ(PhysicsWorld::Instance().GetStats().triggerPairs, 1u);
    runner->GetTransform().SetPosition({0, 0, 10});
    Steps(3);
    EXPECT_EQ(g_log, (Log{"zone.enter(runner)", "runner.enter(zone)", "zone.exit(runner)", "runner.exit(zone)"}));
    EXPECT_EQ(PhysicsWorld::Instance().GetStats().triggerPairs, 0u);
}

TEST_F(TriggerTest, TouchingStillOverlaps)
{
    GameObject* runner = MakeRunner(scene, {0, 0, 1.5f}); // faces meet at z = 1
    MakeZone(scene, "zone", {0, 0, 0});
    Steps(1);
    EXPECT_EQ(g_log, (Log{"zone.enter(runner)", "runner.enter(zone)"}));
    // The half sizes 0.5 and 1 add up to 1.5, so this leaves a gap of 0.01, enough for two exit
    // lines.
    runner->GetTransform().SetPosition({0, 0, 1.51f});
    Steps(1);
    EXPECT_EQ(g_log.size(), 4u);
}

TEST_F(TriggerTest, LeavingPhysicsEndsThePairWithoutExit)
{
    struct Case {
        const char* name;
        std::function<void(GameObject* runner, GameObject* zone)> leave;
        std::function<void(GameObject* runner, GameObject* zone)> back;
    };
    // The objects stay where they are, so only the switch can change the log. Without its body the
    // runner makes a static pair with the zone, and with the flag cleared the pair has no trigger;
    // neither kind reports.
    const Case cases[] = {
        {"runner collider disabled", [](GameObject* r, GameObject*) { r->GetComponent<BoxCollider>()->SetEnabled(false); },
         [](GameObject* r, GameObject*) { r->GetComponent<BoxCollider>()->SetEnabled(true); }},
        {"zone collider disabled", [](GameObject*, GameObject* z) { z->GetComponent<BoxCollider>()->SetEnabled(false); },
         [](GameObject*, GameObject* z) { z->GetComponent<BoxCollider>()->SetEnabled(true); }},
        {"runner deactivated", [](GameObject* r, GameObject*) { r->SetActive(false); },
         [](GameObject* r, GameObject*) { r->SetActive(true); }},
        {"zone deactivated", [](GameObject*, GameObject* z) { z->SetActive(false); },
         [](GameObject*, GameObject* z) { z->SetActive(true); }},
        {"runner body removed", [](GameObject* r, GameObject*) { r->GetComponent<Rigidbody>()->SetEnabled(false); },
         [](GameObject* r, GameObject*) { r->GetComponent<Rigidbody>()->SetEnabled(true); }},
        {"zone trigger flag cleared",
         [](GameObject*, GameObject* z) { z->GetComponent<BoxCollider>()->SetIsTrigger(false); },
         [](GameObject*, GameObject* z) { z->GetComponent<BoxCollider>()->SetIsTrigger(true); }},
    };
    for (const Case& c : cases) {
        TestScene fresh;
        g_log.clear();
        GameObject* runner = MakeRunner(fresh, {0, 0, 0});
        GameObject* zone = MakeZone(fresh, "zone", {0, 0, 0});
        fresh.StepFrames(2, 0.02);
        ASSERT_EQ(g_log, (Log{"zone.enter(runner)", "runner.enter(zone)"})) << c.name;
        c.leave(runner, zone);
        fresh.StepFrames(3, 0.02);
        EXPECT_EQ(g_log.size(), 2u) << c.name << ": no exit";
        // Still overlapping when it takes part again: a new enter.
        c.back(runner, zone);
        fresh.StepFrames(2, 0.02);
        EXPECT_EQ(g_log, (Log{"zone.enter(runner)", "runner.enter(zone)", "zone.enter(runner)", "runner.enter(zone)"}))
            << c.name;
    }
}

TEST_F(TriggerTest, DestroyedSideEndsThePairSilently)
{
    GameObject* runner = MakeRunner(scene, {0, 0, 0});
    GameObject* zone = MakeZone(scene, "zone", {0, 0, 0});
    MakeZone(scene, "other", {0, 0, 0.5f});
    Steps(1);
    // Two pairs with two lines each. The zones overlap each other as well, but neither has a body,
    // so that pair adds nothing.
    ASSERT_EQ(g_log.size(), 4u);
    g_log.clear();
    // Destroy is deferred while DestroyImmediate below acts at once; either way the surviving side
    // must hear no exit.
    Object::Destroy(zone);
    Steps(2);
    EXPECT_TRUE(g_log.empty());
    Object::DestroyImmediate(runner);
    Steps(2);
    EXPECT_TRUE(g_log.empty());
    EXPECT_EQ(PhysicsWorld::Instance().GetStats().triggerPairs, 0u);
}

// A pair reports when at least one side is a trigger and at least one side has a body, kinematic
// or dynamic. Static here means a collider with no Rigidbody. The boxes overlap from the first
// step, so position plays no part.
TEST_F(TriggerTest, WhichPairsReport)
{
    enum Kind { Static, Kinematic, Dynamic };
    struct Side {
        Kind kind;
        bool trigger;
    };
    struct Case {
        Side a;
        Side b;
        bool reports;
    };
    const Case cases[] = {
        {{Static, true}, {Static, false}, false}, // static-static: nothing, triggers or not
        {{Static, true}, {Static, true}, false},
        {{Static, true}, {Kinematic, false}, true},
        {{Static, false}, {Kinematic, true}, true},
        {{Kinematic, true}, {Kinematic, false}, true},
        {{Kinematic, true}, {Kinematic, true}, true},
        {{Kinematic, false}, {Kinematic, false}, false}, // no trigger: they would collide instead
        {{Static, true}, {Dynamic, false}, true},
        {{Dynamic, true}, {Static, false}, true},
        {{Static, false}, {Dynamic, false}, false},
    };
    for (const Case& c : cases) {
        TestScene fresh;
        g_log.clear();
        for (const Side* side : {&c.a, &c.b}) {
            GameObject* object = Place(fresh, side == &c.a ? "a" : "b", {{0, 0, side == &c.a ? 0.0f : 0.5f}});
            AddBox(object, Vector3(1.0f), side->trigger);
            // Gravity is off so that a dynamic side doesn't fall out of the overlap and add exit
            // lines to the count.
            if (side->kind != Static)
                AddBody(object, side->kind == Kinematic).useGravity = false;
            Probe(object, side == &c.a ? "a" : "b");
        }
        fresh.StepFrames(2, 0.02);
        EXPECT_EQ(g_log.size(), c.reports ? 2u : 0u)
            << "a " << c.a.kind << (c.a.trigger ? " trigger" : "") << ", b " << c.b.kind << (c.b.trigger ? " trigger" : "");
    }
}

TEST_F(TriggerTest, EntersOfOneStepComeInPairOrderTriggerSideFirst)
{
    // Solid runner, two trigger zones: each zone hears first.
    GameObject* runner = MakeRunner(scene, {0, 0, -10});
    MakeZone(scene, "a", {0, 0, 0});
    MakeZone(scene, "b", {0, 0, 0.5f});
    Steps(1);
    runner->GetTransform().SetPosition({0, 0, 0});
    Steps(1);
    // The zone made first comes first. Within a pair being the trigger outweighs age: the runner
    // is older than both zones and still hears second.
    EXPECT_EQ(g_log, (Log{"a.enter(runner)", "runner.enter(a)", "b.enter(runner)", "runner.enter(b)"}));

    // Trigger runner, solid zones: the runner is the trigger side now.
    TestScene fresh;
    g_log.clear();
    GameObject* triggerRunner = MakeRunner(fresh, {0, 0, -10}, true);
    MakeZone(fresh, "a", {0, 0, 0}, false);
    MakeZone(fresh, "b", {0, 0, 0.5f}, true); // both triggers: the older (b) first
    fresh.StepFrames(1, 0.02);
    triggerRunner->GetTransform().SetPosition({0, 0, 0});
    fresh.StepFrames(1, 0.02);
    // The runner was made before both zones and hears first in both pairs: against a as the only
    // trigger, against b as the older of two.
    EXPECT_EQ(g_log, (Log{"runner.enter(a)", "a.enter(runner)", "runner.enter(b)", "b.enter(runner)"}));
}

TEST_F(TriggerTest, DeliveredToDisabledComponentsAndToTheBodysObject)
{
    // The character's collider sits on a child; its body and logic on the root.
    GameObject* character = Place(scene, "character", {{0, 0, -10}});
    AddBody(character, true);
    Probe(character, "root");
    // The collider and the body sit on different objects, and probes on both hear the contact. The
    // other side is told the collider's object, so the pickup logs "hitbox" and not "character".
    GameObject* hitbox = scene.Create("hitbox", &character->GetTransform());
    AddCapsule(hitbox, 0.4f, 1.8f, 1, true);
    Probe(hitbox, "hitbox").SetEnabled(false);
    GameObject* pickup = MakeZone(scene, "pickup", {0, 0, 0});
    pickup->GetComponent<TriggerProbe>()->SetEnabled(false);
    Probe(scene.Create("pickupChild", &pickup->GetTransform()), "child"); // not on the collider's object

    Steps(1);
    character->GetTransform().SetPosition({0, 0, 0});
    Steps(1);
    // Both are triggers: the hitbox is older, so its side hears first, on its own object and then on the body's.
    EXPECT_EQ(g_log, (Log{"hitbox.enter(pickup)", "root.enter(pickup)", "pickup.enter(hitbox)"}));
}

TEST_F(TriggerTest, HandlersMayDestroyWhatTheyTouch)
{
    GameObject* runner = MakeRunner(scene, {0, 0, -10});
    GameObject* first = MakeZone(scene, "first", {0, 0, 0});
    MakeZone(scene, "second", {0, 0, 0.5f});
    // Destroys the runner while contacts of the same step are still waiting, so later deliveries
    // depend on checking that both objects still exist.
    first->GetComponent<TriggerProbe>()->onEnter = [](Collider& other) { Object::DestroyImmediate(&other.GetGameObject()); };
    Steps(1);
    runner->GetTransform().SetPosition({0, 0, 0});
    Steps(2);
    // The runner is gone before its own side or the second zone hear anything.
    EXPECT_EQ(g_log, (Log{"first.enter(runner)"}));

    // A deferred destroy still lets the rest of the step's contacts through.
    TestScene fresh;
    g_log.clear();
    GameObject* runner2 = MakeRunner(fresh, {0, 0, -10});
    GameObject* coin = MakeZone(fresh, "coin", {0, 0, 0});
    coin->GetComponent<TriggerProbe>()->onEnter = [coin](Collider&) { Object::Destroy(coin); };
    fresh.StepFrames(1, 0.02);
    runner2->GetTransform().SetPosition({0, 0, 0});
    fresh.StepFrames(2, 0.02);
    // The coin's pair ends by destruction, so the second frame adds no exit.
    EXPECT_EQ(g_log, (Log{"coin.enter(runner)", "runner.enter(coin)"}));
}

TEST_F(TriggerTest, MovingTriggersAndFallingBodiesReport)
{
    // A still kinematic body, a trigger moved onto it by script.
    MakeRunner(scene, {0, 0, 0});
    GameObject* gate = MakeZone(scene, "gate", {0, 0, 30});
    Steps(2);
    // The gate now covers z from 0 to 2 and the runner -0.5 to 0.5. The body hasn't moved, so a
    // search for new pairs can't rely on moving bodies alone.
    gate->GetTransform().SetPosition({0, 0, 1});
    Steps(1);
    EXPECT_EQ(g_log, (Log{"gate.enter(runner)", "runner.enter(gate)"}));

    // A dynamic piece dropping through a trigger: enter, then exit below it.
    g_log.clear();
    GameObject* piece = Place(scene, "piece", {{20, 3, 0}});
    AddBox(piece, Vector3(0.2f));
    AddBody(piece, false);
    Probe(piece, "piece");
    MakeZone(scene, "water", {20, 0, 0});
    // The piece reaches 0.1 from its centre and the water 1, so contact lasts from y = 1.1 down to
    // -1.1. Starting at 3, the piece has to fall more than 4.1 in this time for the exit to be
    // logged.
    scene.StepSeconds(1.5, 0.02);
    EXPECT_EQ(g_log, (Log{"water.enter(piece)", "piece.enter(water)", "water.exit(piece)", "piece.exit(water)"}));
}

} // namespace
