/*
 * Follows a diamond from its placement to its pay-out or its burst. Consume pays 1, or 2 for gold,
 * with a sound, a haptic pulse and an effect; Multiply waits half a second and then replaces the
 * diamond with five ordinary ones, which pay only once they are consumed. The tests place the
 * shipped template below the map, step frames and read the score, the recorded sounds and haptics,
 * and the effects found by name. Score and effects can carry over between rounds of one test, so
 * the rounds compare with values taken just before the act.
 */
#include "PlacedObjectFixture.h"

#include "game/pickups/Diamond.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"

#include <glm/glm.hpp>

#include <cmath>

namespace PlacedTesting {
namespace {

using Quorvel::Diamond;

// Far enough ahead that the runner, standing at the start, touches nothing.
const Engine::Vector3 AHEAD(0.0f, 0.0f, 20.0f);
constexpr const char* DIAMOND = "Prefabs/Pickups/Diamond";
// CountInMap compares whole names, so counting this one never includes the gold effect, although
// that name begins the same way.
constexpr const char* FX = "DiamondCollect";
constexpr const char* FX_GOLD = "DiamondCollectGold";

class DiamondTest : public PlacedObjectTest {
protected:
    Diamond& PlaceDiamond(const Engine::Vector3& position = AHEAD)
    {
        return *Place(DIAMOND, position).GetComponent<Diamond>();
    }
    std::vector<Diamond*> Diamonds() { return InMap<Diamond>(); }
};

// One kind of diamond with its pay and its effect; otherEffect is the one that must not appear.
struct ValueCase {
    bool gold;
    int value;
    const char* effect;
    const char* otherEffect;
};

TEST_F(DiamondTest, ConsumePaysItsValueWithSoundHapticAndTheMatchingEffect)
{
    for (const ValueCase& c : {ValueCase{false, 1, FX, FX_GOLD}, ValueCase{true, 2, FX_GOLD, FX}}) {
        SCOPED_TRACE(c.gold ? "gold" : "ordinary");
        // The second round expects exactly one sound and one pulse as well, so those of the first
        // have to go.
        Audio().Clear();
        HapticsRecorder().Clear();
        Diamond& diamond = PlaceDiamond();
        // The Ref turns false once the object is gone, so it can still be asked after the step,
        // when the diamond reference may no longer be used.
        const Engine::Ref<Engine::GameObject> object = &diamond.GetGameObject();
        if (c.gold) {
            diamond.SetGold();
            const auto* renderer = object->GetComponentInChildren<Engine::MeshRenderer>();
            EXPECT_EQ(renderer->SharedMaterial(), diamond.goldMat.Shared());
        }
        const int before = ScoreValue();
        const int effectsBefore = CountInMap(c.effect);
        const int otherBefore = CountInMap(c.otherEffect);

        diamond.Consume();
        // The step lets the requested destruction take place before the Ref is tested.
        scene.Step(FRAME);

        EXPECT_EQ(ScoreValue(), before + c.value);
        EXPECT_FALSE(object);
        EXPECT_EQ(CountInMap(c.effect), effectsBefore + 1);
        EXPECT_EQ(CountInMap(c.otherEffect), otherBefore);
        ASSERT_EQ(Audio().Sounds().size(), 1u);
        EXPECT_EQ(Audio().Sounds()[0].clip, "Gems");
        EXPECT_FLOAT_EQ(Audio().Sounds()[0].params.volume, 0.15f);
        EXPECT_GE(Audio().Sounds()[0].params.pitch, 1.8f);
        EXPECT_LE(Audio().Sounds()[0].params.pitch, 2.0f);
        EXPECT_EQ(HapticsRecorder().Strengths(), std::vector<Engine::HapticStrength>{Engine::HapticStrength::Light});
    }
}

TEST_F(DiamondTest, TheRunnerCollectsItOthersDoNot)
{
    // Three units ahead is near enough for the runner to arrive within the 2 seconds allowed
    // below, yet out of reach until Play starts the run.
    Diamond& diamond = PlaceDiamond(Engine::Vector3(0.0f, 0.0f, 3.0f));
    const Engine::Ref<Engine::GameObject> object = &diamond.GetGameObject();

    // A moving body without the player's tag passes through the diamond's trigger.
    Engine::GameObject* crate = Engine::GameObject::Create("Crate", &MapRoot());
    crate->GetTransform().SetPosition(Engine::Vector3(0.0f, 0.5f, 3.0f));
    crate->AddComponent<Engine::Rigidbody>()->SetIsKinematic(true);
    crate->AddComponent<Engine::BoxCollider>()->SetSize(Engine::Vector3(1.0f));
    const int before = ScoreValue();
    scene.StepFrames(5, FRAME);
    EXPECT_TRUE(object);
    EXPECT_EQ(ScoreValue(), before);
    // Taken away before the run, so that the collection below can only come from the runner.
    Engine::Object::Destroy(crate);

    Play();
    EXPECT_TRUE(StepUntil([&] { return !object; }, 2.0));
    EXPECT_EQ(ScoreValue(), before + 1);
    EXPECT_EQ(CountSounds("Gems"), 1);
}

TEST_F(DiamondTest, MultiplyBurstsIntoFiveOrdinaryDiamondsAfterHalfASecond)
{
    Diamond& diamond = PlaceDiamond();
    const Engine::Ref<Engine::GameObject> object = &diamond.GetGameObject();
    // Taken before Multiply, because the diamond is gone by the time the copies are measured
    // against it.
    const Engine::Vector3 origin = diamond.GetTransform().Position();
    const int before = ScoreValue();

    diamond.Multiply();
    diamond.Multiply(); // the guard: one burst only
    // 0.45 seconds is just short of the half second and the 0.1 added below just past it, so the
    // burst is pinned between the two.
    scene.StepSeconds(0.45, FRAME);
    EXPECT_TRUE(object);
    EXPECT_EQ(Diamonds().size(), 1u);

    scene.StepSeconds(0.1, FRAME);
    EXPECT_FALSE(object);
    std::vector<Diamond*> burst = Diamonds();
    ASSERT_EQ(burst.size(), 5u);
    // One effect more than there are copies, while score and sounds stay as they were: bursting by
    // itself pays nothing.
    EXPECT_EQ(CountInMap(FX), 6);
    EXPECT_EQ(ScoreValue(), before);
    EXPECT_TRUE(Audio().Sounds().empty());
    for (Diamond* copy : burst) {
        EXPECT_TRUE(copy->IsMultiplied());
        EXPECT_FALSE(copy->IsGold());
        // The copies must hang on the map itself; below the old diamond they would vanish with it.
        EXPECT_EQ(&copy->GetTransform().Parent()->GetGameObject(), &MapRoot().GetGameObject());
        // The copies lie within half a unit of a point half a unit above the old position. For an
        // origin at height 0 that centre is at 0.5, so their heights run from 0 to 1.
        const Engine::Vector3 offset = copy->GetTransform().Position() - (origin + Engine::Vector3(0, 0.5f, 0));
        EXPECT_LE(glm::length(offset), 0.5f + 1e-4f);
        // A quaternion and its negative describe the same rotation, so the dot product may be near
        // 1 or -1; hence the absolute value.
        EXPECT_GT(std::abs(glm::dot(copy->GetTransform().Rotation(), Engine::Math::Identity())), 0.9999f);
    }

    // The products never burst again; collecting them pays one each.
    for (Diamond* copy : burst)
        copy->Multiply();
    // Twice the delay of a burst, so a second one would have happened by now and changed the
    // count.
    scene.StepSeconds(1.0, FRAME);
    burst = Diamonds();
    ASSERT_EQ(burst.size(), 5u);
    for (Diamond* copy : burst)
        copy->Consume();
    scene.Step(FRAME);
    EXPECT_TRUE(Diamonds().empty());
    EXPECT_EQ(ScoreValue(), before + 5);
}

TEST_F(DiamondTest, AGoldDiamondBurstsWithGoldEffectsIntoOrdinaryOnes)
{
    Diamond& diamond = PlaceDiamond();
    diamond.SetGold();
    diamond.Multiply();
    scene.StepSeconds(0.55, FRAME);
    const std::vector<Diamond*> burst = Diamonds();
    ASSERT_EQ(burst.size(), 5u);
    EXPECT_EQ(CountInMap(FX_GOLD), 6);
    EXPECT_EQ(CountInMap(FX), 0);
    const int before = ScoreValue();
    // The score is read without a step in between, since Consume pays at once. A copy that had
    // stayed gold would add 2.
    burst.front()->Consume();
    EXPECT_EQ(ScoreValue(), before + 1);
}

TEST_F(DiamondTest, CollectedOrDestroyedDuringTheShakeNoBurstFollows)
{
    // Destroyed first: it leaves no effect behind that could still be alive while the collected case counts.
    for (const bool collect : {false, true}) {
        SCOPED_TRACE(collect ? "collected" : "destroyed");
        Diamond& diamond = PlaceDiamond();
        const int before = ScoreValue();
        const int effectsBefore = CountInMap(FX);
        diamond.Multiply();
        scene.StepSeconds(0.2, FRAME);
        if (collect) {
            diamond.Consume();
            diamond.Consume(); // a second contact in the same step
        } else {
            Engine::Object::Destroy(&diamond.GetGameObject());
        }
        // 0.2 and 0.4 seconds make 0.6 since Multiply, past the half second after which the burst
        // would come.
        scene.StepSeconds(0.4, FRAME); // past the burst's due time
        EXPECT_TRUE(Diamonds().empty());
        EXPECT_EQ(ScoreValue(), before + (collect ? 1 : 0));
        // The double Consume may leave one effect only, and that effect must still be there 0.4
        // seconds later to be counted.
        EXPECT_EQ(CountInMap(FX), effectsBefore + (collect ? 1 : 0));
        scene.StepSeconds(1.0, FRAME);
    }
}

} // namespace
} // namespace PlacedTesting
