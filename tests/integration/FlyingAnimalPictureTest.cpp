// The flying animals as a player sees them, drawn on the machine's GL (Mesa's software renderer under Xvfb): the
// first runner in the main scene takes each flyer in turn and is drawn in flight from the game's own camera, then
// close up from the side and the front; the bats' swarm and the dragon's fire are looked for on screen, and the
// flyers' pickups stand in a row. The pictures are kept next to the test program (flyer-<Kind>-game.png, -side.png,
// -front.png and flyer-pickups.png) for a person to look at. Skipped where no GL window opens.
#include "MainScenePictureTest.h"
#include "game/services/FrameworkFixture.h"

#include "game/core/Game.h"
#include "game/pickups/Bonus.h"
#include "game/player/Cam.h"
#include "game/player/Character.h"
#include "game/player/Player.h"
#include "game/powers/BatsPower.h"
#include "game/powers/DragonPower.h"
#include "game/powers/Power.h"

#include "engine/anim/PositionConstraint.h"
#include "engine/assets/Resources.h"
#include "engine/assets/SceneLoader.h"
#include "engine/assets/Template.h"
#include "engine/base/Math.h"
#include "engine/base/Time.h"
#include "engine/scene/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/tween/Tweens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Quorvel;
using Engine::Vector3;

class FlyingAnimalPictureTest : public MainScenePictureTest {
protected:

    /// A fresh level, playing, with the runner turned into `kind`; the power component it uses.
    Power& Take(PowerType kind)
    {
        Engine::Time::SetTimeScale(1.0f);
        QVBehaviour::GAME->SetState(Game::States::Home);
        scene.StepFrames(2);
        QVBehaviour::CAM->Constraint().constraintActive = true;
        QVBehaviour::GAME->SetState(Game::States::Playing);
        scene.StepFrames(2);
        Runner().SetPower(kind, true);
        for (const Engine::Ref<Power>& p : Runner().powers)
            if (p && p->_PowerType() == kind)
                return *p;
        ADD_FAILURE() << "no power " << PowerTypeName(kind);
        return *Runner().powers.front();
    }

    /// Stops the world and puts the camera at `eye`, looking at `target`.
    void LookFrom(const Vector3& eye, const Vector3& target)
    {
        Engine::Time::SetTimeScale(0.0f);
        QVBehaviour::CAM->Constraint().constraintActive = false;
        Camera().fieldOfView = 60.0f;
        Engine::Transform& camera = Camera().GetTransform();
        Engine::Tweens::Kill(&camera);
        camera.SetPosition(eye);
        camera.SetRotation(Engine::Math::LookRotation(target - eye));
    }

    Rgb AtWorld(const Vector3& world) { return picture.At(Camera().WorldToScreenPoint(world)); }
};

struct FlyerLook {
    PowerType kind;
    const char* part; // below the animal
    const char* hide;
    std::function<bool(Rgb)> matches;
};

bool Brownish(Rgb c) { return c.r > c.b + 15 && c.r >= c.g && c.Luma() < 170; }
bool Goldish(Rgb c) { return c.r > 170 && c.g > 110 && c.b + 60 < c.g; }
bool Greenish(Rgb c) { return c.g > c.r + 30 && c.g > c.b + 10; }
bool Reddish(Rgb c) { return c.r > c.g + 60 && c.r > c.b + 60; }
bool Fiery(Rgb c) { return c.r > 200 && c.g > 80 && c.b + 40 < c.r; }

} // namespace

TEST_F(FlyingAnimalPictureTest, EachFlyerReplacesTheRunnerInTheAir)
{
    const std::vector<FlyerLook> looks = {
        {PowerType::Eagle, "Body/Torso", "brown", Brownish},
        {PowerType::EagleGold, "Body/Torso", "gold", Goldish},
        {PowerType::Beetle, "ShellL/Plate", "green", Greenish},
        {PowerType::BeetleGold, "ShellL/Plate", "gold", Goldish},
        {PowerType::Dragon, "Body/Torso", "red", Reddish},
    };
    for (const FlyerLook& look : looks) {
        const std::string name = PowerTypeName(look.kind);
        SCOPED_TRACE(name);
        Power& power = Take(look.kind);
        ASSERT_EQ(power.PowerObjects().size(), 1u);
        Engine::GameObject& animal = *power.PowerObjects().front();
        // Well into the flight: the leap is over, the wings are beating, the camera has moved back.
        scene.StepFrames(80);
        ASSERT_EQ(QVBehaviour::GAME->GetState(), Game::States::Playing);
        EXPECT_TRUE(animal.ActiveInHierarchy());
        EXPECT_GT(Runner().GetTransform().Position().y, 1.5f) << "in the air";
        EXPECT_FALSE(Runner().GetTransform().Find("Model")->GetGameObject().ActiveInHierarchy());
        Capture("flyer-" + name + "-game.png");

        Engine::Transform* part = animal.GetTransform().Find(look.part);
        ASSERT_NE(part, nullptr);
        const Vector3 body = part->Position();
        LookFrom(body + Vector3(3.6f, 0.8f, 0.4f), body);
        scene.Step();
        Capture("flyer-" + name + "-side.png");
        const Rgb side = AtWorld(part->Position());
        EXPECT_TRUE(look.matches(side)) << "a " << look.hide << " body from the side: " << side;
        LookFrom(body + Vector3(1.6f, 1.2f, 3.6f), body);
        scene.Step();
        Capture("flyer-" + name + "-front.png");

        if (look.kind == PowerType::Dragon) {
            // From behind and above, the flame streams ahead and down from the mouth.
            auto& dragon = static_cast<DragonPower&>(power);
            ASSERT_TRUE(dragon.fxFire && dragon.fireHit);
            EXPECT_TRUE(dragon.fxFire->ActiveInHierarchy());
            const Vector3 mouth = dragon.fireStart->Position();
            const Vector3 mid = (mouth + dragon.fireHit->Position()) * 0.5f;
            LookFrom(mouth + Vector3(4.0f, 1.5f, -1.0f), mid);
            scene.Step();
            Capture("flyer-Dragon-fire.png");
            const Rgb fire = AtWorld(mid);
            EXPECT_TRUE(Fiery(fire)) << "the flame half way along: " << fire;
        }
    }
    EXPECT_EQ(log.TextOf(Engine::LogLevel::Error), "");
}

TEST_F(FlyingAnimalPictureTest, TheBatsAreASwarmWhereTheRunnerWas)
{
    for (PowerType kind : {PowerType::Bats, PowerType::BatsGold}) {
        const std::string name = PowerTypeName(kind);
        SCOPED_TRACE(name);
        auto& bats = static_cast<BatsPower&>(Take(kind));
        scene.StepFrames(30);
        ASSERT_TRUE(bats.bats);
        Capture("flyer-" + name + "-game.png");
        // Every bat of the swarm is drawn; nothing of the runner is.
        int shown = 0, flying = 0;
        for (Engine::Transform* bat : bats.bats->GetTransform().Children()) {
            ++flying;
            const Vector3 at = bat->Find("Body")->Position();
            shown += Camera().WorldToScreenPoint(at).z > 0.0f;
        }
        EXPECT_EQ(shown, flying);
        const Vector3 runner = Runner().GetTransform().Position();
        EXPECT_LT(std::fabs(bats.bats->GetTransform().Children().front()->Position().z - runner.z), 2.0f)
            << "the swarm is about where the runner is";
        const Vector3 middle = bats.bats->GetTransform().Position() + Vector3(0.0f, -0.3f, -4.8f);
        LookFrom(middle + Vector3(3.0f, 0.8f, 1.0f), middle);
        scene.Step();
        Capture("flyer-" + name + "-side.png");
        const Rgb bat = AtWorld(bats.bats->GetTransform().Children().front()->Find("Body")->Position());
        EXPECT_TRUE(kind == PowerType::BatsGold ? Goldish(bat) : bat.Luma() < 110) << bat;
    }
    EXPECT_EQ(log.TextOf(Engine::LogLevel::Error), "");
}

TEST_F(FlyingAnimalPictureTest, TheFlyersPickupsGlowInTheirColours)
{
    const Vector3 start = Runner().GetTransform().Position() + Vector3(0.0f, 0.0f, 6.0f);
    const std::vector<std::string> pickups = {"PowerEagle",  "PowerEagleGold", "PowerBeetle", "PowerBeetleGold",
                                              "PowerDragon", "PowerBats",      "PowerBatsGold"};
    std::vector<Engine::GameObject*> placed;
    for (size_t i = 0; i < pickups.size(); ++i) {
        std::shared_ptr<Engine::Template> pickup =
            Engine::Resources::Load<Engine::Template>("Prefabs/Pickups/" + pickups[i]);
        ASSERT_NE(pickup, nullptr) << pickups[i];
        const float x = (static_cast<float>(i) - 3.0f) * 1.15f;
        placed.push_back(pickup->Instantiate(start + Vector3(x, 0.0f, 0.0f), Engine::Math::Identity(),
                                             &QVBehaviour::GAME->GetTransform()));
    }
    scene.StepFrames(30);
    LookFrom(start + Vector3(0.0f, 2.0f, 12.5f), start + Vector3(0.0f, 0.8f, 0.0f));
    scene.Step();
    Capture("flyer-pickups.png");
    for (size_t i = 0; i < placed.size(); ++i) {
        SCOPED_TRACE(pickups[i]);
        // The bubble's rim leans to the pickup's colour: its strongest channel stands out over its weakest.
        const Engine::Color colour = Bonus::ReadColor(*placed[i]);
        const Engine::Transform& bubble = *placed[i]->GetTransform().Children().front();
        const Rgb rim = AtWorld(bubble.Position() + Vector3(0.0f, 0.36f, 0.0f));
        const float channels[] = {colour.r, colour.g, colour.b};
        const int values[] = {rim.r, rim.g, rim.b};
        const size_t strongest = static_cast<size_t>(std::max_element(channels, channels + 3) - channels);
        const size_t weakest = static_cast<size_t>(std::min_element(channels, channels + 3) - channels);
        EXPECT_GT(values[strongest], values[weakest] + 25) << rim;
    }
    EXPECT_EQ(log.TextOf(Engine::LogLevel::Error), "");
}
