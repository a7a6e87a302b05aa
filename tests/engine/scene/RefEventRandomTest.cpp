/*
 * Checks references that notice a removed target, events with their connections, and the random
 * generator. Tests that need live objects create them in a TestScene and remove them with
 * DestroyImmediate, so the effect can be checked on the next line. The event tests differ in what
 * ends a subscription: a Connection, a bound owner or the event itself.
 */
#include "support/TestScene.h"

#include "engine/scene/Event.h"
#include "engine/base/Random.h"
#include "engine/scene/Ref.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace Engine;

TEST(Ref, ReadsUnsetOnceTheTargetIsRemovedEvenWhenTheSlotIsReused)
{
    TestScene scene;
    GameObject* object = scene.Create();
    Ref<GameObject> ref = object;
    Ref<Transform> transform = &object->GetTransform();
    Ref<GameObject> copy = ref;
    EXPECT_TRUE(ref);
    EXPECT_EQ(ref, copy);
    Object::DestroyImmediate(object);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(transform);
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_EQ(ref, nullptr);
    EXPECT_EQ(ref, Ref<GameObject>()); // two unset references compare equal

    // A new object may take the freed slot; the old handle must not see it.
    GameObject* newcomer = scene.Create();
    EXPECT_FALSE(ref);
    EXPECT_NE(ref.Get(), newcomer);
}

TEST(Event, RaisesInOrderAndTakesTheListAtRaiseTime)
{
    Event<int> event;
    std::vector<std::string> calls;
    Connection late;
    Connection second;
    // Raise(1) works on the listeners present when it begins. This one adds late and drops second
    // while it runs, yet the calls are first1 and second1; both changes show from the next raise
    // on.
    Connection first = event.Subscribe([&](int v) {
        calls.push_back("first" + std::to_string(v));
        late = event.Subscribe([&](int w) { calls.push_back("late" + std::to_string(w)); });
        second.Disconnect(); // removed during the raise: still called this time
    });
    second = event.Subscribe([&](int v) { calls.push_back("second" + std::to_string(v)); });
    event.Raise(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first1", "second1"}));
    calls.clear();
    // Without this, Raise(2) would log first2 and subscribe yet another late listener.
    first.Disconnect();
    event.Raise(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"late2"}));
    {
        // The Connection ends its subscription when it leaves the block, so Raise(3) does not log
        // scoped.
        Connection scoped = event.Subscribe([&](int) { calls.push_back("scoped"); });
    }
    calls.clear();
    event.Raise(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"late3"}));

    Event<> empty;
    empty.Raise(); // no listener: nothing happens
}

TEST(Event, OwnerBoundListenersAreSkippedAfterTheOwnerIsRemoved)
{
    TestScene scene;
    GameObject* owner = scene.Create();
    Event<> event;
    int ownerCalls = 0;
    int plainCalls = 0;
    event.Subscribe(owner, [&] { ++ownerCalls; });
    // Release keeps the listener subscribed after its temporary Connection dies at the end of this
    // statement. The owner-bound listener above needs no such call, since its owner decides how
    // long it lasts.
    event.Subscribe([&] { ++plainCalls; }).Release();
    event.Raise();
    Object::DestroyImmediate(owner);
    event.Raise();
    EXPECT_EQ(ownerCalls, 1);
    EXPECT_EQ(plainCalls, 2);
    EXPECT_EQ(event.ListenerCount(), 1u);
}

TEST(Event, ConnectionOutlivingItsEventIsHarmless)
{
    Connection connection;
    {
        Event<> event;
        connection = event.Subscribe([] {});
    }
    connection.Disconnect();
    EXPECT_FALSE(connection.IsConnected());
}

TEST(Random, RangesHaveTheDocumentedEndsAndSeedsRepeat)
{
    RandomGenerator a(42);
    RandomGenerator b(42);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(a.NextUInt(), b.NextUInt());

    RandomGenerator r(7);
    std::set<int> seen;
    float lo = 1.0f;
    float hi = 0.0f;
    for (int i = 0; i < 20000; ++i) {
        // Integer ranges leave out the upper end while float ranges may reach it, hence the strict
        // check here and the inclusive one below.
        const int v = r.Range(1, 4);
        ASSERT_GE(v, 1);
        ASSERT_LT(v, 4);
        seen.insert(v);
        const float f = r.Range(0.0f, 0.1f);
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 0.1f);
        lo = std::min(lo, r.Value());
        hi = std::max(hi, r.Value());
        const Vector3 p = r.InsideUnitSphere();
        ASSERT_LE(glm::length(p), 1.0f + 1e-6f);
    }
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3}));
    // With 20000 draws, the chance that none falls in the lowest thousandth is about two in a
    // billion.
    EXPECT_LT(lo, 0.001f);
    EXPECT_GT(hi, 0.999f);
    EXPECT_EQ(r.Range(5, 5), 5);
    EXPECT_EQ(r.Range(0, 0), 0); // an empty range gives its start, as a slot draw from [0, 0) must
    const float swapped = r.Range(2.0f, 1.0f);
    EXPECT_GE(swapped, 1.0f);
    EXPECT_LE(swapped, 2.0f);

    // New generators draw fresh sequences.
    RandomGenerator c;
    RandomGenerator d;
    EXPECT_NE(c.NextUInt(), d.NextUInt());
}
