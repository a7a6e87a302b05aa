// The shipped animals: every runner carries every kind with the values the maps and the bot are tuned to, each
// pickup is a trigger of its kind in a colour of its own, the effects can be tinted and go away by themselves,
// and the runner's controller turns the kid into each animal and back (also on a win or a loss).
#include "game/services/FrameworkFixture.h"

#include "game/core/Game.h"
#include "game/pickups/Bonus.h"
#include "game/pickups/BonusFake.h"
#include "game/player/Character.h"
#include "game/player/Player.h"
#include "game/powers/BatsPower.h"
#include "game/powers/BearPower.h"
#include "game/powers/BeetlePower.h"
#include "game/powers/DragonPower.h"
#include "game/powers/EaglePower.h"
#include "game/powers/GlidePower.h"
#include "game/powers/Power.h"
#include "game/powers/RamPower.h"
#include "game/powers/RhinoPower.h"
#include "game/powers/TaurusPower.h"
#include "game/powers/WolfPower.h"

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/assets/Resources.h"
#include "engine/assets/SceneLoader.h"
#include "engine/assets/Template.h"
#include "engine/scene/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Quorvel;

// Fixture shared by the tests below. The base supplies the scene they step frame by frame and the
// log they read at the end; the class itself adds only the checked template loading.
class PowerContentTest : public ServicesTesting::ServicesTest {
protected:
    // Reports a failed load with the loader's own message. It uses EXPECT because gtest's ASSERT
    // macros need a function that returns void, so the caller gets the null pointer and has to
    // stop on it with an ASSERT of its own.
    std::shared_ptr<Engine::Template> LoadTemplate(const std::string& path)
    {
        std::string error;
        std::shared_ptr<Engine::Template> loaded = Engine::Resources::LoadChecked<Engine::Template>(path, error);
        EXPECT_TRUE(loaded) << error;
        return loaded;
    }
};

// One row of expected values. The test compares them with what the power on the runner reports, so
// retuning an animal means changing its template and its row here together.
struct Tuning {
    PowerType kind;
    // Compared with the name in the power's type information, so a plain animal and its gold form
    // name the same class and differ only in kind and numbers.
    const char* type; // the component class
    float speedFactor;
    float duration;
};

// The charging animals come first, in this order; the flyers anywhere after them. The numbers are those the
// maps and the bot count on.
const std::vector<Tuning> TUNED = {
    {PowerType::Taurus, "TaurusPower", 1.5f, 4.0f},  {PowerType::TaurusGold, "TaurusPower", 1.8f, 5.0f},
    {PowerType::Rhino, "RhinoPower", 1.2f, 3.0f},    {PowerType::Bear, "BearPower", 1.3f, 5.0f},
    {PowerType::BearGold, "BearPower", 1.5f, 6.0f},  {PowerType::Ram, "RamPower", 1.2f, 6.0f},
    {PowerType::Eagle, "EaglePower", 1.5f, 4.0f},    {PowerType::EagleGold, "EaglePower", 1.8f, 5.0f},
    {PowerType::Beetle, "BeetlePower", 1.4f, 4.0f},  {PowerType::BeetleGold, "BeetlePower", 1.7f, 5.0f},
    {PowerType::Dragon, "DragonPower", 1.5f, 4.0f},  {PowerType::Bats, "BatsPower", 1.6f, 3.0f},
    {PowerType::BatsGold, "BatsPower", 2.0f, 3.5f},
    {PowerType::Wolf, "WolfPower", 1.5f, 6.0f},      {PowerType::WolfGold, "WolfPower", 2.0f, 8.0f},
    {PowerType::Monkey, "MonkeyPower", 1.0f, 12.0f},
};

// The pivots an animal's clips swing, by its class; the bats have no model of their own (they become a swarm).
std::vector<const char*> PivotsOf(const std::string& type)
{
    // The names are looked up from the animal's own transform, so renaming a pivot in a model
    // breaks the test even when the model still looks right.
    if (type == "EaglePower")
        return {"Body", "Head", "Tail", "WingL", "WingR"};
    if (type == "BeetlePower")
        return {"Body", "Head", "ShellL", "ShellR", "WingL", "WingR"};
    if (type == "DragonPower")
        return {"Body", "Neck", "Head", "Tail", "WingL", "WingR"};
    // An empty list is a meaningful answer: the caller takes it to mean that the power must have
    // no object at all, and skips the model checks.
    if (type == "BatsPower")
        return {};
    if (type == "MonkeyPower")
        return {"Body", "Head", "Tail", "ArmL", "ArmR", "LegL", "LegR"};
    // The fallback is the four-legged set. A new animal with a different build needs a branch
    // above, or it will be searched for legs that it does not have.
    return {"Body", "Head", "Tail", "LegFL", "LegFR", "LegBL", "LegBR"};
}

// Compares two curves key by key, tangents included, so a curve that passes through the same
// points with another slope still fails.
void ExpectKeys(const Engine::AnimationCurve& curve, const std::vector<Engine::Keyframe>& expected)
{
    // The count is asserted first because the loop indexes the curve's keys by the expected size.
    // A failed ASSERT leaves only this helper; the calling test carries on with its next check.
    ASSERT_EQ(curve.KeyCount(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const Engine::Keyframe& key = curve.Keys()[i];
        EXPECT_FLOAT_EQ(key.time, expected[i].time) << "key " << i;
        EXPECT_FLOAT_EQ(key.value, expected[i].value) << "key " << i;
        EXPECT_FLOAT_EQ(key.inTangent, expected[i].inTangent) << "key " << i;
        EXPECT_FLOAT_EQ(key.outTangent, expected[i].outTangent) << "key " << i;
    }
}

} // namespace

// Builds each skin on its own and checks its powers in two passes: first what all animals have in
// common, driven by the table, then the fields peculiar to each class, reached by a cast.
TEST_F(PowerContentTest, EveryRunnerCarriesEveryAnimalWithItsTunedValues)
{
    const std::vector<std::string> skins = Engine::Resources::List<Engine::Template>("Skins");
    // A fixed number, so that a skin missing from the listing is noticed instead of being silently
    // left out of the loop. Adding a skin means raising it, here and in the water animals' test.
    ASSERT_EQ(skins.size(), 6u);
    for (const std::string& path : skins) {
        SCOPED_TRACE(path);
        std::shared_ptr<Engine::Template> skin = LoadTemplate(path);
        ASSERT_TRUE(skin);
        Engine::GameObject* runner = skin->Instantiate();
        ASSERT_NE(runner, nullptr);
        const Character& character = *runner->GetComponent<Character>();
        EXPECT_TRUE(character.HasValidPowers());
        // Guards the direct indexing below. The table has 16 rows, and a runner may carry more
        // powers than that but not fewer.
        ASSERT_GE(character.powers.size(), TUNED.size()); // the other animals follow
        // Returns the first power of the kind or null, passing over empty references. Callers
        // assert on the result before using it.
        auto find = [&](PowerType kind) -> const Power* {
            for (const Engine::Ref<Power>& power : character.powers)
                if (power && power->_PowerType() == kind)
                    return power.Get();
            return nullptr;
        };
        for (size_t i = 0; i < TUNED.size(); ++i) {
            const Tuning& tuned = TUNED[i];
            SCOPED_TRACE(PowerTypeName(tuned.kind));
            // The first six must sit at the very index they have in the table; the others may be
            // anywhere. So for i = 2 the rhino has to be powers[2], while for i = 6 the eagle is
            // searched for by kind. Inserting a row among the first six, or moving one, changes
            // the order demanded of every skin.
            const Power* power = i < 6 ? character.powers[i].Get() : find(tuned.kind);
            ASSERT_NE(power, nullptr);
            EXPECT_EQ(power->_PowerType(), tuned.kind);
            EXPECT_EQ(power->Type()->name, tuned.type);
            EXPECT_FLOAT_EQ(power->SpeedFactor(), tuned.speedFactor);
            EXPECT_FLOAT_EQ(power->Duration(), tuned.duration);

            // One animal, hidden until the power is used, below the power's own object, with pivots to swing.
            const std::vector<const char*> pivots = PivotsOf(tuned.type);
            // The bats stop here. The checks that follow read the front of the object list, which
            // is empty for them.
            if (pivots.empty()) {
                EXPECT_TRUE(power->PowerObjects().empty());
                continue;
            }
            // Exactly one object: a second one would escape the checks below, which look at the
            // front element only.
            ASSERT_EQ(power->PowerObjects().size(), 1u);
            const Engine::GameObject& animal = *power->PowerObjects().front();
            EXPECT_FALSE(animal.ActiveSelf());
            EXPECT_EQ(animal.GetTransform().Parent(), &power->GetTransform());
            EXPECT_FALSE(animal.GetComponentsInChildren<Engine::Renderer>(true).empty());
            for (const char* pivot : pivots)
                EXPECT_NE(animal.GetTransform().Find(pivot), nullptr) << pivot;
        }
        // Index 2 is the rhino's place in the table, which the loop above has just confirmed. The
        // bears at 3 and 4 and the ram at 5 are reached in the same way.
        const auto* rhino = dynamic_cast<const RhinoPower*>(character.powers[2].Get());
        ASSERT_NE(rhino, nullptr);
        EXPECT_FLOAT_EQ(rhino->_upDelay, 0.5f);
        ExpectKeys(rhino->_curve, {{0, 0, 0, 0}, {1, 0.35f, 0.7f, 0}});
        EXPECT_EQ(rhino->fxUp.Path(), "Prefabs/Effects/RhinoUp");
        EXPECT_EQ(rhino->fxSmoke.Path(), "Prefabs/Effects/Dust");
        for (size_t i : {3u, 4u}) {
            const auto* bear = dynamic_cast<const BearPower*>(character.powers[i].Get());
            // The cast gives null for any other class, so this also proves the concrete type
            // before its own fields are read.
            ASSERT_NE(bear, nullptr);
            EXPECT_FLOAT_EQ(bear->scaler, 3.0f);
            EXPECT_EQ(bear->fxSmoke.Path(), "Prefabs/Effects/Dust");
        }
        const auto* ram = dynamic_cast<const RamPower*>(character.powers[5].Get());
        ASSERT_NE(ram, nullptr);
        EXPECT_EQ(ram->jumpCount, 4);
        EXPECT_FLOAT_EQ(ram->acceleration, 1.0f);
        // The two curves mirror each other: the first climbs from 0 to 1, steep at its start, and
        // the second drops from 1 back to 0, steep at its end. Changing one alone would break that
        // symmetry.
        ExpectKeys(ram->jumpCurve, {{0, 0, 0, 2}, {1, 1, 0, 0}});
        ExpectKeys(ram->landCurve, {{0, 1, 0, 0}, {1, 0, -2, 0}});

        // The eagles and beetles are checked through their common base class, where the glide's
        // effect is kept, so one loop covers both classes.
        for (PowerType kind : {PowerType::Eagle, PowerType::EagleGold, PowerType::Beetle, PowerType::BeetleGold}) {
            const auto* glider = dynamic_cast<const GlidePower*>(find(kind));
            ASSERT_NE(glider, nullptr);
            EXPECT_TRUE(glider->fxAction) << "the glide's effect";
        }
        const auto* dragon = dynamic_cast<const DragonPower*>(find(PowerType::Dragon));
        ASSERT_NE(dragon, nullptr);
        EXPECT_FLOAT_EQ(dragon->moveDownSpeed, 5.0f);
        EXPECT_TRUE(dragon->fxAction);
        // All three are dereferenced below, so a missing one has to end the test here.
        ASSERT_TRUE(dragon->fireStart && dragon->fireHit && dragon->fxFire);
        EXPECT_FALSE(dragon->fxFire->ActiveSelf()) << "no fire before the hover";
        // The fire turns with its origin, and its sphere sits along the flame, not at the mouth.
        EXPECT_EQ(dragon->fireHit->Parent(), dragon->fireStart.Get());
        // Parent() gives a transform while fxFire is a game object, so both sides are brought to
        // the game object and compared by address: the very same object, not merely one that looks
        // alike.
        EXPECT_EQ(&dragon->fxFire->GetTransform().Parent()->GetGameObject(), &dragon->fireStart->GetGameObject());
        // The map generator proves the high diamonds with the flame from the mouth and its sphere 4 along it.
        EXPECT_EQ(dragon->fireStart->LocalPosition(), Engine::Vector3(0.0f, 1.5f, 1.0f)) << "at the dragon's mouth";
        // Measured from fireStart, not from the dragon. With the mouth at (0, 1.5, 1) and no turn
        // or scale in between, the sphere's centre comes to (0, 1.5, 5).
        EXPECT_EQ(dragon->fireHit->LocalPosition(), Engine::Vector3(0.0f, 0.0f, 4.0f));
        // The power's own object has to sit at its parent's origin. An offset here would shift
        // mouth and sphere alike, although both of their local positions would still pass.
        EXPECT_EQ(dragon->GetTransform().LocalPosition(), Engine::Vector3(0.0f));
        // Plain and gold bats share the closing smoke; the swarm itself is compared between the
        // two after this loop.
        for (PowerType kind : {PowerType::Bats, PowerType::BatsGold}) {
            const auto* bats = dynamic_cast<const BatsPower*>(find(kind));
            ASSERT_NE(bats, nullptr);
            ASSERT_TRUE(bats->fxBats && bats->fxActionEnd);
            EXPECT_EQ(bats->fxActionEnd.Path(), "Prefabs/Effects/BatSmoke");
        }
        // Both casts were asserted non-null in the loop just above, which is why the results are
        // used here without another check.
        EXPECT_NE(dynamic_cast<const BatsPower*>(find(PowerType::Bats))->fxBats.Path(),
                  dynamic_cast<const BatsPower*>(find(PowerType::BatsGold))->fxBats.Path())
            << "the gold bats are a gold swarm";
        // The wolves look ahead on the obstacles' layer only (not the track's); only the gold one hunts.
        for (PowerType kind : {PowerType::Wolf, PowerType::WolfGold}) {
            const auto* wolf = dynamic_cast<const WolfPower*>(find(kind));
            ASSERT_NE(wolf, nullptr);
            // The whole mask is compared, not a single bit of it, so an extra layer fails the test
            // just as a missing one does.
            EXPECT_EQ(static_cast<uint32_t>(wolf->mask), Engine::LayerMask::Of(0));
            // Compared with a condition instead of a constant, so it works both ways: the gold
            // wolf must have the flag and the plain one must not.
            EXPECT_EQ(wolf->isGold, kind == PowerType::WolfGold);
        }
        // Removes this runner before the next skin is built, so that the runners do not pile up in
        // the scene.
        Engine::Object::DestroyImmediate(runner);
    }
    EXPECT_EQ(log.TextOf(Engine::LogLevel::Error), "");
}

// Builds every pickup once, checks it by itself and stores its colour. The colours can only be
// compared after the loop, when all of them are known.
TEST_F(PowerContentTest, EveryPickupIsATriggerOfItsKindInItsOwnColour)
{
    struct Pickup {
        const char* path;
        // Selects which component is expected. For a decoy the kind in the row is not compared
        // with anything.
        bool decoy;
        PowerType kind;
    };
    // The order matters: colours are stored in this order and compared by position further down.
    // For example 1 is the gold bull, 4 the gold bear, 6 the decoy and 16 the monkey. A row
    // inserted in the middle shifts every later index, so add new ones at the end and extend the
    // index lists below.
    const std::vector<Pickup> pickups = {
        {"Prefabs/Pickups/PowerTaurus", false, PowerType::Taurus},
        {"Prefabs/Pickups/PowerTaurusGold", false, PowerType::TaurusGold},
        {"Prefabs/Pickups/PowerRhino", false, PowerType::Rhino},
        {"Prefabs/Pickups/PowerBear", false, PowerType::Bear},
        {"Prefabs/Pickups/PowerBearGold", false, PowerType::BearGold},
        {"Prefabs/Pickups/PowerRam", false, PowerType::Ram},
        {"Prefabs/Pickups/PowerFake", true, PowerType::Taurus},
        {"Prefabs/Pickups/PowerEagle", false, PowerType::Eagle},
        {"Prefabs/Pickups/PowerEagleGold", false, PowerType::EagleGold},
        {"Prefabs/Pickups/PowerBeetle", false, PowerType::Beetle},
        {"Prefabs/Pickups/PowerBeetleGold", false, PowerType::BeetleGold},
        {"Prefabs/Pickups/PowerDragon", false, PowerType::Dragon},
        {"Prefabs/Pickups/PowerBats", false, PowerType::Bats},
        {"Prefabs/Pickups/PowerBatsGold", false, PowerType::BatsGold},
        {"Prefabs/Pickups/PowerWolf", false, PowerType::Wolf},
        {"Prefabs/Pickups/PowerWolfGold", false, PowerType::WolfGold},
        {"Prefabs/Pickups/PowerMonkey", false, PowerType::Monkey},
    };
    std::vector<Engine::Color> colours;
    for (const Pickup& p : pickups) {
        SCOPED_TRACE(p.path);
        std::shared_ptr<Engine::Template> pickup = LoadTemplate(p.path);
        ASSERT_TRUE(pickup);
        Engine::GameObject* built = pickup->Instantiate();
        ASSERT_NE(built, nullptr);
        EXPECT_TRUE(built->CompareTag("Pickup"));
        EXPECT_EQ(built->Layer(), 0);
        EXPECT_FLOAT_EQ(built->GetTransform().LocalPosition().y, 0.0f) << "on the track";
        // Both kinds of pickup carry the same two effects in unrelated fields. Pointing at
        // whichever fields apply lets one pair of checks serve both. The pointers lead into the
        // built object, so they may only be used before it is destroyed.
        const Engine::TemplateRef* taken = nullptr;
        const Engine::TemplateRef* upgrade = nullptr;
        if (p.decoy) {
            const BonusFake* fake = built->GetComponent<BonusFake>();
            ASSERT_NE(fake, nullptr);
            // The absence matters as much as the presence: a decoy that also had the real
            // component would hand out a power.
            EXPECT_EQ(built->GetComponent<Bonus>(), nullptr) << "a decoy gives nothing";
            taken = &fake->fxTaken;
            upgrade = &fake->fxUpgrade;
        } else {
            const Bonus* bonus = built->GetComponent<Bonus>();
            ASSERT_NE(bonus, nullptr);
            EXPECT_EQ(bonus->_powerType, p.kind);
            taken = &bonus->fxTaken;
            upgrade = &bonus->fxUpgrade;
        }
        EXPECT_EQ(taken->Path(), "Prefabs/Effects/PowerTaken");
        EXPECT_EQ(upgrade->Path(), "Prefabs/Effects/PowerUpgrade");
        const Engine::Collider* trigger = built->GetComponent<Engine::Collider>();
        ASSERT_NE(trigger, nullptr);
        EXPECT_TRUE(trigger->IsTrigger());

        // Kept as a value, so it stays usable after the object it was read from is destroyed at
        // the end of the pass.
        const Engine::Color colour = Bonus::ReadColor(*built);
        EXPECT_NE(colour, Engine::Color::White()) << "the first child's material gives the pickup its colour";
        // The opacity is checked apart from the hue, since a colour may differ from white and
        // still be too faint to see.
        EXPECT_GT(colour.a, 0.3f) << "bursts in that colour must show";
        colours.push_back(colour);
        Engine::Object::DestroyImmediate(built);
    }
    // Makes the fixed indices below valid. They go up to 16, which needs all 17 colours.
    ASSERT_EQ(colours.size(), pickups.size());
    // Each animal its own colour, the two gold ones gold alike, and the decoy the bull's to the life.
    EXPECT_NE(colours[0], colours[1]);
    EXPECT_NE(colours[0], colours[2]);
    EXPECT_NE(colours[2], colours[3]);
    EXPECT_NE(colours[3], colours[5]);
    EXPECT_NE(colours[0], colours[3]);
    // Gold against gold, compared exactly: a slightly different shade on one pickup is a failure,
    // so the gold colour has to be changed on all of them together.
    EXPECT_EQ(colours[1], colours[4]);
    // If the bull's colour changes, the decoy's has to follow, or players could tell the two
    // apart.
    EXPECT_EQ(colours[6], colours[0]);
    // The flyers, the wolf and the monkey: each plain one a colour of its own, unlike the charging ones; the gold
    // ones gold.
    const std::vector<size_t> plain = {0, 2, 3, 5, 7, 9, 11, 12, 14, 16};
    // Starting j after i compares each pair once and no colour with itself. The ten plain kinds
    // give 45 pairs, and the message names both pickups of a pair that clashes.
    for (size_t i = 0; i < plain.size(); ++i)
        for (size_t j = i + 1; j < plain.size(); ++j)
            EXPECT_NE(colours[plain[i]], colours[plain[j]]) << pickups[plain[i]].path << " and " << pickups[plain[j]].path;
    // With index 4 already compared above, this brings all six gold pickups to the one colour at
    // index 1.
    for (size_t gold : {8u, 10u, 13u, 15u})
        EXPECT_EQ(colours[gold], colours[1]) << pickups[gold].path;
    EXPECT_EQ(log.TextOf(Engine::LogLevel::Error), "");
}

// Plays each effect in the scene and checks two things: that particle systems sit where the tint
// is applied, and that the effect ends its own life without outside help.
TEST_F(PowerContentTest, TheEffectsCanBeTintedAndRemoveThemselves)
{
    struct Effect {
        const char* path;
        bool tintedOnRoot; // the pickup's burst; the others are tinted on their direct children, if at all
        bool tintedOnChildren;
    };
    // Rows with both flags false, the rhino's burst and the dust, are tested for their lifetime
    // only.
    for (const Effect& e : {Effect{"Prefabs/Effects/PowerTaken", true, false},
                            Effect{"Prefabs/Effects/PowerUpgrade", false, true},
                            Effect{"Prefabs/Effects/RhinoUp", false, false}, Effect{"Prefabs/Effects/Dust", false, false},
                            Effect{"Prefabs/Effects/Feathers", false, true},
                            Effect{"Prefabs/Effects/ShellGlint", false, true},
                            Effect{"Prefabs/Effects/FireBurst", false, true},
                            Effect{"Prefabs/Effects/BatSmoke", false, true}}) {
        SCOPED_TRACE(e.path);
        std::shared_ptr<Engine::Template> effect = LoadTemplate(e.path);
        ASSERT_TRUE(effect);
        Engine::GameObject* built = effect->Instantiate();
        ASSERT_NE(built, nullptr);
        if (e.tintedOnRoot) {
            EXPECT_NE(built->GetComponent<Engine::ParticleSystem>(), nullptr);
        }
        if (e.tintedOnChildren) {
            // Counts the direct children that have a particle system; each comparison adds 0 or 1.
            // One nested deeper would not be counted, which is intended, as the tint goes to the
            // direct children.
            int tinted = 0;
            for (Engine::Transform* child : built->GetTransform().Children())
                tinted += child->GetGameObject().GetComponent<Engine::ParticleSystem>() != nullptr;
            EXPECT_GE(tinted, 1);
        }
        // The reference can tell that its object has been destroyed. The raw pointer would simply
        // dangle, so it must not be touched once the frames start to run.
        const Engine::Ref<Engine::GameObject> alive(built);
        // A single frame first, so that an effect which vanishes at once is not mistaken for one
        // that cleans up after playing.
        scene.StepFrames(1);
        EXPECT_TRUE(alive.IsSet()) << "it plays first";
        // At 60 frames a second this is the three seconds of the message. Nothing here destroys
        // the object, since that would hide an effect that never ends.
        scene.StepFrames(180);
        EXPECT_FALSE(alive.IsSet()) << "gone within three seconds";
    }
    EXPECT_EQ(log.TextOf(Engine::LogLevel::Error), "");
}

// Reads the controller as plain data, with no scene and no runner. The names and times checked
// here are the contract between the clips and the code that sets triggers and receives events.
TEST_F(PowerContentTest, TheControllerHasTheAnimalTriggersAndTheBearsFixedSteps)
{
    std::shared_ptr<const Engine::AnimatorController> controller = Engine::AnimatorController::Load("Animations/Runner");
    ASSERT_TRUE(controller);
    for (const char* trigger :
         {"Taurus", "TaurusHit", "Rhino", "Bear", "Ram", "Flip", "Eagle", "Beetle", "Dragon", "DragonLand", "Bats", "Wolf",
          "WolfJump", "WolfCatch", "Monkey"}) {
        const int index = controller->FindParameter(trigger);
        // Asserted before the cast to size_t below, where a negative index would turn into a huge
        // one.
        ASSERT_GE(index, 0) << trigger;
        EXPECT_EQ(controller->Parameters()[static_cast<size_t>(index)].type, Engine::AnimatorParameterType::Trigger)
            << trigger;
    }
    // Looks up a state's clip by name. It returns a reference, so it cannot use ASSERT; a missing
    // state is reported and the empty clip is handed back, and the checks after it can still run.
    auto clipOf = [&](const char* state) -> const Engine::AnimationClip& {
        const int index = controller->FindState(state);
        EXPECT_GE(index, 0) << state;
        // Static because a reference to it leaves the lambda; an ordinary local would be gone by
        // the time the caller reads it.
        static const Engine::AnimationClip none;
        if (index < 0 || !controller->States()[static_cast<size_t>(index)].clip)
            return none;
        return *controller->States()[static_cast<size_t>(index)].clip;
    };
    struct Event {
        float time;
        const char* function;
    };
    // Expects exactly these events in this order; an additional one fails on the count. The ASSERT
    // returns from the lambda alone, so the remaining clips are still examined.
    auto expectEvents = [](const Engine::AnimationClip& clip, const std::vector<Event>& expected) {
        ASSERT_EQ(clip.Events().size(), expected.size()) << clip.name;
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_FLOAT_EQ(clip.Events()[i].time, expected[i].time) << clip.name;
            EXPECT_EQ(clip.Events()[i].function, expected[i].function) << clip.name;
        }
    };
    // The map generator counts on the bear's lunge and stop at these times of a 0.9 s walk.
    const Engine::AnimationClip& bear = clipOf("Bear");
    EXPECT_TRUE(bear.looping);
    EXPECT_FLOAT_EQ(bear.duration, 0.9f);
    // The bear lunges from 0.05 to 0.6, that is for 0.55 s, then goes slowly for the 0.3 s left of
    // the walk and the first 0.05 s of the next. Moving either event, or changing the length,
    // alters the ground covered per step.
    expectEvents(bear, {{0.05f, "AnimBearAccelerate"}, {0.6f, "AnimBearSlowDown"}});
    const Engine::AnimationClip& rhino = clipOf("Rhino");
    EXPECT_TRUE(rhino.looping);
    EXPECT_FLOAT_EQ(rhino.duration, 0.5f);
    ASSERT_EQ(rhino.Events().size(), 2u);
    // Only the number of steps and their function are fixed; their times within the half second
    // may be adjusted freely.
    for (const Engine::AnimationEvent& step : rhino.Events())
        EXPECT_EQ(step.function, "BigFootStepSound");
    // The event sits at the very start of the clip, so the jump is asked for as the state begins.
    expectEvents(clipOf("Ram"), {{0.0f, "JumpRam"}});
    EXPECT_FLOAT_EQ(clipOf("Flip").duration, 0.5f);
    EXPECT_FALSE(clipOf("Flip").looping);
    EXPECT_TRUE(clipOf("Taurus").looping);
    // The bull's run repeats for as long as the power lasts, while its hit plays through once.
    EXPECT_FALSE(clipOf("TaurusHit").looping);
    for (const char* flight : {"Eagle", "Beetle", "Dragon", "DragonLand"})
        EXPECT_TRUE(clipOf(flight).looping) << flight << ": the wings beat until the power ends";
    // The wolf's leap: its cry early on, and the arc that carries the runner over a wall lasts longer than the
    // second the wolf waits before it looks for the next obstacle.
    expectEvents(clipOf("WolfJump"), {{0.05f, "AnimWolfJump"}});
    EXPECT_GT(clipOf("WolfJump").duration, 1.0f);
    EXPECT_FALSE(clipOf("WolfJump").looping);
    EXPECT_TRUE(clipOf("Wolf").looping);
    EXPECT_FALSE(clipOf("WolfCatch").looping);
    // A fall has no set length, so its clip must be able to go on until something else ends it.
    EXPECT_TRUE(clipOf("MonkeyFall").looping);
    const int fall = controller->FindParameter("Fall");
    ASSERT_GE(fall, 0);
    // A bool, where the animals above use triggers: falling is a condition that holds for a while,
    // not a single event.
    EXPECT_EQ(controller->Parameters()[static_cast<size_t>(fall)].type, Engine::AnimatorParameterType::Bool);
}

// Plays the real main scene. Every animal is put on and taken off once for each of the three
// endings, 48 rounds in all on the same loaded scene, so something left over from one round can
// show up in the next.
TEST_F(PowerContentTest, EachAnimalTakesTheKidsPlaceAndGivesItBack)
{
    std::string error;
    ASSERT_TRUE(Engine::SceneLoader::LoadSceneChecked("Scenes/Main", error)) << error;
    // Lets the scene start up before the game and the player are looked for in the next line.
    scene.StepFrames(3);
    ASSERT_TRUE(QVBehaviour::GAME && QVBehaviour::PLAYER);
    struct Case {
        PowerType kind;
        const char* state;
    };
    // Plain and gold forms share a state because they share their clips. The monkey is the
    // exception in naming: shortly after its trigger it is in its flip, not in a state named after
    // it.
    const std::vector<Case> cases = {{PowerType::Taurus, "Taurus"}, {PowerType::TaurusGold, "Taurus"},
                                     {PowerType::Rhino, "Rhino"},   {PowerType::Bear, "Bear"},
                                     {PowerType::BearGold, "Bear"}, {PowerType::Ram, "Ram"},
                                     {PowerType::Eagle, "Eagle"},   {PowerType::EagleGold, "Eagle"},
                                     {PowerType::Beetle, "Beetle"}, {PowerType::BeetleGold, "Beetle"},
                                     {PowerType::Dragon, "Dragon"}, {PowerType::Bats, "Bats"},
                                     {PowerType::BatsGold, "Bats"}, {PowerType::Wolf, "Wolf"},
                                     {PowerType::WolfGold, "Wolf"}, {PowerType::Monkey, "MonkeyFlip"}};
    enum class Ending { Cleared, Won, Lost };
    for (Ending ending : {Ending::Cleared, Ending::Won, Ending::Lost})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(PowerTypeName(c.kind)) + (ending == Ending::Won    ? ", won"
                                                               : ending == Ending::Lost ? ", lost"
                                                                                        : ", cleared"));
            // Going by way of Home gives each round a fresh start, even after the previous one
            // ended in a win or a loss. The two frames after each change let it take effect before
            // the next step.
            QVBehaviour::GAME->SetState(Game::States::Home);
            scene.StepFrames(2);
            QVBehaviour::GAME->SetState(Game::States::Playing);
            scene.StepFrames(2);
            // Fetched again in each round, after the state changes, so no reference to the
            // character is carried over from the round before.
            Character& runner = *QVBehaviour::PLAYER->GetCurrentCharacter();
            Engine::Animator& animator = *runner._Animator();
            const Engine::GameObject& kid = runner.GetTransform().Find("Model")->GetGameObject();
            // Stays null when the runner has no power of this kind, and the ASSERT after the loop
            // then ends the test.
            Power* power = nullptr;
            for (const Engine::Ref<Power>& p : runner.powers)
                if (p && p->_PowerType() == c.kind)
                    power = p.Get();
            ASSERT_NE(power, nullptr);
            // The bats have no model: the swarm is the look.
            const Engine::GameObject* animal =
                power->PowerObjects().empty() ? nullptr : power->PowerObjects().front().Get();

            // Past the kid's start into the run: a trigger waits while a cross-fade is under way.
            runner.SetPower(c.kind, true);
            scene.StepFrames(12);
            EXPECT_TRUE(animator.IsInState(c.state)) << animator.CurrentStateName();
            EXPECT_FALSE(kid.ActiveSelf()) << "no kid inside the animal";
            // Null for the bats. For the others the whole chain of parents has to be active as
            // well, since an animal that is switched on below a hidden parent would not be seen.
            if (animal) {
                EXPECT_TRUE(animal->ActiveInHierarchy());
            }
            // Looks for leftovers of earlier rounds and for powers switched on by mistake. It
            // reads each object's own flag, so an animal left on below an inactive parent is found
            // too.
            for (const Engine::Ref<Power>& other : runner.powers) {
                if (other.Get() == power)
                    continue;
                for (const Engine::Ref<Engine::GameObject>& object : other->PowerObjects()) {
                    EXPECT_FALSE(object->ActiveSelf()) << PowerTypeName(other->_PowerType());
                }
            }

            if (ending == Ending::Cleared) {
                // Ends the power directly instead of waiting for its duration, which would take up
                // to 12 s for the monkey.
                power->Clear();
                scene.StepFrames(12);
                EXPECT_TRUE(animator.IsInState("Run")) << animator.CurrentStateName();
            } else if (ending == Ending::Won) {
                // The power is still in use at this point: the win itself has to bring the kid
                // back, with no call to Clear() from the test. The loss below is tried in the same
                // way.
                runner.SetWin();
                scene.StepFrames(12);
                EXPECT_TRUE(animator.IsInState("Win")) << animator.CurrentStateName();
            } else {
                runner.SetLose();
                scene.StepFrames(12);
                EXPECT_TRUE(animator.IsInState("Lose")) << animator.CurrentStateName();
            }
            // Common to all three endings: however the power stops, kid and animal must have
            // changed places again.
            EXPECT_TRUE(kid.ActiveSelf()) << "the kid is back";
            if (animal) {
                EXPECT_FALSE(animal->ActiveInHierarchy()) << "and the animal gone";
            }
        }
    EXPECT_EQ(log.TextOf(Engine::LogLevel::Error), "");
}
