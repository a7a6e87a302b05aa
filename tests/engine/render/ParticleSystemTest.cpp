/*
 * Runs particle systems in a test scene and checks their particle counts, ages, colours and
 * positions after a known amount of simulated time. MakeSystem builds each system on an inactive
 * object, applies the test's settings and then activates it, so that starting on activation
 * already sees them. Particles then come from bursts and rates during scene steps, or at once from
 * Emit. Step times are picked to fall clearly before or after a burst, a cycle's end or a
 * lifetime, so a count does not hang on rounding. The last test fills the fields from JSON through
 * the type registry instead.
 */
#include "support/TestScene.h"

#include "engine/assets/FieldReader.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"
#include "engine/render/ParticleSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>

using namespace Engine;

namespace {

/// A system configured before its creation step (so playOnAwake sees the settings), on an active object.
ParticleSystem& MakeSystem(TestScene& scene, const std::function<void(ParticleSystem&)>& configure,
                           const std::string& name = "Effect", Transform* parent = nullptr)
{
    GameObject* object = scene.Create(name, parent);
    // Must come before AddComponent: on an active object the system could start with its default
    // settings before configure has run.
    object->SetActive(false);
    auto* system = object->AddComponent<ParticleSystem>();
    // Switches off steady emission, so that a test counts just the particles of the bursts, rates
    // or Emit calls it asks for.
    system->emission.rateOverTime = 0.0f;
    configure(*system);
    object->SetActive(true);
    return *system;
}

} // namespace

TEST(ParticleSystem, BurstsEmitTheirCountWhenTheCycleReachesThem)
{
    TestScene scene;
    ParticleSystem& system = MakeSystem(scene, [](ParticleSystem& s) {
        s.looping = false;
        s.duration = 1.0f;
        s.startLifetime = 10.0f;
        s.emission.bursts = {{0.0f, 30}, {0.5f, 20}};
    });
    EXPECT_TRUE(system.IsPlaying());
    EXPECT_EQ(system.ParticleCount(), 0) << "particles are born in the simulation step";
    // The first step passes time 0 and with it the burst of 30.
    scene.Step();
    EXPECT_EQ(system.ParticleCount(), 30);
    // The clock now stands near 0.47 s, short of the burst at 0.5; the next 0.1 s carries it past.
    scene.StepSeconds(0.45);
    EXPECT_EQ(system.ParticleCount(), 30);
    scene.StepSeconds(0.1);
    EXPECT_EQ(system.ParticleCount(), 50);
    // Over two seconds in, the one-second cycle has ended, but lifetimes of 10 s keep all 50
    // particles, so emitting is false while playing is still true.
    scene.StepSeconds(2.0);
    EXPECT_EQ(system.ParticleCount(), 50) << "a system that does not loop bursts once";
    EXPECT_FALSE(system.IsEmitting());
    EXPECT_TRUE(system.IsPlaying()) << "still playing while its particles live";
}

TEST(ParticleSystem, LoopingSystemRepeatsItsBurstsEveryCycle)
{
    TestScene scene;
    ParticleSystem& system = MakeSystem(scene, [](ParticleSystem& s) {
        s.duration = 1.0f;
        s.startLifetime = 100.0f;
        s.emission.bursts = {{0.0f, 5}, {0.25f, 1}};
    });
    // Steps of 0.1 s up to 2.5 s pass the bursts at 0, 0.25, 1, 1.25, 2 and 2.25: three cycles of
    // 5 + 1 particles, none of which die within 100 s.
    scene.StepSeconds(2.5, 0.1);
    EXPECT_EQ(system.ParticleCount(), 3 * 6); // cycles starting at 0, 1 and 2
    EXPECT_TRUE(system.IsEmitting());

    // A frame longer than a cycle still plays every burst it passes.
    scene.Step(1.0 / 3.0);
    // The three steps end at about 2.83, 3.17 and 3.5 s, so this one passes the burst at 3 and the
    // next the one at 3.25.
    scene.Step(1.0 / 3.0);
    scene.Step(1.0 / 3.0); // to 3.5 s: the cycle at 3 with both bursts
    EXPECT_EQ(system.ParticleCount(), 4 * 6);
}

TEST(ParticleSystem, RateOverTimeEmitsSteadily)
{
    TestScene scene;
    ParticleSystem& system = MakeSystem(scene, [](ParticleSystem& s) {
        s.emission.rateOverTime = 10.0f;
        s.startLifetime = 100.0f;
    });
    // 10 per second for 1.05 s gives 10.5, of which 10 are whole. The extra 0.05 s keeps the
    // expected count away from the moment a particle is due.
    scene.StepSeconds(1.05);
    EXPECT_EQ(system.ParticleCount(), 10);
    scene.StepSeconds(1.0);
    EXPECT_EQ(system.ParticleCount(), 20);

    // Two more seconds would bring 20 more particles; the limit, lowered while the system runs,
    // holds the count at 25.
    system.maxParticles = 25;
    scene.StepSeconds(2.0);
    EXPECT_EQ(system.ParticleCount(), 25);
}

TEST(ParticleSystem, ParticlesExpireAtTheEndOfTheirLifetime)
{
    TestScene scene;
    ParticleSystem& system = MakeSystem(scene, [](ParticleSystem& s) {
        s.looping = false;
        s.duration = 0.1f;
        s.startLifetime = 0.5f;
        s.emission.bursts = {{0.0f, 10}};
    });
    scene.StepSeconds(0.4);
    EXPECT_EQ(system.ParticleCount(), 10);
    // Particles are born with age 0 in the first step and do not age in it. After 24 steps of 1/60
    // s they are 23/60 = 0.383 s old.
    EXPECT_NEAR(system.Particles()[0].age, 0.4f - 1.0f / 60.0f, 1e-4f);
    // At 0.6 s the lifetime of 0.5 s is over. With the cycle ended as well and nothing left alive,
    // the system stops counting as playing.
    scene.StepSeconds(0.2);
    EXPECT_EQ(system.ParticleCount(), 0);
    EXPECT_FALSE(system.IsPlaying());
    EXPECT_FALSE(system.IsEffectAlive());
}

TEST(ParticleSystem, StopActionRunsOnceTheLastParticleHasDied)
{
    // What should be left of the object once the effect is over: whether it still exists, and if
    // so whether it is active.
    struct Case {
        ParticleStopAction action;
        bool alive;
        bool active;
    };
    const Case cases[] = {{ParticleStopAction::None, true, true},
                          {ParticleStopAction::Disable, true, false},
                          {ParticleStopAction::Destroy, false, false}};
    for (const Case& c : cases) {
        TestScene scene;
        ParticleSystem& system = MakeSystem(scene, [&](ParticleSystem& s) {
            s.looping = false;
            s.duration = 0.2f;
            s.startLifetime = 0.3f;
            s.stopAction = c.action;
            s.emission.bursts = {{0.0f, 4}};
        });
        // Destroy removes the object along with the system, so the checks after that go through
        // this Ref, which reports the loss, and not through the system reference.
        Ref<GameObject> object = &system.GetGameObject();
        // At 0.25 s the cycle of 0.2 s has ended but the particles live to about 0.3 s, so the
        // action must still wait. The next 0.1 s takes it past their death.
        scene.StepSeconds(0.25);
        ASSERT_TRUE(object.IsSet());
        EXPECT_TRUE(object->ActiveSelf()) << "particles still alive";
        scene.StepSeconds(0.1);
        EXPECT_EQ(object.IsSet(), c.alive);
        if (object.IsSet()) {
            EXPECT_EQ(object->ActiveSelf(), c.active);
        }
    }
}

TEST(ParticleSystem, StopEndsEmissionAndTheStopActionFollowsTheParticles)
{
    TestScene scene;
    ParticleSystem& system = MakeSystem(scene, [](ParticleSystem& s) {
        s.emission.rateOverTime = 20.0f;
        s.startLifetime = 0.5f;
        s.stopAction = ParticleStopAction::Destroy;
    });
    Ref<GameObject> object = &system.GetGameObject();
    // At 20 per second with a lifetime of 0.5 s the count settles near 10, comfortably above the 5
    // asked for.
    scene.StepSeconds(2.0);
    ASSERT_GT(system.ParticleCount(), 5);
    system.Stop();
    // After an explicit Stop the system no longer counts as playing even with particles left,
    // unlike one whose cycle has run out. IsEffectAlive is what still sees them.
    EXPECT_FALSE(system.IsPlaying());
    EXPECT_TRUE(system.IsEffectAlive());
    const int left = system.ParticleCount();
    scene.Step();
    EXPECT_LE(system.ParticleCount(), left) << "no new particles";
    // Longer than the 0.5 s lifetime, so even the youngest particle is gone and Destroy has run;
    // system must not be used from here on.
    scene.StepSeconds(0.6);
    EXPECT_FALSE(object.IsSet());
}

TEST(ParticleSystem, StopWithClearEmptiesAtOnceAndPlayStartsOver)
{
    TestScene scene;
    ParticleSystem& system = MakeSystem(scene, [](ParticleSystem& s) {
        s.duration = 1.0f;
        s.startLifetime = 10.0f;
        s.emission.bursts = {{0.0f, 3}};
    });
    scene.StepSeconds(0.5);
    // The first argument takes in the children, the second removes the living particles at once
    // instead of letting them run out.
    system.Stop(true, true);
    EXPECT_EQ(system.ParticleCount(), 0);
    system.Play();
    EXPECT_FLOAT_EQ(system.CycleTime(), 0.0f);
    scene.Step();
    EXPECT_EQ(system.ParticleCount(), 3) << "the new cycle bursts again at its start";
    system.Play(); // already playing: nothing restarts
    // A restart would put the cycle back to 0 and burst again, giving 6 particles instead of 3.
    scene.Step();
    EXPECT_EQ(system.ParticleCount(), 3);
    system.Clear();
    EXPECT_EQ(system.ParticleCount(), 0);
    // Clear removes particles but leaves the playback state alone.
    EXPECT_TRUE(system.IsPlaying());
}

TEST(ParticleSystem, PlayOnAwakeAndChildren)
{
    TestScene scene;
    ParticleSystem& parent = MakeSystem(scene, [](ParticleSystem& s) { s.playOnAwake = false; });
    ParticleSystem& child = MakeSystem(scene, [](ParticleSystem& s) { s.playOnAwake = false; }, "Sparks",
                                       &parent.GetTransform());
    EXPECT_FALSE(parent.IsPlaying());
    EXPECT_FALSE(parent.IsEffectAlive());
    // False keeps the call to this system; without the argument Play and Stop reach the child too,
    // as the following calls check.
    parent.Play(false);
    EXPECT_TRUE(parent.IsPlaying());
    EXPECT_FALSE(child.IsPlaying());
    parent.Stop(false);
    parent.Play();
    EXPECT_TRUE(child.IsPlaying());
    parent.Stop();
    EXPECT_FALSE(child.IsPlaying());
    // Emit works on a stopped system, so the child has particles without playing, and the parent
    // is alive only when children are asked about.
    child.Emit(2);
    EXPECT_TRUE(parent.IsEffectAlive()) << "alive through a child's particles";
    EXPECT_FALSE(parent.IsEffectAlive(false));

    // playOnAwake plays whenever the object becomes active; deactivation clears.
    ParticleSystem& awake = MakeSystem(scene, [](ParticleSystem& s) { s.emission.bursts = {{0.0f, 2}}; });
    scene.Step();
    EXPECT_EQ(awake.ParticleCount(), 2);
    awake.GetGameObject().SetActive(false);
    EXPECT_EQ(awake.ParticleCount(), 0);
    EXPECT_FALSE(awake.IsPlaying());
    awake.GetGameObject().SetActive(true);
    EXPECT_TRUE(awake.IsPlaying());
}

TEST(ParticleSystem, StartColourSetByCodeColoursTheParticlesBornAfter)
{
    TestScene scene;
    ParticleSystem& system = MakeSystem(scene, [](ParticleSystem& s) {
        s.playOnAwake = false;
        s.startLifetime = 1.0f;
        s.alphaOverLifetime = AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 0.0f);
        s.sizeOverLifetime = AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 3.0f);
        s.startSize = 0.5f;
    });
    system.Emit(1);
    const Color gold(1.0f, 0.8f, 0.1f, 1.0f);
    system.startColor = gold;
    system.Emit(1);
    ASSERT_EQ(system.ParticleCount(), 2);
    // The colour is fixed at birth: the first particle keeps the default white although startColor
    // changed before any step ran.
    EXPECT_EQ(system.Particles()[0].color, Color::White());
    EXPECT_EQ(system.Particles()[1].color, gold);

    scene.StepSeconds(0.5);
    const Particle& p = system.Particles()[1];
    // The curves multiply the start values. With a lifetime of 1 s, age equals the share of life
    // spent: at 0.5 s alpha is 1 - 0.5 = 0.5 and size 0.5 x (1 + 2 x 0.5) = 1.
    EXPECT_NEAR(p.color.a, 1.0f - p.age, 1e-5f);
    EXPECT_FLOAT_EQ(p.color.r, gold.r);
    EXPECT_NEAR(p.size, 0.5f * (1.0f + 2.0f * p.age), 1e-5f);
}

TEST(ParticleSystem, MotionGravityAndSimulationSpace)
{
    for (ParticleSimulationSpace space : {ParticleSimulationSpace::Local, ParticleSimulationSpace::World}) {
        TestScene scene;
        ParticleSystem& system = MakeSystem(scene, [&](ParticleSystem& s) {
            s.playOnAwake = false;
            s.simulationSpace = space;
            s.shape.type = ParticleShapeType::Cone;
            s.shape.radius = 0.0f;
            s.shape.angle = 0.0f; // straight along the object's forward
            s.startSpeed = 2.0f;
            s.gravityModifier = 1.0f;
            s.startLifetime = 10.0f;
        });
        Transform& transform = system.GetTransform();
        // The object is moved and turned before Emit, since a world space particle takes its place
        // and direction from the emitter at birth.
        transform.SetPosition({5, 0, 0});
        transform.SetEulerAngles({0, 90, 0}); // forward is world +x
        system.Emit(1);
        scene.StepFrames(30); // half a second
        const Particle& p = system.Particles()[0];
        const Vector3 world = system.WorldPosition(p);
        // Speed 2 for 0.5 s moves the particle 1 unit along x, to 6.
        EXPECT_NEAR(world.x, 5.0f + 2.0f * 0.5f, 1e-3f);
        EXPECT_NEAR(world.z, 0.0f, 1e-4f);
        // Free fall gives 0.5 x 9.81 x 0.25 = 1.23 down. The margin of 0.1 leaves room for the
        // error of stepping at 1/60 s.
        EXPECT_LT(world.y, -0.5f * 9.81f * 0.25f + 0.1f);
        EXPECT_GT(world.y, -0.5f * 9.81f * 0.25f - 0.1f);

        // Moving the emitter carries local particles along; world ones stay behind.
        transform.SetPosition({5, 0, 10});
        // No step runs between the move and this call, so the position has to follow from the
        // transform as it is now.
        const Vector3 after = system.WorldPosition(system.Particles()[0]);
        EXPECT_NEAR(after.z, space == ParticleSimulationSpace::Local ? 10.0f : world.z, 1e-4f);
    }
}

TEST(ParticleSystem, ShapesPlaceParticlesInsideThem)
{
    TestScene scene;
    ParticleSystem& sphere = MakeSystem(scene, [](ParticleSystem& s) {
        s.playOnAwake = false;
        s.shape.type = ParticleShapeType::Sphere;
        s.shape.radius = 2.0f;
    });
    // No step follows, so these are positions and velocities at birth. Places vary, hence 200
    // samples checked against limits instead of exact values.
    sphere.Emit(200);
    for (const Particle& p : sphere.Particles()) {
        EXPECT_LE(glm::length(p.position), 2.0f + 1e-4f);
        // Outward: the velocity points away from the centre.
        EXPECT_GE(glm::dot(p.position, p.velocity), 0.0f);
        EXPECT_NEAR(glm::length(p.velocity), sphere.startSpeed, 1e-3f);
    }
    ParticleSystem& box = MakeSystem(scene, [](ParticleSystem& s) {
        s.playOnAwake = false;
        s.shape.type = ParticleShapeType::Box;
        s.shape.boxSize = {2, 4, 6};
    });
    box.Emit(200);
    for (const Particle& p : box.Particles()) {
        // boxSize is the full size, so {2, 4, 6} allows half of it to each side of the centre: 1,
        // 2 and 3.
        EXPECT_LE(std::fabs(p.position.x), 1.0f);
        EXPECT_LE(std::fabs(p.position.y), 2.0f);
        EXPECT_LE(std::fabs(p.position.z), 3.0f);
    }
    ParticleSystem& cone = MakeSystem(scene, [](ParticleSystem& s) {
        s.playOnAwake = false;
        s.shape.type = ParticleShapeType::Cone;
        s.shape.radius = 1.0f;
        s.shape.angle = 30.0f;
    });
    cone.Emit(200);
    for (const Particle& p : cone.Particles()) {
        EXPECT_LE(glm::length(p.position), 1.0f + 1e-4f);
        // Particles start on the disc at the cone's base, in the plane z = 0, and fly along +z
        // within the angle.
        EXPECT_FLOAT_EQ(p.position.z, 0.0f);
        // For a unit vector z is the cosine of its angle to the axis: 0.866 means 30 degrees.
        const float angle = std::acos(glm::normalize(p.velocity).z) * Math::RAD2DEG;
        EXPECT_LE(angle, 30.0f + 1e-3f);
    }
}

TEST(ParticleSystem, DescribedFieldsReadFromContent)
{
    TestScene scene;
    ParticleSystem& system = MakeSystem(scene, [](ParticleSystem& s) { s.playOnAwake = false; });
    const TypeInfo* type = TypeRegistry::Find("ParticleSystem");
    ASSERT_NE(type, nullptr);
    FieldReader reader("Prefabs/FxTaken.json");
    const nlohmann::json fields = nlohmann::json::parse(R"({
        "duration": 0.5, "looping": false, "startColor": "#FF8000", "maxParticles": 64,
        "emission": {"rateOverTime": 0, "bursts": [{"time": 0, "count": 25}]},
        "shape": {"type": "Sphere", "radius": 0.5},
        "simulationSpace": "World", "stopAction": "Destroy", "blendMode": "Additive",
        "sizeOverLifetime": [[0, 1], [1, 0]]
    })");
    // The parser's objects iterate in key order, not in the order written above, so the fields
    // must not depend on one being read before another.
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const FieldInfo* field = type->FindField(it.key());
        ASSERT_NE(field, nullptr) << it.key();
        field->read(system, it.value(), reader);
    }
    ASSERT_FALSE(reader.HasError()) << reader.ErrorMessage();
    EXPECT_FLOAT_EQ(system.duration, 0.5f);
    EXPECT_FALSE(system.looping);
    EXPECT_EQ(system.startColor, Color::FromBytes(255, 128, 0));
    EXPECT_EQ(system.maxParticles, 64);
    ASSERT_EQ(system.emission.bursts.size(), 1u);
    EXPECT_EQ(system.emission.bursts[0].count, 25);
    EXPECT_EQ(system.shape.type, ParticleShapeType::Sphere);
    EXPECT_EQ(system.simulationSpace, ParticleSimulationSpace::World);
    EXPECT_EQ(system.stopAction, ParticleStopAction::Destroy);
    EXPECT_EQ(system.blendMode, ParticleBlendMode::Additive);
    // Each pair is a time and a value: on the line from (0, 1) to (1, 0), time 0.25 gives 0.75.
    EXPECT_FLOAT_EQ(system.sizeOverLifetime.Evaluate(0.25f), 0.75f);

    FieldReader bad("Prefabs/FxTaken.json");
    {
        // Puts the field's name in front of what the read reports, which is where /shape in the
        // expected path comes from. The braces end it before the message is looked at.
        FieldLocation at(bad, "shape");
        type->FindField("shape")->read(system, nlohmann::json::parse(R"({"type": "Donut"})"), bad);
    }
    EXPECT_NE(bad.ErrorMessage().find("/shape/type"), std::string::npos) << bad.ErrorMessage();
    // The message has to list the accepted names in this order, so adding a shape type can change
    // this text.
    EXPECT_NE(bad.ErrorMessage().find("Sphere, Cone, Box"), std::string::npos) << bad.ErrorMessage();
}
