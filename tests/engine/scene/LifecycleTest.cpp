/*
 * Checks the order in which the engine calls a component's lifecycle steps, from creation to
 * destruction. Recorder components append each call to one shared log, which tests compare with an
 * expected sequence after stepping frames, switching objects on and off or destroying them. Tests
 * clear the log once setup is done, so that creation entries don't mix with the calls under test.
 * Many frame lengths are chosen so that a physics step, due every 0.02 s of game time, does or
 * does not fall inside the frame.
 */
#include "support/TestScene.h"

#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"
#include "engine/base/Time.h"
#include "engine/scene/Lifecycle.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

using namespace Engine;

namespace {

// Kept outside the recorders because the log must still be readable after they have been
// destroyed.
std::vector<std::string> g_calls;

/// Records every lifecycle step it receives, prefixed by its label.
class Recorder : public Behaviour {
    QV_COMPONENT(Recorder, Behaviour)
public:
    // Tests that leave the label alone see their entries as "r.".
    std::string label = "r";
    // These callbacks let a test act from inside a step, for instance to destroy or deactivate an
    // object halfway through it.
    std::function<void(Recorder&)> onUpdate;
    std::function<void(Recorder&)> onCreate;
    std::function<void(Recorder&)> onStart;

protected:
    void OnCreate() override
    {
        // Logged before the callback runs, so calls that the callback provokes appear after this
        // entry.
        g_calls.push_back(label + ".create");
        if (onCreate)
            onCreate(*this);
    }
    void OnEnable() override { g_calls.push_back(label + ".enable"); }
    void OnStart() override
    {
        g_calls.push_back(label + ".start");
        if (onStart)
            onStart(*this);
    }
    void OnFixedUpdate(float) override { g_calls.push_back(label + ".fixed"); }
    void OnUpdate(float) override
    {
        g_calls.push_back(label + ".update");
        if (onUpdate)
            onUpdate(*this);
    }
    void OnPostUpdate(float) override { g_calls.push_back(label + ".post"); }
    void OnDisable() override { g_calls.push_back(label + ".disable"); }
    void OnDestroy() override { g_calls.push_back(label + ".destroy"); }
    // Newly created components also receive this with false, which is why creation sequences
    // contain "unpause".
    void OnApplicationPause(bool paused) override { g_calls.push_back(label + (paused ? ".pause" : ".unpause")); }
    void OnApplicationQuit() override { g_calls.push_back(label + ".quit"); }
};

/// Overrides nothing per frame: must not appear in any per-frame list.
class Quiet : public Behaviour {
    QV_COMPONENT(Quiet, Behaviour)
};

class Late : public Recorder {
    QV_COMPONENT(Late, Recorder)
public:
    // A higher number runs later within each stage. Recorder sets none and so comes before this
    // class.
    static constexpr int EXECUTION_ORDER = 100;
};

// Adds a recorder whose very first log entry already carries the given label. The object's own
// active flag is restored afterwards, so an object that was inactive stays so and its recorder
// remains uncreated.
Recorder& AddRecorder(GameObject* object, const std::string& label)
{
    // Set the label before the creation step runs: build inactive, then activate.
    const bool wasActive = object->ActiveSelf();
    object->SetActive(false);
    auto* recorder = object->AddComponent<Recorder>();
    recorder->label = label;
    object->SetActive(wasActive);
    return *recorder;
}

class LifecycleTest : public ::testing::Test {
protected:
    // The scene is a member and so already exists here; clearing now leaves each test an empty
    // log.
    void SetUp() override { g_calls.clear(); }
    TestScene scene;
};

} // namespace

TEST_F(LifecycleTest, CreationAndEnableInterleavePerComponentThenStartBeforeFirstUpdate)
{
    GameObject* object = scene.Create();
    object->SetActive(false);
    object->AddComponent<Recorder>()->label = "a";
    object->AddComponent<Recorder>()->label = "b";
    object->SetActive(true);
    // Each component finishes its whole creation sequence before the next one begins. The frame
    // below works the other way round: each stage runs for all components before the next stage
    // starts.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.create", "a.enable", "a.unpause", "b.create", "b.enable", "b.unpause"}));
    g_calls.clear();
    scene.Step(0.02);
    // 0.02 s of game time gives exactly one physics step.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.start", "b.start", "a.fixed", "b.fixed", "a.update", "b.update",
                                                 "a.post", "b.post"}));
}

TEST_F(LifecycleTest, ComponentsOnInactiveObjectsWaitForFirstActivation)
{
    GameObject* parent = scene.Create("parent");
    parent->SetActive(false);
    GameObject* child = scene.Create("child", &parent->GetTransform());
    // The child's own flag is active and only its parent hides it, so restoring that flag inside
    // the helper still creates nothing.
    AddRecorder(child, "c");
    EXPECT_TRUE(g_calls.empty());
    EXPECT_FALSE(child->ActiveInHierarchy());
    scene.Step();
    EXPECT_TRUE(g_calls.empty());
    parent->SetActive(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c.create", "c.enable", "c.unpause"}));
    parent->SetActive(false);
    EXPECT_EQ(g_calls.back(), "c.disable");
    g_calls.clear();
    parent->SetActive(true);
    // No start appears in any of these sequences, because no frame ran while the child was active.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c.enable"})); // creation only the first time
}

TEST_F(LifecycleTest, DisabledComponentIsCreatedButStartsOnlyWhenEnabled)
{
    GameObject* object = scene.Create();
    object->SetActive(false);
    auto* r = object->AddComponent<Recorder>();
    // Disabled before the first activation, so creation happens without an enable step.
    r->SetEnabled(false);
    object->SetActive(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.create", "r.unpause"}));
    scene.StepFrames(3);
    EXPECT_EQ(g_calls.size(), 2u);
    r->SetEnabled(true);
    // Three frames of 1/60 s used two physics steps and left 0.01 s. Adding 0.005 s stays below
    // 0.02, so no "fixed" entry appears.
    scene.Step(0.005);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.create", "r.unpause", "r.enable", "r.start", "r.update", "r.post"}));
}

TEST_F(LifecycleTest, ComponentCreatedDuringUpdateStartsBeforePostUpdateOfSameFrame)
{
    auto& spawner = AddRecorder(scene.Create(), "s");
    bool spawned = false;
    spawner.onUpdate = [&](Recorder& self) {
        // Only the first update spawns, which keeps the second frame's sequence free of new
        // objects.
        if (spawned)
            return;
        spawned = true;
        AddRecorder(GameObject::Create("spawned"), "n");
        (void)self;
    };
    g_calls.clear();
    scene.Step(0.01);
    // The newcomer misses this frame's update stage, but its start still comes before its first
    // post-update.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"s.start", "s.update", "n.create", "n.enable", "n.unpause", "n.start",
                                                 "s.post", "n.post"}));
    g_calls.clear();
    // Together with the previous 0.01 s this is 0.015 s, still short of a physics step.
    scene.Step(0.005);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"s.update", "n.update", "s.post", "n.post"}));
}

TEST_F(LifecycleTest, ExecutionOrderThenCreationOrderDecideTheStageOrder)
{
    GameObject* object = scene.Create();
    object->SetActive(false);
    // Added first on purpose: by creation order alone it would lead every stage.
    object->AddComponent<Late>()->label = "late";
    object->AddComponent<Recorder>()->label = "early";
    object->SetActive(true);
    g_calls.clear();
    scene.Step(0.01);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"early.start", "late.start", "early.update", "late.update", "early.post",
                                                 "late.post"}));
}

TEST_F(LifecycleTest, DeferredDestroyKeepsReferencesUntilTheFlush)
{
    auto& victim = AddRecorder(scene.Create("victim"), "v");
    auto& killer = AddRecorder(scene.Create("killer"), "k");
    Ref<Recorder> ref = &victim;
    bool stillSetAfterCall = false;
    killer.onUpdate = [&](Recorder&) {
        if (!ref)
            return;
        // This only queues the object, so the handle read on the next line must still be set.
        Object::Destroy(&ref->GetGameObject());
        stillSetAfterCall = static_cast<bool>(ref);
    };
    g_calls.clear();
    scene.Step(0.01);
    EXPECT_TRUE(stillSetAfterCall);
    EXPECT_FALSE(ref);
    EXPECT_EQ(ref, nullptr);
    // The victim still got its per-frame step (it comes before the killer), then disable and destroy at the flush.
    const std::vector<std::string> expected{"v.start", "k.start", "v.update", "k.update", "v.disable", "v.destroy", "k.post"};
    // The flush falls between the update and post-update stages, which is why there is no
    // "v.post".
    EXPECT_EQ(g_calls, expected);
}

TEST_F(LifecycleTest, DestroyImmediateRemovesWholeSubtreeAtOnce)
{
    GameObject* parent = scene.Create("parent");
    GameObject* child = scene.Create("child", &parent->GetTransform());
    AddRecorder(parent, "p");
    AddRecorder(child, "c");
    Ref<GameObject> childRef = child;
    Ref<GameObject> parentRef = parent;
    g_calls.clear();
    Object::DestroyImmediate(parent);
    EXPECT_FALSE(childRef);
    // The whole subtree is disabled, parent first, before anything in it is destroyed. A
    // component's disable step can therefore still reach the others.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"p.disable", "c.disable", "p.destroy", "c.destroy"}));
    EXPECT_EQ(Scene::Active().RootCount(), 0u);
    Object::DestroyImmediate(parentRef.Get()); // twice is harmless: the handle reads unset
    Object::Destroy(parentRef.Get());
}

TEST_F(LifecycleTest, NeverActiveObjectGetsNoDestructionStep)
{
    GameObject* object = scene.Create();
    object->SetActive(false);
    object->AddComponent<Recorder>();
    Object::Destroy(object);
    scene.Step();
    // Destruction is reported only to components that were created, and this one never was.
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(LifecycleTest, ComponentDestroyedBeforeItsStartNeverStarts)
{
    auto& r = AddRecorder(scene.Create(), "r");
    // The object is already enabled, so it still gets its disable and destroy steps at the flush,
    // but the start waiting for it is dropped.
    Object::Destroy(&r);
    scene.Step();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.create", "r.enable", "r.unpause", "r.disable", "r.destroy"}));
}

TEST_F(LifecycleTest, QuietComponentsCostNothingPerFrame)
{
    for (int i = 0; i < 100; ++i)
        scene.Create()->AddComponent<Quiet>();
    AddRecorder(scene.Create(), "r");
    scene.Step();
    // A component enters a stage's list only if it overrides that step, so the hundred quiet ones
    // leave each list with the single recorder.
    EXPECT_EQ(Lifecycle::Instance().ListSize(HOOK_UPDATE), 1u);
    EXPECT_EQ(Lifecycle::Instance().ListSize(HOOK_FIXED_UPDATE), 1u);
}

TEST_F(LifecycleTest, PhysicsStepsFollowGameTimeAndTimeScale)
{
    auto& r = AddRecorder(scene.Create(), "r");
    (void)r;
    auto countFixed = [] { return std::count(g_calls.begin(), g_calls.end(), "r.fixed"); };
    // At 60 frames per second most frames have one step and one in six has none: 50 steps per second.
    scene.StepFrames(60);
    // Sixty frames make one second of game time: 1 / 0.02 = 50 steps.
    EXPECT_EQ(countFixed(), 50);
    g_calls.clear();
    Time::SetTimeScale(0.5f);
    scene.StepFrames(60);
    // At half speed the same frames hold 0.5 s of game time, hence 25.
    EXPECT_EQ(countFixed(), 25);
    g_calls.clear();
    Time::SetTimeScale(0.0f);
    scene.StepFrames(10);
    EXPECT_EQ(countFixed(), 0);
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "r.update"), 10); // per-frame steps still run
    // A long frame is capped at the maximum delta (1/3 s -> 16 steps).
    Time::SetTimeScale(1.0f);
    g_calls.clear();
    scene.Step(2.0);
    // A third of a second divided by 0.02 is 16.67, of which the 16 whole steps run.
    EXPECT_EQ(countFixed(), 16);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 1.0f / 3.0f);
}

TEST_F(LifecycleTest, PauseIsDeliveredBetweenFramesAndQuitPrecedesDestruction)
{
    AddRecorder(scene.Create(), "r");
    scene.Step();
    g_calls.clear();
    // This only records the request; components hear of it during the next frame.
    Application::Instance().SetPaused(true);
    EXPECT_TRUE(g_calls.empty());
    scene.Step();
    // Checking the last entry is enough because nothing else is sent after the pause in that
    // frame.
    EXPECT_EQ(g_calls.back(), "r.pause");
    Application::Instance().SetPaused(false);
    scene.Step();
    EXPECT_EQ(g_calls.back(), "r.unpause");
    g_calls.clear();
    Application::Instance().Quit();
    // Quitting needs no further frame: the quit step and the destruction both happen inside the
    // call.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.quit", "r.disable", "r.destroy"}));
}

// A hidden browser page runs no frames: its pause is delivered at once, once, and saves like a frame's would.
TEST_F(LifecycleTest, PauseDeliveredOutsideAFrameIsNotDeliveredAgain)
{
    AddRecorder(scene.Create(), "r");
    scene.Step();
    g_calls.clear();
    Application& app = Application::Instance();
    app.DeliverPause(); // nothing asked: nothing sent
    EXPECT_TRUE(g_calls.empty());
    app.SetPaused(true);
    app.DeliverPause();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.pause"}));
    EXPECT_TRUE(app.IsPaused());
    // The frame after a direct delivery must not send the same pause a second time.
    scene.Step();
    app.SetPaused(true); // the same state again
    app.DeliverPause();
    // Neither the frame nor the repeated request added another pause, since only a change of state
    // is delivered.
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "r.pause"), 1);
    app.SetPaused(false);
    app.DeliverPause();
    EXPECT_EQ(g_calls.back(), "r.unpause");
    EXPECT_FALSE(app.IsPaused());
}

TEST_F(LifecycleTest, DeactivationInsideCreationStopsTheRestOfTheObject)
{
    GameObject* object = scene.Create();
    object->SetActive(false);
    auto* first = object->AddComponent<Recorder>();
    first->label = "a";
    // Switches the object off from within its own first creation step, while its activation is
    // still under way.
    first->onCreate = [](Recorder& self) { self.GetGameObject().SetActive(false); };
    object->AddComponent<Recorder>()->label = "b";
    object->SetActive(true);
    // The first component is not enabled any more, and the second is not even created.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.create"}));
}

TEST_F(LifecycleTest, ActivationMarksTheWholeSubtreeActiveBeforeAnyCreationStep)
{
    GameObject* parent = scene.Create("parent");
    parent->SetActive(false);
    GameObject* child = scene.Create("child", &parent->GetTransform());
    auto* recorder = parent->AddComponent<Recorder>();
    bool childActiveDuringCreate = false;
    // Reads the child's state from the parent's creation step, before the child's own component
    // has been created.
    recorder->onCreate = [&](Recorder&) { childActiveDuringCreate = child->ActiveInHierarchy(); };
    AddRecorder(child, "c");
    parent->SetActive(true);
    EXPECT_TRUE(childActiveDuringCreate);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.create", "r.enable", "r.unpause", "c.create", "c.enable", "c.unpause"}));
}

TEST_F(LifecycleTest, CreationStepThatDestroysItsObjectAtOnceStopsTheActivation)
{
    GameObject* object = scene.Create();
    object->SetActive(false);
    auto* first = object->AddComponent<Recorder>();
    first->onCreate = [](Recorder& self) { Object::DestroyImmediate(&self.GetGameObject()); };
    object->AddComponent<Recorder>()->label = "b";
    object->SetActive(true); // must not touch the freed object
    // The first recorder was never enabled, so it gets no disable step. The second was never
    // created and hears nothing at all.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.create", "r.destroy"}));
}

TEST_F(LifecycleTest, UnloadingDestroysRootsFromTheLastWithTheirChildrenAndKeepsTheRestInOrder)
{
    // Handles rather than plain pointers, so that they can still be asked after the unload whether
    // their objects are gone.
    std::vector<Ref<GameObject>> roots;
    for (int i = 0; i < 4; ++i) {
        GameObject* root = scene.Create("root" + std::to_string(i));
        AddRecorder(root, "r" + std::to_string(i));
        roots.emplace_back(root);
    }
    // The child hangs under the second root, to show that it goes together with its parent and not
    // as an entry of its own.
    AddRecorder(scene.Create("child", &roots[1]->GetTransform()), "c1");
    scene.Step();

    // A root destroyed from the middle leaves the others in their order.
    g_calls.clear();
    Object::DestroyImmediate(roots[2].Get());
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r2.disable", "r2.destroy"}));
    std::vector<std::string> names;
    for (GameObject* root : Scene::Active().GetRootGameObjects())
        names.push_back(root->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"root0", "root1", "root3"}));

    g_calls.clear();
    Scene::Unload("Next");
    // Roots go in reverse order, but within a root the parent still comes before its child, and
    // both are disabled before either is destroyed.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r3.disable", "r3.destroy", "r1.disable", "c1.disable", "r1.destroy",
                                                 "c1.destroy", "r0.disable", "r0.destroy"}));
    EXPECT_EQ(Scene::Active().RootCount(), 0u);
    for (const Ref<GameObject>& root : roots)
        EXPECT_FALSE(root);
}
