#pragma once

// Small component types shared by the asset tests: one with a field of every kind, one that records its
// lifecycle steps, and a few odd ones (a setter, a plain component, an abstract type).

#include "engine/assets/AssetRef.h"
#include "engine/assets/Template.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/TypeDescription.h"
#include "engine/scene/Behaviour.h"
#include "engine/base/Color.h"
#include "engine/scene/Ref.h"

#include "support/TestScene.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace AssetTest {

enum class Mood { Calm, Angry, Sleepy };

struct Spot {
    int count = 0;
    std::string label;
    Engine::Vector3 offset{0.0f};
    Engine::Ref<Engine::GameObject> link;
    static void Describe(Engine::RecordDescription<Spot>& d);
};

/// Records "label.step" for each lifecycle step into Steps(), and whether its references were set at creation.
class StepProbe : public Engine::Behaviour {
    QV_COMPONENT(StepProbe, Engine::Behaviour)
public:
    static std::vector<std::string>& Steps();

    std::string label = "probe";
    Engine::Ref<Engine::GameObject> target;
    Engine::Ref<StepProbe> peer;
    bool destroyOnCreate = false; // destroys its own object at once in its creation step
    bool targetSetAtCreate = false;
    bool peerSetAtCreate = false;
    static void Describe(Engine::TypeDescription<StepProbe>& d);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnStart() override;
    void OnDisable() override;
    void OnDestroy() override;
};

/// A derived type: its own field plus those of StepProbe.
class LateStepProbe : public StepProbe {
    QV_COMPONENT(LateStepProbe, StepProbe)
public:
    float extra = 0.0f;
    static void Describe(Engine::TypeDescription<LateStepProbe>& d);
};

/// One field of every kind the content format knows.
class KindsProbe : public Engine::Behaviour {
    QV_COMPONENT(KindsProbe, Engine::Behaviour)
public:
    bool flag = false;
    int count = 0;
    float speed = 0.0f;
    std::string label;
    Mood mood = Mood::Calm;
    Engine::Vector3 offset{0.0f};
    Engine::Color tint = Engine::Color::White();
    Engine::Quaternion turn = Engine::Math::Identity();
    std::vector<int> numbers;
    Spot spot;
    std::vector<Spot> spots;
    Engine::Ref<Engine::GameObject> target;
    Engine::Ref<StepProbe> probe;
    Engine::Ref<StepProbe> secondProbe;
    std::vector<Engine::Ref<Engine::GameObject>> targets;
    Engine::TemplateRef spawn;
    Engine::AssetRef<Engine::TextAsset> notes;
    static void Describe(Engine::TypeDescription<KindsProbe>& d);
};

/// Fields set through setters; the anchor setter must see its reference resolved.
class SetterProbe : public Engine::Behaviour {
    QV_COMPONENT(SetterProbe, Engine::Behaviour)
public:
    void SetLevel(int value) { level = value * 10; }
    void SetAnchor(Engine::Ref<Engine::GameObject> anchor);
    int level = 0;
    Engine::Ref<Engine::GameObject> anchor;
    int anchorCalls = 0;
    bool anchorSetInSetter = false;
    static void Describe(Engine::TypeDescription<SetterProbe>& d);
};

/// References of the broader and narrower kinds: to a transform, any behaviour, any component, a derived probe.
class RefKindsProbe : public Engine::Behaviour {
    QV_COMPONENT(RefKindsProbe, Engine::Behaviour)
public:
    Engine::Ref<Engine::Transform> pivot;
    Engine::Ref<Engine::Behaviour> behaviour;
    Engine::Ref<Engine::Component> component;
    Engine::Ref<StepProbe> step;
    Engine::Ref<LateStepProbe> late;
    static void Describe(Engine::TypeDescription<RefKindsProbe>& d);
};

/// A component without lifecycle (no enabled flag).
class PlainProbe : public Engine::Component {
public:
    using Super = Engine::Component;
    static constexpr const char* TYPE_NAME = "PlainProbe";
    const char* TypeName() const override { return TYPE_NAME; }
    int size = 0;
    static void Describe(Engine::TypeDescription<PlainProbe>& d);
};

/// Registered but abstract: content cannot add it.
class AbstractProbe : public Engine::Behaviour {
    QV_COMPONENT(AbstractProbe, Engine::Behaviour)
public:
    virtual void Act() = 0;
};

/// Every asset test reads the fixtures folder and starts from an empty engine and step log.
class AssetFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Engine::Resources::SetRoot(RUNNER_TEST_FIXTURES_DIR "/assets");
        StepProbe::Steps().clear();
    }
    void TearDown() override
    {
        Engine::Resources::SetFolderLister(nullptr);
        Engine::Resources::SetRoot(RUNNER_RESOURCES_DIR);
    }
    TestScene scene;
};

} // namespace AssetTest

template <>
struct Engine::EnumNames<AssetTest::Mood> {
    static constexpr std::pair<const char*, AssetTest::Mood> values[] = {
        {"Calm", AssetTest::Mood::Calm}, {"Angry", AssetTest::Mood::Angry}, {"Sleepy", AssetTest::Mood::Sleepy}};
};
