// The shipped water and ice animals: every runner carries them with the values the maps and the bot are tuned
// to (the bot's own copy checked against them) and the reach the squid widens, each pickup gives its kind in its own colour, the splash can be tinted and
// goes away, and the runner's controller turns the kid into each animal and back.
#include "game/services/FrameworkFixture.h"

#include "game/autoplay/PowerTraits.h"
#include "game/core/Game.h"
#include "game/pickups/Bonus.h"
#include "game/player/Character.h"
#include "game/player/Player.h"
#include "game/powers/PenguinPower.h"
#include "game/powers/Power.h"
#include "game/powers/SharkPower.h"
#include "game/powers/SquidPower.h"

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/assets/Resources.h"
#include "engine/assets/SceneLoader.h"
#include "engine/assets/Template.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Transform.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Quorvel;

// The same small fixture as for the other animals: the base brings scene and log, and this class
// adds the checked loading of a template.
class WaterContentTest : public ServicesTesting::ServicesTest {
protected:
    std::shared_ptr<Engine::Template> LoadTemplate(const std::string& path)
    {
        std::string error;
        std::shared_ptr<Engine::Template> loaded = Engine::Resources::LoadChecked<Engine::Template>(path, error);
        // A failed load is reported here, but the null pointer is still returned, because ASSERT
        // cannot be used in a function that returns a value. Callers assert on it.
        EXPECT_TRUE(loaded) << error;
        return loaded;
    }
};

// One row per animal, used twice for each runner: once against the power it carries and once
// against the bot's own table.
struct Animal {
    PowerType kind;
    const char* type;
    float speedFactor;
    float duration;
    const char* trigger;
    std::vector<const char*> pivots; // what its clips move
};

// A pivot with a slash is a path: "Body/Fin" is the fin below the body, so it moves along with the
// body. Moving a part elsewhere in the model breaks the lookup even if its name stays.
const std::vector<Animal> ANIMALS = {
    {PowerType::Shark, "SharkPower", 1.4f, 5.0f, "Shark", {"Body", "Body/Fin", "Tail"}},
    {PowerType::SharkGold, "SharkPower", 1.6f, 6.0f, "Shark", {"Body", "Body/Fin", "Tail"}},
    {PowerType::Squid, "SquidPower", 1.3f, 5.0f, "Squid", {"Body", "Body/Arms"}},
    {PowerType::Penguin, "PenguinPower", 1.2f, 5.0f, "Penguin",
     {"Body", "Body/FlipperL", "Body/FlipperR", "FootL", "FootR"}},
};

// The first power of the kind, or null if the runner has none; empty references are passed over.
// The order of the powers plays no part for these animals.
const Power* Find(const Character& character, PowerType kind)
{
    for (const Engine::Ref<Power>& power : character.powers)
        if (power && power->_PowerType() == kind)
            return power.Get();
    return nullptr;
}

} // namespace

// Checks three things on each skin: the animals, the bot's figures for them, and the collider that
// the squid works on. Retuning an animal therefore means changing the template, the table above
// and the bot's traits together.
TEST_F(WaterContentTest, EveryRunnerCarriesTheWaterAndIceAnimalsAndTheSquidsReach)
{
    const std::vector<std::string> skins = Engine::Resources::List<Engine::Template>("Skins");
    ASSERT_EQ(skins.size(), 6u);
    for (const std::string& path : skins) {
        SCOPED_TRACE(path);
        std::shared_ptr<Engine::Template> skin = LoadTemplate(path);
        ASSERT_TRUE(skin);
        Engine::GameObject* runner = skin->Instantiate();
        ASSERT_NE(runner, nullptr);
        const Character& character = *runner->GetComponent<Character>();
        EXPECT_TRUE(character.HasValidPowers());
        for (const Animal& a : ANIMALS) {
            SCOPED_TRACE(PowerTypeName(a.kind));
            const Power* power = Find(character, a.kind);
            ASSERT_NE(power, nullptr);
            EXPECT_EQ(power->Type()->name, a.type);
            EXPECT_FLOAT_EQ(power->SpeedFactor(), a.speedFactor);
            EXPECT_FLOAT_EQ(power->Duration(), a.duration);
            // Asserted, as the next line takes the front element. Unlike the bats, each of these
            // animals has a model.
            ASSERT_EQ(power->PowerObjects().size(), 1u);
            const Engine::GameObject& animal = *power->PowerObjects().front();
            EXPECT_FALSE(animal.ActiveSelf());
            EXPECT_EQ(animal.GetTransform().Parent(), &power->GetTransform());
            EXPECT_FALSE(animal.GetComponentsInChildren<Engine::Renderer>(true).empty());
            for (const char* pivot : a.pivots)
                EXPECT_NE(animal.GetTransform().Find(pivot), nullptr) << pivot;
        }
        // What the bot counts on, kept by hand, is what the runner carries.
        for (const Animal& a : ANIMALS) {
            SCOPED_TRACE(PowerTypeName(a.kind));
            // Asks the bot's table directly, without the runner, so the comparison really is
            // between two separately kept sets of numbers.
            const PowerTraits traits = PowerTraits::Of(a.kind);
            const bool shark = a.kind == PowerType::Shark || a.kind == PowerType::SharkGold;
            // The shark's surfacing comes on top of its duration, so the bot has to reckon with
            // the 5 s and the leap. The squid and the penguin end with their duration.
            EXPECT_FLOAT_EQ(traits.seconds, a.duration + (shark ? SharkPower::LEAP_TIME : 0.0f));
            // At a base speed of 6 this expects 8.4 for the shark, 9.6 for the gold one, 7.8 for
            // the squid and 7.2 for the penguin. The 2.5 is the same moment at which the check
            // below finds no leap.
            EXPECT_FLOAT_EQ(PowerTraits::Speed(a.kind, 2.5f, 6.0f), 6.0f * a.speedFactor) << "swimming or sliding";
            EXPECT_EQ(traits.swims, a.kind != PowerType::Penguin);
            EXPECT_EQ(traits.light, a.kind == PowerType::Penguin);
            // The leaps: the dive, and the surfacing at the end (the shark) or the jump out a second before it.
            const float out = shark ? a.duration : a.duration - SquidPower::JUMP_OUT_LEAD;
            // The penguin never leaps, so for it all three moments below must give false.
            const bool leaps = a.kind != PowerType::Penguin;
            EXPECT_EQ(PowerTraits::Leaping(a.kind, 0.5f), leaps);
            EXPECT_FALSE(PowerTraits::Leaping(a.kind, 2.5f));
            // Half a second into the second leap. For the shark that is 5 + 0.5 = 5.5, already
            // past its duration; for the squid, whose lead is one second, 5 - 1 + 0.5 = 4.5, still
            // within it.
            EXPECT_EQ(PowerTraits::Leaping(a.kind, out + 0.5f), leaps);
        }
        // Plain and gold shark are separate powers on the runner, so the splash has to be set on
        // both.
        for (PowerType kind : {PowerType::Shark, PowerType::SharkGold}) {
            const auto* shark = dynamic_cast<const SharkPower*>(Find(character, kind));
            ASSERT_NE(shark, nullptr);
            EXPECT_EQ(shark->fxAction.Path(), "Prefabs/Effects/Splash");
        }
        const auto* squid = dynamic_cast<const SquidPower*>(Find(character, PowerType::Squid));
        ASSERT_NE(squid, nullptr);
        EXPECT_EQ(squid->fxAction.Path(), "Prefabs/Effects/Splash");

        // The squid widens the capsule on the second child: a trigger of the runner's tag with a body of its
        // own, as wide as the runner's own body.
        ASSERT_GT(runner->GetTransform().Children().size(), 1u);
        // Found by position, not by name: child 1 must stay the reach, so a new child of the
        // runner has to go after it.
        const Engine::GameObject& reach = runner->GetTransform().GetChild(1)->GetGameObject();
        const auto* capsule = reach.GetComponent<Engine::CapsuleCollider>();
        ASSERT_NE(capsule, nullptr);
        EXPECT_TRUE(capsule->IsTrigger());
        EXPECT_TRUE(reach.CompareTag("Player"));
        EXPECT_NE(reach.GetComponent<Engine::Rigidbody>(), nullptr);
        // The width at rest, read while no power is in use. It is the starting point that the
        // squid widens.
        EXPECT_FLOAT_EQ(capsule->Radius(), 0.3f);
        Engine::Object::DestroyImmediate(runner);
    }
    EXPECT_EQ(log.TextOf(Engine::LogLevel::Error), "");
}

// Checks each pickup while it exists and keeps its colour for the comparisons after the loop,
// which go by position in the list.
TEST_F(WaterContentTest, EachPickupGivesItsKindInItsOwnColourAndTheGoldSharkIsGold)
{
    // The gold bull at the end is no water animal. It is there to supply the gold that the gold
    // shark is measured against, and must stay at index 4.
    const std::vector<std::pair<const char*, PowerType>> pickups = {
        {"Prefabs/Pickups/PowerShark", PowerType::Shark},
        {"Prefabs/Pickups/PowerSharkGold", PowerType::SharkGold},
        {"Prefabs/Pickups/PowerSquid", PowerType::Squid},
        {"Prefabs/Pickups/PowerPenguin", PowerType::Penguin},
        {"Prefabs/Pickups/PowerTaurusGold", PowerType::TaurusGold},
    };
    std::vector<Engine::Color> colours;
    for (const auto& [path, kind] : pickups) {
        SCOPED_TRACE(path);
        std::shared_ptr<Engine::Template> pickup = LoadTemplate(path);
        ASSERT_TRUE(pickup);
        Engine::GameObject* built = pickup->Instantiate();
        ASSERT_NE(built, nullptr);
        EXPECT_TRUE(built->CompareTag("Pickup"));
        const Bonus* bonus = built->GetComponent<Bonus>();
        ASSERT_NE(bonus, nullptr);
        EXPECT_EQ(bonus->_powerType, kind);
        ASSERT_NE(built->GetComponent<Engine::Collider>(), nullptr);
        EXPECT_TRUE(built->GetComponent<Engine::Collider>()->IsTrigger());
        EXPECT_NE(built->GetTransform().Find("Bubble/Miniature"), nullptr) << "the animal inside";
        colours.push_back(Bonus::ReadColor(*built));
        Engine::Object::DestroyImmediate(built);
    }
    ASSERT_EQ(colours.size(), 5u);
    // Shark, squid and penguin are at 0, 2 and 3, and these three lines cover every pair of them.
    EXPECT_NE(colours[0], colours[2]);
    EXPECT_NE(colours[0], colours[3]);
    EXPECT_NE(colours[2], colours[3]);
    EXPECT_EQ(colours[1], colours[4]) << "gold like the other gold pickups";
    EXPECT_EQ(log.TextOf(Engine::LogLevel::Error), "");
}

// The splash goes through the same two checks as the other effects: something to tint on its
// direct children, and an end of its own.
TEST_F(WaterContentTest, TheSplashIsTintedOnItsChildrenAndRemovesItself)
{
    std::shared_ptr<Engine::Template> effect = LoadTemplate("Prefabs/Effects/Splash");
    ASSERT_TRUE(effect);
    Engine::GameObject* built = effect->Instantiate();
    ASSERT_NE(built, nullptr);
    int tinted = 0;
    for (Engine::Transform* child : built->GetTransform().Children())
        tinted += child->GetGameObject().GetComponent<Engine::ParticleSystem>() != nullptr;
    EXPECT_GE(tinted, 1);
    // Notices the object's destruction, which the raw pointer cannot, so only this is used once
    // frames run.
    const Engine::Ref<Engine::GameObject> alive(built);
    scene.StepFrames(1);
    EXPECT_TRUE(alive.IsSet());
    // Three seconds at 60 frames each, after the single frame that showed the splash does not
    // vanish immediately.
    scene.StepFrames(180);
    EXPECT_FALSE(alive.IsSet()) << "gone within three seconds";
    EXPECT_EQ(log.TextOf(Engine::LogLevel::Error), "");
}

// Reads the controller alone, without a scene: the parameters the powers rely on, the states, and
// the clips whose length must match a constant in the code.
TEST_F(WaterContentTest, TheControllerHasTheWaterAnimalsStatesAndTheirWay)
{
    std::shared_ptr<const Engine::AnimatorController> controller = Engine::AnimatorController::Load("Animations/Runner");
    ASSERT_TRUE(controller);
    for (const char* trigger : {"Shark", "SharkEnd", "Squid", "Penguin", "Flip"}) {
        const int index = controller->FindParameter(trigger);
        ASSERT_GE(index, 0) << trigger;
        EXPECT_EQ(controller->Parameters()[static_cast<size_t>(index)].type, Engine::AnimatorParameterType::Trigger);
    }
    const int flag = controller->FindParameter("SharkV2");
    ASSERT_GE(flag, 0);
    // A bool and not a trigger. The name also belongs to a state, so the parameter and the state
    // are looked up separately.
    EXPECT_EQ(controller->Parameters()[static_cast<size_t>(flag)].type, Engine::AnimatorParameterType::Bool);
    for (const char* state : {"Shark", "SharkSwim", "SharkV2", "SharkEnd", "Squid", "SquidSwim", "Penguin", "PenguinFlip"})
        EXPECT_GE(controller->FindState(state), 0) << state;
    // The dive and the surfacing take as long as the leaps they go with.
    for (const char* state : {"Shark", "SharkEnd", "Squid"}) {
        const auto& clip = *controller->States()[static_cast<size_t>(controller->FindState(state))].clip;
        // The squid's dive is held to the shark's constant as well, so changing that constant
        // means changing all three clips.
        EXPECT_FLOAT_EQ(clip.duration, SharkPower::LEAP_TIME) << state;
        EXPECT_FALSE(clip.looping) << state;
    }
}

// Plays the main scene through 12 rounds, four animals with three endings each. Beyond taking the
// kid's place, these animals move on to a second state while in use, and the sharks need
// additional time to leave.
TEST_F(WaterContentTest, EachAnimalTakesTheKidsPlaceSwimsAndGivesItBack)
{
    std::string error;
    ASSERT_TRUE(Engine::SceneLoader::LoadSceneChecked("Scenes/Main", error)) << error;
    scene.StepFrames(3);
    ASSERT_TRUE(QVBehaviour::GAME && QVBehaviour::PLAYER);
    struct Case {
        PowerType kind;
        const char* use;   // the state right after the pickup
        const char* later; // a second on
    };
    // Sharks and squid go from the dive into a swimming state; the penguin keeps the one it
    // started with, so both of its entries are equal.
    const std::vector<Case> cases = {{PowerType::Shark, "Shark", "SharkV2"},
                                     {PowerType::SharkGold, "Shark", "SharkV2"},
                                     {PowerType::Squid, "Squid", "SquidSwim"},
                                     {PowerType::Penguin, "Penguin", "Penguin"}};
    enum class Ending { Cleared, Won, Lost };
    for (Ending ending : {Ending::Cleared, Ending::Won, Ending::Lost})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(PowerTypeName(c.kind)) + (ending == Ending::Won    ? ", won"
                                                               : ending == Ending::Lost ? ", lost"
                                                                                        : ", cleared"));
            // Starts the attempt anew for each round by way of Home, so that an earlier win or
            // loss does not carry over.
            QVBehaviour::GAME->SetState(Game::States::Home);
            scene.StepFrames(2);
            QVBehaviour::GAME->SetState(Game::States::Playing);
            scene.StepFrames(2);
            Character& runner = *QVBehaviour::PLAYER->GetCurrentCharacter();
            // The leaps carry it on along the first map: nothing there may end the attempt meanwhile.
            runner.isGhost = true;
            // Set in each round, after the runner has been fetched, so the protection does not
            // depend on what the state changes above did to it.
            runner.invincible = true;
            Engine::Animator& animator = *runner._Animator();
            const Engine::GameObject& kid = runner.GetTransform().Find("Model")->GetGameObject();
            Power* power = nullptr;
            for (const Engine::Ref<Power>& p : runner.powers)
                if (p && p->_PowerType() == c.kind)
                    power = p.Get();
            ASSERT_NE(power, nullptr);
            const Engine::GameObject& animal = *power->PowerObjects().front();

            runner.SetPower(c.kind, true);
            scene.StepFrames(12);
            EXPECT_TRUE(animator.IsInState(c.use)) << animator.CurrentStateName();
            EXPECT_FALSE(kid.ActiveSelf()) << "no kid inside the animal";
            EXPECT_TRUE(animal.ActiveInHierarchy());
            // Together with the 12 frames before, this is 72 frames or 1.2 s after the power was
            // set: the dive is over, but the power's 5 or 6 s are not.
            scene.StepFrames(60);
            EXPECT_TRUE(animator.IsInState(c.later)) << animator.CurrentStateName();

            if (ending == Ending::Cleared) {
                power->Clear();
                scene.StepFrames(12);
                // Clearing a shark does not bring the kid back at once. It first surfaces, still
                // visible as the shark, and only after another second is the runner expected to
                // run. Squid and penguin must be running after the first 12 frames.
                if (c.kind == PowerType::Shark || c.kind == PowerType::SharkGold) {
                    EXPECT_TRUE(animator.IsInState("SharkEnd")) << animator.CurrentStateName();
                    EXPECT_TRUE(animal.ActiveInHierarchy()) << "it leaps out as the shark";
                    scene.StepFrames(60);
                }
                EXPECT_TRUE(animator.IsInState("Run")) << animator.CurrentStateName();
            } else if (ending == Ending::Won) {
                // A win or a loss does not wait for the surfacing: even a shark has to be in the
                // final state after 12 frames, with the kid back in place.
                runner.SetWin();
                scene.StepFrames(12);
                EXPECT_TRUE(animator.IsInState("Win")) << animator.CurrentStateName();
            } else {
                runner.SetLose();
                scene.StepFrames(12);
                EXPECT_TRUE(animator.IsInState("Lose")) << animator.CurrentStateName();
            }
            // Checked last for all endings, and for a cleared shark only after its leap, since
            // until then the animal is still meant to be seen.
            EXPECT_TRUE(kid.ActiveSelf()) << "the kid is back";
            EXPECT_FALSE(animal.ActiveInHierarchy()) << "and the animal gone";
        }
    EXPECT_EQ(log.TextOf(Engine::LogLevel::Error), "");
}
