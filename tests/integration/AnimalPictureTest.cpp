// The animals as a player sees them, drawn on the machine's GL (Mesa's software renderer under Xvfb):
// the first runner in the main scene takes each power in turn and is drawn from the game's own camera, then
// from the side and from the front, close up; and the power pickups stand in a row. The pictures are kept next
// to the test program (animal-<Kind>-game.png, -side.png, -front.png, pickups.png and snake-under-bar-*.png) for a
// person to look at.
// Skipped where no GL window opens.
#include "MainScenePictureTest.h"
#include "game/services/FrameworkFixture.h"

#include "game/core/Game.h"
#include "game/core/Map.h"
#include "game/pickups/Bonus.h"
#include "game/player/Cam.h"
#include "game/player/Character.h"
#include "game/player/Player.h"
#include "game/powers/Power.h"

#include "engine/anim/Animator.h"
#include "engine/anim/PositionConstraint.h"
#include "engine/assets/Resources.h"
#include "engine/assets/SceneLoader.h"
#include "engine/assets/Template.h"
#include "engine/base/Math.h"
#include "engine/base/Time.h"
#include "engine/scene/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/tween/Tweens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Quorvel;
using Engine::Vector3;

class AnimalPictureTest : public MainScenePictureTest {
protected:

    /// Stops the world (a still: the rhino runs nowhere), takes the camera off the runner and puts it at `eye`,
    /// looking at `target`.
    void LookFrom(const Vector3& eye, const Vector3& target)
    {
        Engine::Time::SetTimeScale(0.0f);
        QVBehaviour::CAM->Constraint().constraintActive = false;
        Camera().fieldOfView = 60.0f;
        Engine::Transform& camera = Camera().GetTransform();
        // A shake from a heavy footstep would put it back.
        Engine::Tweens::Kill(&camera);
        camera.SetPosition(eye);
        camera.SetRotation(Engine::Math::LookRotation(target - eye));
    }

    Rgb AtWorld(const Vector3& world) { return picture.At(Camera().WorldToScreenPoint(world)); }
};

/// The pixel family an animal's hide shows in, lit or in shade.
struct AnimalLook {
    PowerType kind;
    const char* hide;
    std::function<bool(Rgb)> matches;
};

bool Brownish(Rgb c) { return c.r > c.b + 15 && c.r >= c.g && c.Luma() < 170; }
bool Goldish(Rgb c) { return c.r > 170 && c.g > 110 && c.b + 60 < c.g; }
bool Greyish(Rgb c) { return std::abs(c.r - c.g) < 30 && c.b >= c.r - 10 && c.Luma() > 70 && c.Luma() < 230; }
bool Creamy(Rgb c) { return c.Luma() > 170 && c.r >= c.b; }
bool Sandy(Rgb c) { return c.r > 150 && c.g > 90 && c.r > c.g && c.g > c.b + 30; }
bool Greenish(Rgb c) { return c.g > c.r + 20 && c.g > c.b + 20; }

} // namespace

TEST_F(AnimalPictureTest, EachAnimalReplacesTheRunnerOnScreen)
{
    const std::vector<AnimalLook> looks = {
        {PowerType::Taurus, "dark brown", Brownish}, {PowerType::TaurusGold, "gold", Goldish},
        {PowerType::Rhino, "slate grey", Greyish},   {PowerType::Bear, "brown", Brownish},
        {PowerType::BearGold, "gold", Goldish},      {PowerType::Ram, "cream", Creamy},
        {PowerType::Leopard, "sandy yellow", Sandy}, {PowerType::LeopardGold, "gold", Goldish},
        {PowerType::Kangaroo, "red-brown", Brownish}, {PowerType::Snake, "green", Greenish},
    };
    for (const AnimalLook& look : looks) {
        const std::string name = PowerTypeName(look.kind);
        SCOPED_TRACE(name);
        // A fresh level for each: the run starts again from the line.
        Engine::Time::SetTimeScale(1.0f);
        QVBehaviour::GAME->SetState(Game::States::Home);
        scene.StepFrames(2);
        QVBehaviour::CAM->Constraint().constraintActive = true;
        QVBehaviour::GAME->SetState(Game::States::Playing);
        scene.StepFrames(2);
        Character& runner = Runner();
        runner.SetPower(look.kind, true);
        Power* power = nullptr;
        for (const Engine::Ref<Power>& p : runner.powers)
            if (p && p->_PowerType() == look.kind)
                power = p.Get();
        ASSERT_NE(power, nullptr);
        ASSERT_EQ(power->PowerObjects().size(), 1u);
        Engine::GameObject& animal = *power->PowerObjects().front();
        // Past the growth and the camera's move; the ram is in the middle of its first hop.
        scene.StepFrames(look.kind == PowerType::Ram ? 20 : 30);
        ASSERT_EQ(QVBehaviour::GAME->GetState(), Game::States::Playing);
        EXPECT_TRUE(animal.ActiveInHierarchy());
        Engine::Transform* model = runner.GetTransform().Find("Model");
        ASSERT_NE(model, nullptr);
        EXPECT_FALSE(model->GetGameObject().ActiveInHierarchy()) << "the kid is hidden inside the animal";
        Capture("animal-" + name + "-game.png");

        // Close up, the hide shows where the body is.
        Engine::Transform* torso = animal.GetTransform().Find("Body/Torso");
        if (!torso)
            torso = animal.GetTransform().Find("Body/Fleece");
        if (!torso)
            torso = animal.GetTransform().Find("Body/Seg2/Scales");
        ASSERT_NE(torso, nullptr);
        const Vector3 body = torso->Position();
        const float size = runner.GetTransform().LocalScale().x;
        LookFrom(body + Vector3(3.2f, 0.6f, 0.2f) * size, body);
        scene.Step();
        Capture("animal-" + name + "-side.png");
        const Rgb side = AtWorld(torso->Position());
        EXPECT_TRUE(look.matches(side)) << "a " << look.hide << " body from the side: " << side;

        LookFrom(body + Vector3(1.2f, 0.7f, 2.8f) * size, body);
        scene.Step();
        Capture("animal-" + name + "-front.png");

        if (look.kind == PowerType::Ram) {
            // Halfway through the somersault the ram is upside down round its own middle, not round its hooves.
            const float before = torso->Position().y;
            runner._Animator()->Play("Flip", 0.5f);
            scene.Step();
            LookFrom(torso->Position() + Vector3(3.2f, 0.6f, 0.2f), torso->Position());
            scene.Step();
            Capture("animal-Ram-flip.png");
            EXPECT_NEAR(torso->Position().y, before, 0.2f);
            EXPECT_LT(torso->Up().y, -0.9f) << "upside down";
        }
    }
    EXPECT_EQ(log.TextOf(Engine::LogLevel::Error), "");
}

TEST_F(AnimalPictureTest, ThePowerPickupsGlowInTheirAnimalsColours)
{
    const Vector3 start = Runner().GetTransform().Position() + Vector3(0.0f, 0.0f, 6.0f);
    const std::vector<std::string> pickups = {"PowerTaurus", "PowerTaurusGold", "PowerRhino", "PowerBear",
                                              "PowerBearGold", "PowerRam", "PowerFake", "PowerLeopard",
                                              "PowerLeopardGold", "PowerKangaroo", "PowerSnake"};
    std::vector<Engine::GameObject*> placed;
    for (size_t i = 0; i < pickups.size(); ++i) {
        std::shared_ptr<Engine::Template> pickup =
            Engine::Resources::Load<Engine::Template>("Prefabs/Pickups/" + pickups[i]);
        ASSERT_NE(pickup, nullptr) << pickups[i];
        // Seven on the track, the rest in a row floating above them.
        const bool above = i >= 7;
        const float x = above ? (static_cast<float>(i - 7) - 1.5f) * 1.15f : (static_cast<float>(i) - 3.0f) * 1.15f;
        placed.push_back(pickup->Instantiate(start + Vector3(x, above ? 1.3f : 0.0f, 0.0f), Engine::Math::Identity(),
                                             &QVBehaviour::GAME->GetTransform()));
    }
    // Half a bob and a fifth of a turn on.
    scene.StepFrames(30);
    LookFrom(start + Vector3(0.0f, 2.0f, 12.5f), start + Vector3(0.0f, 0.8f, 0.0f));
    scene.Step();
    Capture("pickups.png");
    for (size_t i = 0; i < placed.size(); ++i) {
        SCOPED_TRACE(pickups[i]);
        // The rim of the bubble, beside the animal inside: the pickup's own colour over the sky behind.
        const Engine::Transform& bubble = *placed[i]->GetTransform().Children().front();
        const Engine::Color colour = Bonus::ReadColor(*placed[i]);
        const Rgb rim = AtWorld(bubble.Position() + Vector3(0.0f, 0.36f, 0.0f));
        const int strongest = std::max({colour.r, colour.g, colour.b}) == colour.r   ? rim.r
                              : std::max({colour.r, colour.g, colour.b}) == colour.g ? rim.g
                                                                                     : rim.b;
        const int weakest = std::min({colour.r, colour.g, colour.b}) == colour.r   ? rim.r
                            : std::min({colour.r, colour.g, colour.b}) == colour.g ? rim.g
                                                                                   : rim.b;
        EXPECT_GT(strongest, weakest + 25) << "the rim leans to the pickup's colour: " << rim;
    }
}

TEST_F(AnimalPictureTest, APickupBurstsAndTheRunnerTurnsIntoItsAnimal)
{
    QVBehaviour::GAME->SetState(Game::States::Playing);
    scene.StepFrames(2);
    Character& runner = Runner();
    std::shared_ptr<Engine::Template> pickup = Engine::Resources::Load<Engine::Template>("Prefabs/Pickups/PowerTaurus");
    ASSERT_NE(pickup, nullptr);
    const Engine::Ref<Engine::GameObject> placed = pickup->Instantiate(
        runner.GetTransform().Position() + Vector3(0.0f, 0.0f, 3.0f), Engine::Math::Identity(),
        &QVBehaviour::GAME->GetTransform());
    const Engine::Color colour = Bonus::ReadColor(*placed);
    for (int i = 0; i < 120 && placed.IsSet(); ++i)
        scene.Step();
    ASSERT_FALSE(placed.IsSet()) << "taken";
    scene.StepFrames(8);
    Capture("pickup-taken.png");
    EXPECT_EQ(runner.color, colour) << "the runner takes the pickup's colour";
    const Engine::Transform* bull = runner.GetTransform().Find("Powers/Taurus/Bull");
    ASSERT_NE(bull, nullptr);
    EXPECT_TRUE(bull->GetGameObject().ActiveInHierarchy());
    // The burst where the pickup stood and the change around the bull, both sparkling in its red-orange.
    int burning = 0;
    for (Engine::ParticleSystem* system : QVBehaviour::GAME->GetGameObject().GetComponentsInChildren<Engine::ParticleSystem>())
        burning += system->startColor == colour && system->ParticleCount() > 0;
    EXPECT_GE(burning, 1) << "the burst on the map";
    int around = 0;
    for (Engine::ParticleSystem* system : runner.GetGameObject().GetComponentsInChildren<Engine::ParticleSystem>())
        around += system->startColor == colour && system->ParticleCount() > 0;
    EXPECT_GE(around, 1) << "the change on the runner";
    EXPECT_EQ(log.TextOf(Engine::LogLevel::Error), "");
}

TEST_F(AnimalPictureTest, TheSnakeSlithersUnderTheBarsOfItsMap)
{
    // The snake's map in place of the first one, at home before the play.
    Game& game = *QVBehaviour::GAME;
    ASSERT_EQ(game.GetState(), Game::States::Home);
    if (game.map)
        Engine::Object::DestroyImmediate(&game.map->GetGameObject());
    const Engine::TemplateRef map = Engine::TemplateRef::Load("Maps/Map19");
    ASSERT_TRUE(map);
    game.map = map->Instantiate(&game.GetTransform())->GetComponent<Map>();
    game.SetState(Game::States::Playing);
    scene.StepFrames(2);
    Character& runner = Runner();
    // Just before the first row of bars, as the snake.
    runner.GetTransform().SetPosition(Vector3(0.0f, 0.0f, 59.0f));
    runner.SetPower(PowerType::Snake, true);
    while (runner.GetTransform().Position().z < 62.6f && game.GetState() == Game::States::Playing)
        scene.Step();
    Capture("snake-under-bar-game.png");
    while (runner.GetTransform().Position().z < 63.4f && game.GetState() == Game::States::Playing)
        scene.Step();
    LookFrom(runner.GetTransform().Position() + Vector3(3.0f, 1.2f, 0.5f),
             runner.GetTransform().Position() + Vector3(0.0f, 0.6f, 0.0f));
    scene.Step();
    Capture("snake-under-bar-side.png");
    Engine::Time::SetTimeScale(1.0f);
    QVBehaviour::CAM->Constraint().constraintActive = true;
    // On under the rest of the row, then the kid stands up again.
    while (runner.GetTransform().Position().z < 77.0f && game.GetState() == Game::States::Playing)
        scene.Step();
    EXPECT_EQ(game.GetState(), Game::States::Playing) << "the bars let the snake through";
    EXPECT_EQ(log.TextOf(Engine::LogLevel::Error), "");
}
