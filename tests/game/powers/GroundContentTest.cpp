// The shipped ground animals: every runner carries them with the values the maps and the bot are tuned to, on
// an upright capsule body the snake can shrink; each pickup gives its kind in its own colour; the controller
// has their clips (the kangaroo's hop with its two events); and each animal takes the kid's place and gives it
// back, the snake with the body halved only while it lasts.
#include "game/services/FrameworkFixture.h"

#include "game/core/Game.h"
#include "game/pickups/Bonus.h"
#include "game/player/Character.h"
#include "game/player/Player.h"
#include "game/powers/Power.h"

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/assets/Resources.h"
#include "engine/assets/SceneLoader.h"
#include "engine/assets/Template.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Transform.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Quorvel;

// Shares one loading helper among the tests. The log they check for errors and the scene they step
// come from the base fixture.
class GroundContentTest : public ServicesTesting::ServicesTest {
protected:
    // Loads a template and reports a failure with the loader's own message. It uses EXPECT because
    // a GoogleTest ASSERT cannot return from a function that has a result; a failed load therefore
    // comes back as null, and the caller must check before instantiating.
    std::shared_ptr<Engine::Template> LoadTemplate(const std::string& path)
    {
        std::string error;
        std::shared_ptr<Engine::Template> loaded = Engine::Resources::LoadChecked<Engine::Template>(path, error);
        EXPECT_TRUE(loaded) << error;
        return loaded;
    }
};

// One row of expected values per power kind. The kind is the key: the two leopards share a type
// name and an animator state and differ in speed factor and duration.
struct Animal {
    PowerType kind;
    const char* type;
    float speedFactor;
    float duration;
    const char* state; // what its use plays
    std::vector<const char*> pivots; // what its clips move
};

// Paths relative to the animal's own transform. It stands above ANIMALS because that table copies
// it while being built, and variables of one source file are initialised in the order they are
// written.
const std::vector<const char*> LEGGED = {"Body", "Head", "Tail", "LegFL", "LegFR", "LegBL", "LegBR"};
const std::vector<Animal> ANIMALS = {
    {PowerType::Leopard, "LeopardPower", 1.6f, 4.0f, "Leopard", LEGGED},
    {PowerType::LeopardGold, "LeopardPower", 2.0f, 5.0f, "Leopard", LEGGED},
    {PowerType::Kangaroo, "KangarooPower", 1.5f, 4.0f, "Kangaroo", LEGGED},
    {PowerType::Snake, "SnakePower", 1.0f, 4.0f, "SnakeV2",
     {"Body", "Head", "Tail", "Body/Seg1", "Body/Seg2", "Body/Seg3", "Body/Seg4", "Body/Seg5", "Body/Seg6"}},
};

// Linear search that skips empty references and returns the first power of the kind, or null when
// the runner has none. The pointer does not own the power, so it must not be used after the runner
// is destroyed.
const Power* Find(const Character& character, PowerType kind)
{
    for (const Engine::Ref<Power>& power : character.powers)
        if (power && power->_PowerType() == kind)
            return power.Get();
    return nullptr;
}

} // namespace

// Goes through the skins as built from their templates, with no scene loaded and no power used, so
// it sees the resting values that the powers start from.
TEST_F(GroundContentTest, EveryRunnerCarriesTheGroundAnimalsOnACapsuleBody)
{
    const std::vector<std::string> skins = Engine::Resources::List<Engine::Template>("Skins");
    // Guards the loop below: with an empty list it would check nothing and pass. Adding or
    // removing a skin means changing this number.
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
            // Fatal, because the next line takes the front of this list.
            ASSERT_EQ(power->PowerObjects().size(), 1u);
            const Engine::GameObject& animal = *power->PowerObjects().front();
            // The animal must start hidden; otherwise it would show together with the kid before a
            // power is picked up.
            EXPECT_FALSE(animal.ActiveSelf());
            // Being a child of its power, the animal moves with the runner and is destroyed with
            // it.
            EXPECT_EQ(animal.GetTransform().Parent(), &power->GetTransform());
            EXPECT_FALSE(animal.GetComponentsInChildren<Engine::Renderer>(true).empty());
            for (const char* pivot : a.pivots)
                EXPECT_NE(animal.GetTransform().Find(pivot), nullptr) << pivot;
        }
        // The body that meets obstacles: an upright trigger capsule on the root, standing on the track, the
        // first capsule in the hierarchy (the one the snake halves).
        const auto* body = runner->GetComponent<Engine::CapsuleCollider>();
        ASSERT_NE(body, nullptr);
        EXPECT_TRUE(body->IsTrigger());
        EXPECT_EQ(body->Direction(), Engine::CapsuleCollider::Y_AXIS);
        // A centre at half the height puts the bottom of the capsule at the root's own level: a
        // height of 1.6 needs a centre at 0.8, and the capsule then spans 0 to 1.6.
        EXPECT_FLOAT_EQ(body->Center().y, body->Height() * 0.5f);
        EXPECT_EQ(runner->GetComponentInChildren<Engine::CapsuleCollider>(true), body);
        // Removed at once, so that the next skin is built without this runner still standing in
        // the world.
        Engine::Object::DestroyImmediate(runner);
    }
    // Catches problems that are logged as errors during loading or building without making any
    // call above fail.
    EXPECT_EQ(log.TextOf(Engine::LogLevel::Error), "");
}

// Compares the colours as read from built pickups, not from a table, so a changed prefab shows up
// here.
TEST_F(GroundContentTest, EachPickupGivesItsKindInAColourOfItsOwnAndTheGoldLeopardIsGold)
{
    // The order matters: the checks below address the rows by index, with 1 for the gold leopard
    // and 0, 2 and 3 for the plain animals.
    const std::vector<std::pair<const char*, PowerType>> ours = {
        {"Prefabs/Pickups/PowerLeopard", PowerType::Leopard},
        {"Prefabs/Pickups/PowerLeopardGold", PowerType::LeopardGold},
        {"Prefabs/Pickups/PowerKangaroo", PowerType::Kangaroo},
        {"Prefabs/Pickups/PowerSnake", PowerType::Snake},
    };
    // Builds a pickup, reads its colour and destroys it again. A null kind asks for the colour
    // alone, which is how other animals' pickups are read; with a kind, the bonus, the trigger and
    // the miniature are checked too.
    auto colourOf = [&](const std::string& path, const PowerType* kind) {
        std::shared_ptr<Engine::Template> pickup = LoadTemplate(path);
        EXPECT_TRUE(pickup);
        // The failed load has already been recorded. White only gives the lambda something to
        // return, so the remaining pickups are still examined.
        if (!pickup)
            return Engine::Color::White();
        Engine::GameObject* built = pickup->Instantiate();
        EXPECT_TRUE(built->CompareTag("Pickup"));
        if (kind) {
            const Bonus* bonus = built->GetComponent<Bonus>();
            EXPECT_TRUE(bonus && bonus->_powerType == *kind);
            const Engine::Collider* trigger = built->GetComponent<Engine::Collider>();
            EXPECT_TRUE(trigger && trigger->IsTrigger());
            EXPECT_NE(built->GetTransform().Find("Bubble/Miniature"), nullptr) << "the animal inside";
        }
        // Read into a local before the pickup is destroyed, because the object is gone when the
        // lambda returns.
        const Engine::Color colour = Bonus::ReadColor(*built);
        Engine::Object::DestroyImmediate(built);
        return colour;
    };
    std::vector<Engine::Color> colours;
    for (const auto& [path, kind] : ours) {
        SCOPED_TRACE(path);
        // Appended in the order of the table, which keeps colours[i] and ours[i] about the same
        // pickup.
        colours.push_back(colourOf(path, &kind));
    }
    EXPECT_EQ(colours[1], colourOf("Prefabs/Pickups/PowerTaurusGold", nullptr)) << "gold like the other gold ones";
    // The plain ones: unlike each other and every other animal's pickup.
    for (size_t i : {0u, 2u, 3u}) {
        // Each pair is met twice, as (0, 2) and as (2, 0), which costs nothing but a repeated
        // message on failure.
        for (size_t j : {0u, 2u, 3u})
            if (i != j) {
                EXPECT_NE(colours[i], colours[j]) << ours[i].first << " and " << ours[j].first;
            }
        for (const std::string& other : Engine::Resources::List<Engine::Template>("Prefabs/Pickups")) {
            // Leaves out pickups that are not powers, the pickup itself and the gold leopard.
            // Other gold pickups in the folder are not left out, so a plain animal may not be gold
            // either.
            if (other.find("/Power") == std::string::npos || other == ours[i].first ||
                other == "Prefabs/Pickups/PowerLeopardGold")
                continue;
            EXPECT_NE(colours[i], colourOf(other, nullptr)) << ours[i].first << " and " << other;
        }
    }
    EXPECT_EQ(log.TextOf(Engine::LogLevel::Error), "");
}

// Reads the controller asset alone; what the two events do to the speed is covered by the tests of
// the powers.
TEST_F(GroundContentTest, TheControllerHasTheGroundClipsAndTheKangaroosHopRhythm)
{
    std::shared_ptr<const Engine::AnimatorController> controller = Engine::AnimatorController::Load("Animations/Runner");
    ASSERT_TRUE(controller);
    // Trigger and state go by the same name, so a single string serves both lookups.
    for (const char* trigger : {"Leopard", "Kangaroo", "SnakeV2"}) {
        const int index = controller->FindParameter(trigger);
        // A missing name gives a negative index. The check has to be fatal, because the cast to
        // size_t below would turn -1 into a huge index.
        ASSERT_GE(index, 0) << trigger;
        EXPECT_EQ(controller->Parameters()[static_cast<size_t>(index)].type, Engine::AnimatorParameterType::Trigger);
        const int state = controller->FindState(trigger);
        ASSERT_GE(state, 0) << trigger;
        ASSERT_TRUE(controller->States()[static_cast<size_t>(state)].clip);
        // The clips must loop since a use outlasts them: the kangaroo's hop takes 0.6 s and its
        // power 4 s.
        EXPECT_TRUE(controller->States()[static_cast<size_t>(state)].clip->looping) << trigger;
    }
    // The kangaroo pushes off early in its hop and lands late: a sprint in the air, a brake on the ground. The
    // map generator and the bot count on this rhythm.
    const auto& hop = *controller->States()[static_cast<size_t>(controller->FindState("Kangaroo"))].clip;
    // With events at 0.05 and 0.45 in a loop of 0.6 s, the sprint gets 0.4 s of every hop and the
    // brake the remaining 0.2 s, from 0.45 over the loop's end to 0.05 of the next hop.
    EXPECT_FLOAT_EQ(hop.duration, 0.6f);
    // Fatal, because both events are read by index below.
    ASSERT_EQ(hop.Events().size(), 2u);
    EXPECT_FLOAT_EQ(hop.Events()[0].time, 0.05f);
    // The clip names its handler by string, so renaming the method on the runner without changing
    // the clip has to fail here.
    EXPECT_EQ(hop.Events()[0].function, "AnimKangarooAccelerate");
    EXPECT_FLOAT_EQ(hop.Events()[1].time, 0.45f);
    EXPECT_EQ(hop.Events()[1].function, "AnimKangarooSlowDown");
}

// Runs every animal through every ending in the real main scene, where the animator, the kid's
// model and the capsule have to change together.
TEST_F(GroundContentTest, EachAnimalTakesTheKidsPlaceAndGivesItBack)
{
    std::string error;
    ASSERT_TRUE(Engine::SceneLoader::LoadSceneChecked("Scenes/Main", error)) << error;
    scene.StepFrames(3);
    ASSERT_TRUE(QVBehaviour::GAME && QVBehaviour::PLAYER);
    // The three ways a use can stop here: the power is cleared, or the runner wins or loses while
    // still being the animal.
    enum class Ending { Cleared, Won, Lost };
    for (Ending ending : {Ending::Cleared, Ending::Won, Ending::Lost})
        for (const Animal& a : ANIMALS) {
            SCOPED_TRACE(std::string(PowerTypeName(a.kind)) + (ending == Ending::Won    ? ", won"
                                                               : ending == Ending::Lost ? ", lost"
                                                                                        : ", cleared"));
            // Passing through Home before Playing begins a new attempt for each case, so a win or
            // loss in the previous one does not carry over.
            QVBehaviour::GAME->SetState(Game::States::Home);
            scene.StepFrames(2);
            QVBehaviour::GAME->SetState(Game::States::Playing);
            scene.StepFrames(2);
            // Fetched again in each case, after the state changes, so nothing refers to a
            // character from an earlier attempt.
            Character& runner = *QVBehaviour::PLAYER->GetCurrentCharacter();
            runner.invincible = true; // the first map's obstacles must not end it meanwhile
            Engine::Animator& animator = *runner._Animator();
            const Engine::GameObject& kid = runner.GetTransform().Find("Model")->GetGameObject();
            const Engine::CapsuleCollider& body = *runner.GetComponent<Engine::CapsuleCollider>();
            // Taken before the power is used. Reading it later would give the snake's halved
            // height and make the comparison worthless.
            const float height = body.Height();
            // Find hands out const pointers because the first test needs no more; this test has to
            // call Clear, and the runner it came from is not const.
            Power* power = const_cast<Power*>(Find(runner, a.kind));
            ASSERT_NE(power, nullptr);
            const Engine::GameObject& animal = *power->PowerObjects().front();

            runner.SetPower(a.kind, true);
            // Gives the animator time to finish its transition before the state is read, while
            // staying well inside the 4 s of the shortest use.
            scene.StepFrames(12);
            EXPECT_TRUE(animator.IsInState(a.state)) << animator.CurrentStateName();
            EXPECT_FALSE(kid.ActiveSelf()) << "no kid inside the animal";
            EXPECT_TRUE(animal.ActiveInHierarchy());
            EXPECT_FLOAT_EQ(body.Height(), a.kind == PowerType::Snake ? height * 0.5f : height);

            if (ending == Ending::Cleared) {
                // Ends the use directly instead of waiting out its duration.
                power->Clear();
                scene.StepFrames(12);
                EXPECT_TRUE(animator.IsInState("Run")) << animator.CurrentStateName();
            } else if (ending == Ending::Won) {
                runner.SetWin();
                scene.StepFrames(12);
                EXPECT_TRUE(animator.IsInState("Win")) << animator.CurrentStateName();
            } else {
                runner.SetLose();
                scene.StepFrames(12);
                EXPECT_TRUE(animator.IsInState("Lose")) << animator.CurrentStateName();
            }
            EXPECT_TRUE(kid.ActiveSelf()) << "the kid is back";
            EXPECT_FALSE(animal.ActiveInHierarchy()) << "and the animal gone";
            // The height is compared after a clear and after a win; this test makes no claim about
            // the capsule after a loss.
            if (ending != Ending::Lost) {
                EXPECT_FLOAT_EQ(body.Height(), height) << "the body whole again";
            }
        }
    EXPECT_EQ(log.TextOf(Engine::LogLevel::Error), "");
}
