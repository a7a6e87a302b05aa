/*
 * Tests the component that builds a tween from plain fields, both set in code and read from JSON.
 * Its fields have to be filled before the object becomes active, since activation builds the
 * tween, so the tests add the component to an inactive object, configure it and then switch the
 * object on. From there they step the scene and look at the transform, the colour or the state of
 * the tween. Much of this concerns replaying: a kept tween returns to its first start value, while
 * a killed one is built anew from the current value.
 */
#include "support/TestScene.h"
#include "tests/engine/tween/TweenAssertions.h"

#include "engine/assets/FieldReader.h"
#include "engine/scene/Behaviour.h"
#include "engine/base/Log.h"
#include "engine/base/TypeInfo.h"
#include "engine/tween/TweenAnimation.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <vector>

using namespace Engine;

namespace TweenAnimationTestProbes {

/// Something with a colour, reached by the test's colour hook.
class Swatch : public Behaviour {
    QV_COMPONENT(Swatch, Behaviour)
public:
    Color color = Color::White();
};

} // namespace TweenAnimationTestProbes

using TweenAnimationTestProbes::Swatch;

namespace {

/// Configures the animation before its creation step, as a template would.
TweenAnimation& MakeAnimation(TestScene& scene, const std::function<void(TweenAnimation&)>& configure)
{
    GameObject* object = scene.Create("Animated");
    // Adding the component to an inactive object holds back its creation step until the object is
    // switched on, by which time the fields are set.
    object->SetActive(false);
    auto* animation = object->AddComponent<TweenAnimation>();
    configure(*animation);
    object->SetActive(true);
    // The component belongs to its object in the scene, so the reference must not be used after
    // the scene is gone.
    return *animation;
}

void ConfigurePop(TweenAnimation& a)
{
    a.kind = TweenAnimationKind::Scale;
    a.endValue = Vector3(0.3f);
    // The end value is added to the start, so a scale of 1 pops to 1.3. A replay that read its
    // start again at 1.3 would grow to 1.6, which is what the tests would catch.
    a.relative = true;
    a.duration = 0.25f;
    a.ease = Ease::OutBack;
    a.autoPlay = false;
    // Without this the tween would be gone after its first completion, and a replay would have to
    // build a new one.
    a.autoKill = false;
}

std::vector<float> RecordScaleX(TestScene& scene, const Transform& t, int frames)
{
    std::vector<float> out;
    // Samples follow the step, so index 0 is the scale after one frame. The pop of 0.25 s fits
    // into 20 frames, and the last samples show it at rest.
    for (int i = 0; i < frames; ++i) {
        scene.Step();
        out.push_back(t.LocalScale().x);
    }
    return out;
}

} // namespace

TEST(TweenAnimation, PopIsBuiltAtCreationAndReplaysFromTheStartEveryTime)
{
    TestScene scene;
    TweenAnimation& pop = MakeAnimation(scene, ConfigurePop);
    Transform& t = pop.GetTransform();
    // The tween exists as soon as the object is active, before a single frame has run.
    ASSERT_TRUE(pop.GetTween().IsActive());
    EXPECT_FALSE(pop.GetTween().IsPlaying());
    scene.StepFrames(30);
    EXPECT_EQ(t.LocalScale(), Vector3(1.0f)) << "without auto-play it waits";

    pop.Rewind();
    pop.Play();
    const std::vector<float> first = RecordScaleX(scene, t, 20);
    EXPECT_GT(first[0], 1.0f);
    // The curve rises above its end value and then settles, so the peak must lie beyond 1.3
    // although the last sample is 1.3 again.
    EXPECT_GT(*std::max_element(first.begin(), first.end()), 1.3f) << "out-back overshoots";
    EXPECT_FLOAT_EQ(first.back(), 1.3f);
    EXPECT_TRUE(pop.GetTween().IsActive()) << "auto-kill off: it survives its completion";

    pop.Rewind();
    EXPECT_EQ(t.LocalScale(), Vector3(1.0f));
    pop.Play();
    // Compares the samples exactly: the replay must take the same start and the same frame times,
    // not just end at the same scale.
    EXPECT_EQ(RecordScaleX(scene, t, 20), first);
}

TEST(TweenAnimation, RewindThenPlayMidPlayStartsOverNotFromWhereItWas)
{
    TestScene scene;
    TweenAnimation& pop = MakeAnimation(scene, ConfigurePop);
    Transform& t = pop.GetTransform();
    pop.Rewind();
    pop.Play();
    const std::vector<float> first = RecordScaleX(scene, t, 20);

    pop.Rewind();
    pop.Play();
    // Six frames leave the pop part way, with the scale somewhere off 1. Taking that as the new
    // start would shift the whole replay.
    RecordScaleX(scene, t, 6);
    // Two more pops in quick succession, each in the middle of the last.
    pop.Rewind();
    EXPECT_EQ(t.LocalScale(), Vector3(1.0f)) << "back to the scale read at the first play, not the mid-pop one";
    pop.Play();
    RecordScaleX(scene, t, 3);
    // Has to give the same samples as Rewind followed by Play, again from the middle of a pop.
    pop.Restart();
    EXPECT_EQ(RecordScaleX(scene, t, 20), first);
}

TEST(TweenAnimation, AutoPlayAndAutoKillByDefault)
{
    TestScene scene;
    TweenAnimation& move = MakeAnimation(scene, [](TweenAnimation& a) {
        a.kind = TweenAnimationKind::LocalMove;
        a.endValue = {0.0f, 2.0f, 0.0f};
        a.relative = true;
        a.duration = 0.5f;
        a.delay = 0.25f;
    });
    Transform& t = move.GetTransform();
    scene.StepSeconds(0.25);
    EXPECT_TRUE(VectorNear(t.LocalPosition(), Vector3(0.0f), 1e-6f)) << "the delay";
    // Together with the delay this makes 0.75 s, the exact end of the move, and the tween is then
    // killed by default.
    scene.StepSeconds(0.5);
    EXPECT_EQ(t.LocalPosition(), Vector3(0.0f, 2.0f, 0.0f));
    EXPECT_FALSE(move.GetTween().IsActive());
    // A killed animation is built again on the next play, from the values of that moment.
    move.Play();
    // The rebuilt tween waits through its delay again, so it needs 0.25 + 0.5 = 0.75 s. Being
    // relative, it goes from y = 2 to 4.
    scene.StepSeconds(0.8);
    EXPECT_TRUE(VectorNear(t.LocalPosition(), {0.0f, 4.0f, 0.0f}));
}

TEST(TweenAnimation, LoopsAndShakesFromTheFields)
{
    TestScene scene;
    // No duration is set, and the checks show one swing lasting 1 s: back at the start after 2 s,
    // at 45 degrees after 3 s. The ease is flat at both ends, so being a frame of 1/60 s off costs
    // about 0.03 degrees, well within the 0.5 allowed.
    TweenAnimation& swing = MakeAnimation(scene, [](TweenAnimation& a) {
        a.kind = TweenAnimationKind::LocalRotate;
        a.endValue = {0.0f, 0.0f, 45.0f};
        a.relative = true;
        a.ease = Ease::InOutSine;
        a.loops = -1;
        a.loopType = LoopType::Yoyo;
    });
    TweenAnimation& shake = MakeAnimation(scene, [](TweenAnimation& a) {
        a.kind = TweenAnimationKind::ShakePosition;
        a.endValue = {1.0f, 1.0f, 0.0f};
        a.duration = 0.5f;
    });
    scene.StepSeconds(2.0);
    EXPECT_TRUE(swing.GetTween().IsPlaying());
    EXPECT_TRUE(RotationNear(swing.GetTransform().LocalRotation(), Math::Identity(), 0.5f)) << "back after two swings";
    scene.StepSeconds(1.0);
    EXPECT_TRUE(RotationNear(swing.GetTransform().LocalRotation(), Math::Euler(0.0f, 0.0f, 45.0f), 0.5f));
    EXPECT_FALSE(shake.GetTween().IsActive());
    EXPECT_EQ(shake.GetTransform().LocalPosition(), Vector3(0.0f));
}

TEST(TweenAnimation, FadesThroughAColourHook)
{
    // Hooks are added to the class, not to a scene, so they stay after this test. The flag keeps a
    // repeated run in one process from adding the hook twice.
    static bool hooked = false;
    if (!hooked) {
        TweenAnimation::AddColorHook([](GameObject& object, ColorAccess& out) {
            Swatch* swatch = object.GetComponent<Swatch>();
            // Returning false says that this object has no colour the hook knows. The last part of
            // the test relies on it with an object that has no Swatch.
            if (!swatch)
                return false;
            // The two functions hold a raw pointer to the Swatch and may be called only while it
            // lives; the owner names that same object.
            out.owner = swatch;
            out.get = [swatch] { return swatch->color; };
            out.set = [swatch](const Color& c) { swatch->color = c; };
            return true;
        });
        hooked = true;
    }
    TestScene scene;
    GameObject* object = scene.Create("Button");
    Swatch* swatch = object->AddComponent<Swatch>();
    object->SetActive(false);
    auto* fade = object->AddComponent<TweenAnimation>();
    fade->kind = TweenAnimationKind::Fade;
    fade->endAlpha = 0.0f;
    fade->duration = 0.5f;
    object->SetActive(true);
    scene.StepSeconds(0.5);
    // The fade takes alpha from 1 to 0 and leaves the white of the other channels alone.
    EXPECT_EQ(swatch->color, Color(1, 1, 1, 0));

    // Set up before the animation is made, because the message is logged while the object is being
    // activated.
    LogCapture log;
    MakeAnimation(scene, [](TweenAnimation& a) { a.kind = TweenAnimationKind::Color; });
    EXPECT_TRUE(log.Contains("nothing with a colour"));
}

TEST(TweenAnimation, FieldsReadFromContent)
{
    TestScene scene;
    const TypeInfo* type = TypeRegistry::Find("TweenAnimation");
    ASSERT_NE(type, nullptr);
    GameObject* object = scene.Create("Score");
    object->SetActive(false);
    auto* animation = object->AddComponent<TweenAnimation>();
    // Enums are written as their names and vectors and colours as arrays, so one pass covers the
    // different kinds of field reading.
    const nlohmann::json fields = {{"kind", "PunchScale"}, {"endValue", {2, 2, 2}}, {"duration", 0.5},
                                   {"ease", "InOutSine"},  {"loops", -1},           {"loopType", "Yoyo"},
                                   {"autoPlay", false},    {"autoKill", false},     {"vibrato", 8},
                                   {"endColor", {0, 1, 0, 1}}};
    FieldReader reader("Prefabs/Score");
    for (const auto& [key, value] : fields.items()) {
        const FieldInfo* field = type->FindField(key);
        // Stops the test here if a key is unknown, since the next line goes through the pointer.
        ASSERT_NE(field, nullptr) << key;
        field->read(*animation, value, reader);
    }
    EXPECT_FALSE(reader.HasError()) << reader.ErrorMessage();
    EXPECT_EQ(animation->kind, TweenAnimationKind::PunchScale);
    EXPECT_EQ(animation->endValue, Vector3(2.0f));
    EXPECT_EQ(animation->ease, Ease::InOutSine);
    EXPECT_EQ(animation->loops, -1);
    EXPECT_EQ(animation->loopType, LoopType::Yoyo);
    EXPECT_FALSE(animation->autoPlay);
    EXPECT_EQ(animation->vibrato, 8);
    EXPECT_EQ(animation->endColor, Color(0, 1, 0, 1));

    // A reader of its own, so that the error expected here is not mixed up with the result of the
    // valid fields.
    FieldReader bad("Prefabs/Score");
    type->FindField("ease")->read(*animation, "Bouncy", bad);
    EXPECT_TRUE(bad.HasError());
    EXPECT_NE(bad.ErrorMessage().find("OutBounce"), std::string::npos) << "the error lists the known names";
    EXPECT_EQ(animation->ease, Ease::InOutSine) << "a bad value changes nothing";

    // Reachable by name, as delayed calls and animation events do it.
    object->SetActive(true);
    // The content turned auto-play off, so the tween can be playing only because this call by name
    // reached the method.
    EXPECT_TRUE(animation->CallMethod("Restart"));
    EXPECT_TRUE(animation->GetTween().IsPlaying());
}
