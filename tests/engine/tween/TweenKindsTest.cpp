/*
 * Goes through the kinds of tween, such as moves, scales, turns, plain values and colours, and
 * checks what each writes and what it leaves alone. The usual pattern is to create the target,
 * start a tween with a linear ease, step to half time for a value worked out by hand, and then
 * step to the end. Parents with an offset, scale or turn tell local from world writes. Other tests
 * change the target between frames, to show that a tween touches just the part it drives, or
 * destroy it, to show that the tween ends with it.
 */
#include "support/TestScene.h"
#include "tests/engine/tween/TweenAssertions.h"

#include "engine/scene/Behaviour.h"
#include "engine/base/Color.h"
#include "engine/base/Log.h"
#include "engine/tween/Tweens.h"

#include <gtest/gtest.h>

#include <string>

using namespace Engine;

namespace TweenKindsTestProbes {

/// Stands in for a material or an image: something that owns a colour.
class Tint : public Behaviour {
    QV_COMPONENT(Tint, Behaviour)
public:
    Color color = Color::White();
};

} // namespace TweenKindsTestProbes

using TweenKindsTestProbes::Tint;

namespace {

// Without a parent the object is a root, so its local and world values agree. The scene owns the
// object, and the reference lasts as long as the object does.
Transform& MakeTransform(TestScene& scene, const std::string& name = "Object", Transform* parent = nullptr)
{
    return scene.Create(name, parent)->GetTransform();
}

} // namespace

TEST(TweenKinds, SingleAxisMovesLeaveTheOtherAxesToOthers)
{
    TestScene scene;
    Transform& t = MakeTransform(scene);
    Tweens::MoveX(t, 4.0f, 1.0f).SetEase(Ease::Linear);
    scene.Step(0.25);
    // Something else moves y and z between frames; the x tween keeps them.
    t.SetPosition({t.Position().x, 7.0f, -2.0f});
    // At 0.5 s x is 4 * 0.5 = 2. A tween that kept the whole position from its start would put y
    // and z back to 0 here.
    scene.Step(0.25);
    EXPECT_TRUE(VectorNear(t.Position(), {2.0f, 7.0f, -2.0f}));
}

TEST(TweenKinds, LocalMovesWriteLocalPositionWorldMovesWorldPosition)
{
    TestScene scene;
    Transform& parent = MakeTransform(scene, "Parent");
    parent.SetPosition({10.0f, 0.0f, 0.0f});
    // With the parent at x = 10 and scale 2, the two spaces give different numbers: local y = 1 is
    // world y = 2, and world (0, 4, 0) is local ((0 - 10) / 2, 4 / 2, 0) = (-5, 2, 0).
    parent.SetLocalScale(Vector3(2.0f));
    Transform& local = MakeTransform(scene, "Local", &parent);
    Transform& world = MakeTransform(scene, "World", &parent);
    Tweens::LocalMoveY(local, 1.0f, 0.5f);
    Tweens::Move(world, {0.0f, 4.0f, 0.0f}, 0.5f);
    scene.StepFrames(2, 0.25);
    EXPECT_TRUE(VectorNear(local.LocalPosition(), {0.0f, 1.0f, 0.0f}));
    EXPECT_TRUE(VectorNear(local.Position(), {10.0f, 2.0f, 0.0f}));
    EXPECT_TRUE(VectorNear(world.Position(), {0.0f, 4.0f, 0.0f}));
    EXPECT_TRUE(VectorNear(world.LocalPosition(), {-5.0f, 2.0f, 0.0f}));
}

TEST(TweenKinds, ScalesUniformAndPerAxis)
{
    TestScene scene;
    Transform& a = MakeTransform(scene, "A");
    Transform& b = MakeTransform(scene, "B");
    // Half way from 1 to 1.5 is 1.25 on all three axes; the other tween goes from 1 to 3 on y, so
    // 2 at half time, and must leave x and z at 1.
    Tweens::Scale(a, 1.5f, 0.5f).SetEase(Ease::Linear);
    Tweens::ScaleY(b, 3.0f, 0.5f).SetEase(Ease::Linear);
    scene.Step(0.25);
    EXPECT_TRUE(VectorNear(a.LocalScale(), Vector3(1.25f)));
    EXPECT_TRUE(VectorNear(b.LocalScale(), {1.0f, 2.0f, 1.0f}));
    scene.Step(0.25);
    EXPECT_EQ(a.LocalScale(), Vector3(1.5f));
}

// One turn about the y axis, in degrees. The halfway angle is what reveals the direction, since
// both ways round end at the same rotation.
struct TurnCase {
    float startY;
    float endY;
    float halfwayY; // where a linear tween is at half time
};

TEST(TweenKinds, RotationTakesTheShortestWayPerAxis)
{
    // The difference is brought into the range above -180 up to and including 180. From 30 to 220
    // is 190, which becomes -170, so half way is 30 - 85 = -55, the same as 305. From 180 to 0 is
    // -180, which becomes +180, so half way is 270.
    const TurnCase cases[] = {
        {10.0f, 350.0f, 0.0f},    // -20 through 0, not +340
        {350.0f, 10.0f, 0.0f},    // +20 through 0
        {0.0f, 270.0f, 315.0f},   // -90
        {0.0f, 180.0f, 90.0f},    // exactly half a turn goes the positive way
        {180.0f, 0.0f, 270.0f},   // likewise from the other side
        {0.0f, -180.0f, 90.0f},   // -180 is +180 too
        {90.0f, 450.0f, 90.0f},   // the same angle: no turn at all
        {30.0f, 200.0f, 115.0f},  // +170
        {30.0f, 220.0f, 305.0f},  // -170
    };
    for (const TurnCase& c : cases) {
        // A new scene for each case, so no earlier tween or rotation carries over.
        TestScene scene;
        Transform& t = MakeTransform(scene);
        t.SetLocalRotation(Math::Euler(0.0f, c.startY, 0.0f));
        Tweens::LocalRotate(t, {0.0f, c.endY, 0.0f}, 1.0f).SetEase(Ease::Linear);
        scene.StepFrames(2, 0.25);
        EXPECT_TRUE(RotationNear(t.LocalRotation(), Math::Euler(0.0f, c.halfwayY, 0.0f)))
            << c.startY << " -> " << c.endY;
        scene.StepFrames(2, 0.25);
        EXPECT_TRUE(RotationNear(t.LocalRotation(), Math::Euler(0.0f, c.endY, 0.0f))) << c.startY << " -> " << c.endY;
    }
}

TEST(TweenKinds, WorldRotateWritesTheWorldRotation)
{
    TestScene scene;
    Transform& parent = MakeTransform(scene, "Parent");
    // With the parent turned, writing the angles as a local rotation would leave the child with a
    // different world rotation.
    parent.SetRotation(Math::Euler(0.0f, 90.0f, 0.0f));
    Transform& child = MakeTransform(scene, "Child", &parent);
    Tweens::Rotate(child, {0.0f, 0.0f, 40.0f}, 0.5f);
    scene.StepFrames(2, 0.25);
    EXPECT_TRUE(RotationNear(child.Rotation(), Math::Euler(0.0f, 0.0f, 40.0f)));
}

TEST(TweenKinds, RelativeTurnAboutTheLocalZAxisComposesWithTheStartRotation)
{
    // A swing or a spin: from R to R x (a turn about the object's own z), whatever R is.
    TestScene scene;
    Transform& t = MakeTransform(scene);
    const Quaternion placed = Math::Euler(20.0f, 35.0f, 10.0f);
    t.SetLocalRotation(placed);
    Tweens::LocalRotate(t, {0.0f, 0.0f, 180.0f}, 1.0f).SetRelative().SetEase(Ease::Linear).SetLoops(-1);
    for (int i = 1; i <= 7; ++i) {
        scene.Step(0.25);
        // The loops start over, so the turn is counted modulo four steps: step 3 gives 135
        // degrees, step 4 is back at 0 and not at 180, and step 5 gives 45.
        const float turned = 180.0f * ((i % 4) / 4.0f);
        EXPECT_TRUE(RotationNear(t.LocalRotation(), placed * Math::AngleAxis(turned, {0, 0, 1}))) << "step " << i;
    }
}

TEST(TweenKinds, AxisAddModesTurnAboutOwnOrWorldAxes)
{
    TestScene scene;
    Transform& own = MakeTransform(scene, "Own");
    Transform& world = MakeTransform(scene, "World");
    // A start turned by 90 degrees about y keeps the object's own x axis apart from the world's,
    // so the two modes cannot give the same result.
    const Quaternion start = Math::Euler(0.0f, 90.0f, 0.0f);
    own.SetRotation(start);
    world.SetRotation(start);
    Tweens::Rotate(own, {30.0f, 0.0f, 0.0f}, 0.5f, RotateMode::LocalAxisAdd);
    Tweens::Rotate(world, {30.0f, 0.0f, 0.0f}, 0.5f, RotateMode::WorldAxisAdd);
    scene.StepFrames(2, 0.25);
    // The order of the product decides the axes: the added turn on the right acts about the
    // object's own axes, on the left about those of the world.
    EXPECT_TRUE(RotationNear(own.Rotation(), start * Math::Euler(30.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(RotationNear(world.Rotation(), Math::Euler(30.0f, 0.0f, 0.0f) * start));
}

TEST(TweenKinds, FullTurnBeyond360)
{
    TestScene scene;
    Transform& t = MakeTransform(scene);
    // Taking the shortest way, 360 degrees would be no turn at all. This mode keeps the full
    // angle, and half time is where it shows, because the end looks just like the start.
    Tweens::Rotate(t, {0.0f, 360.0f, 0.0f}, 1.0f, RotateMode::FastBeyond360).SetEase(Ease::Linear);
    scene.StepFrames(2, 0.25);
    EXPECT_TRUE(RotationNear(t.Rotation(), Math::Euler(0.0f, 180.0f, 0.0f)));
}

TEST(TweenKinds, QuaternionRotationInterpolatesSpherically)
{
    TestScene scene;
    Transform& t = MakeTransform(scene);
    const Quaternion end = Math::AngleAxis(120.0f, glm::normalize(Vector3(1, 1, 0)));
    Tweens::RotateQuaternion(t, end, 1.0f).SetEase(Ease::Linear);
    scene.StepFrames(2, 0.25);
    // Half of a 120 degree turn from no rotation is 60 degrees about the same slanted axis;
    // blending Euler angles would not in general stay on that axis.
    EXPECT_TRUE(RotationNear(t.Rotation(), Math::AngleAxis(60.0f, glm::normalize(Vector3(1, 1, 0)))));
    scene.StepFrames(2, 0.25);
    EXPECT_TRUE(RotationNear(t.Rotation(), end));
}

TEST(TweenKinds, LookAtFacesThePointSeenFromTheStartPosition)
{
    TestScene scene;
    Transform& t = MakeTransform(scene);
    t.SetRotation(Math::Euler(0.0f, -90.0f, 0.0f));
    Tweens::LookAt(t, {5.0f, 0.0f, 5.0f}, 0.5f);
    // The tween reads the position when it starts, in its first update.
    t.SetPosition({5.0f, 0.0f, 0.0f});
    scene.StepFrames(3, 0.25);
    // Seen from (5, 0, 0) the target (5, 0, 5) lies straight along +z. From the position at the
    // time of the call, the origin, the direction would be diagonal.
    EXPECT_TRUE(VectorNear(t.Forward(), {0.0f, 0.0f, 1.0f}));
}

TEST(TweenKinds, ValuesThroughSettersAndGetters)
{
    TestScene scene;
    float seen = -1.0f;
    Tweens::Value(10.0f, 20.0f, 1.0f, [&](float v) { seen = v; }).SetEase(Ease::Linear);
    float field = 4.0f;
    // This form takes its start from the getter, so the field goes from 4 to 0 and passes 2 at
    // half time, while the first form is given both ends.
    Tweens::Value([&] { return field; }, [&](float v) { field = v; }, 0.0f, 1.0f).SetEase(Ease::Linear);
    Vector3 vector(1.0f);
    Tweens::Vector([&] { return vector; }, [&](const Vector3& v) { vector = v; }, Vector3(3.0f), 1.0f)
        .SetEase(Ease::Linear);
    scene.StepFrames(2, 0.25);
    EXPECT_NEAR(seen, 15.0f, 1e-5f);
    EXPECT_NEAR(field, 2.0f, 1e-5f);
    EXPECT_TRUE(VectorNear(vector, Vector3(2.0f)));
    scene.StepFrames(2, 0.25);
    EXPECT_EQ(seen, 20.0f);
    EXPECT_EQ(field, 0.0f);
}

TEST(TweenKinds, ColourTweensEveryChannelFadeOnlyAlpha)
{
    TestScene scene;
    Tint& image = scene.Add<Tint>("Image");
    Tint& label = scene.Add<Tint>("Label");
    image.color = Color(1, 1, 1, 0);
    label.color = Color(1, 1, 1, 0);
    // These capture the Tint itself by reference, not a copy, so the tween reads and writes the
    // live colour for as long as the component exists.
    auto getter = [](Tint& tint) { return [&tint] { return tint.color; }; };
    auto setter = [](Tint& tint) { return [&tint](const Color& c) { tint.color = c; }; };
    Tweens::Color(&image, getter(image), setter(image), Color(0, 1, 0, 1), 1.5f).SetEase(Ease::Linear);
    Tweens::Fade(&label, getter(label), setter(label), 1.0f, 1.5f).SetEase(Ease::Linear);
    // Half of the 1.5 s: red goes from 1 to 0 and alpha from 0 to 1, so both are at 0.5, while
    // green stays at 1 because start and end agree.
    scene.StepFrames(3, 0.25);
    EXPECT_NEAR(image.color.r, 0.5f, 1e-5f);
    EXPECT_NEAR(image.color.g, 1.0f, 1e-5f);
    EXPECT_NEAR(image.color.a, 0.5f, 1e-5f);
    EXPECT_NEAR(label.color.a, 0.5f, 1e-5f);
    // Someone else recolours the label mid-fade: the fade only owns the alpha.
    label.color.r = 0.2f;
    scene.StepFrames(3, 0.25);
    EXPECT_EQ(image.color, Color(0, 1, 0, 1));
    // The red of 0.2 survives because the fade takes the current colour and replaces just its
    // alpha.
    EXPECT_EQ(label.color, Color(0.2f, 1, 1, 1));
}

TEST(TweenKinds, ColourTweenDiesWithItsOwner)
{
    TestScene scene;
    Tint& tint = scene.Add<Tint>("Image");
    Color seen;
    int completions = 0;
    // The getter reads the component, so the tween must stop using it once the component is
    // destroyed. The first argument names the owner whose life it follows.
    Tween fade = Tweens::Fade(&tint, [&] { return tint.color; }, [&](const Color& c) { seen = c; }, 0.0f, 1.0f)
                     .OnComplete([&] { ++completions; });
    scene.Step();
    Object::DestroyImmediate(&tint.GetGameObject());
    // Runs well past the 1 s duration, so a fade that had lived on would have completed and been
    // counted.
    scene.StepFrames(90);
    EXPECT_FALSE(fade.IsActive());
    EXPECT_EQ(completions, 0);
}

TEST(TweenKinds, MissingGetterOrSetterIsRefused)
{
    TestScene scene;
    LogCapture log;
    Tween value = Tweens::Value(nullptr, [](float) {}, 1.0f, 1.0f);
    Tween color = Tweens::Color(nullptr, nullptr, nullptr, Color::Black(), 1.0f);
    EXPECT_FALSE(value.IsActive());
    EXPECT_FALSE(color.IsActive());
    // One message per refused call, even for the second one, where getter and setter are both
    // missing.
    EXPECT_EQ(log.Lines().size(), 2u);
    // An empty handle takes every call without effect.
    value.SetEase(Ease::Linear).SetLoops(3).OnComplete([] {}).Play();
    EXPECT_EQ(value.Duration(), 0.0f);
}
