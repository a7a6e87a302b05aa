// The game as a player sees it, drawn on the machine's GL (Mesa's software renderer under Xvfb): the home screen
// of the main scene, then a frame of the run after the play button was pressed through the input path, and the
// skin shop opened from the home screen, and a breaker smashing a diamond wall. The pictures are kept next to the
// test program (game-home.png, game-running.png, game-shop.png, game-wall.png). Skipped where no GL window opens.
#include "support/PictureTest.h"
#include "game/services/FrameworkFixture.h"

#include "game/core/Game.h"
#include "game/core/Score.h"
#include "game/obstacles/BreakableObject.h"
#include "game/player/Character.h"
#include "game/player/Player.h"
#include "game/progression/MenuSkins.h"
#include "game/progression/MenuSkinsButton.h"
#include "game/ui/MenuHome.h"

#include "engine/assets/Resources.h"
#include "engine/assets/SceneLoader.h"
#include "engine/assets/Template.h"
#include "engine/base/Math.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Quorvel;

constexpr int WIDTH = 540;
constexpr int HEIGHT = 1170;

class GamePictureTest : public PictureTest<WIDTH, HEIGHT, ServicesTesting::ServicesTest> {};

} // namespace

TEST_F(GamePictureTest, TheHomeScreenThenARunningFrame)
{
    std::string error;
    ASSERT_TRUE(Engine::SceneLoader::LoadSceneChecked("Scenes/Main", error)) << error;
    scene.StepFrames(3);
    ASSERT_TRUE(QVBehaviour::GAME);
    auto* home = dynamic_cast<MenuHome*>(QVBehaviour::GAME->menuHome.Get());
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(home->bPlay);
    const Engine::Vector2 screen(WIDTH, HEIGHT);
    const Engine::Vector2 play = home->bPlay->GetComponent<Engine::RectTransform>()->ScreenRect(screen).Center();

    scene.Step();
    Capture("game-home.png");
    const Rgb button = At(play);
    EXPECT_TRUE(button.g > 150 && button.g > button.r + 40 && button.g > button.b + 40)
        << "the play button is green: " << button.r << "," << button.g << "," << button.b;
    const Rgb sky = At({WIDTH * 0.5f, 150.0f});
    EXPECT_TRUE(sky.b > 180 && sky.b > sky.r) << "a sky above: " << sky.r << "," << sky.g << "," << sky.b;

    // A finger taps play; the run starts and the home screen goes away.
    Engine::Input::Instance().PushPointer({0, Engine::PointerPhase::Down, play});
    scene.Step();
    Engine::Input::Instance().PushPointer({0, Engine::PointerPhase::Up, play});
    scene.StepFrames(90);
    ASSERT_EQ(QVBehaviour::GAME->GetState(), Game::States::Playing);
    const float z = QVBehaviour::PLAYER->GetCurrentCharacter()->GetTransform().Position().z;
    EXPECT_GT(z, 1.0f) << "the runner runs forward";
    Capture("game-running.png");
    const Rgb where = At(play);
    EXPECT_FALSE(where.g > 150 && where.g > where.r + 40 && where.g > where.b + 40) << "no play button any more";
    const Rgb track = At({WIDTH * 0.5f, HEIGHT * 0.92f});
    EXPECT_TRUE(track.r > 180 && track.r > track.b + 30) << "the warm track under the runner: " << track.r << ","
                                                           << track.g << "," << track.b;
}

TEST_F(GamePictureTest, TheShopShowsACardPerCharacterWithItsPortrait)
{
    std::string error;
    ASSERT_TRUE(Engine::SceneLoader::LoadSceneChecked("Scenes/Main", error)) << error;
    scene.StepFrames(3);
    auto* home = dynamic_cast<MenuHome*>(QVBehaviour::GAME->menuHome.Get());
    ASSERT_NE(home, nullptr);
    const Engine::Vector2 screen(WIDTH, HEIGHT);
    const Engine::Vector2 shopButton = home->bSkins->GetComponent<Engine::RectTransform>()->ScreenRect(screen).Center();
    Engine::Input::Instance().PushPointer({0, Engine::PointerPhase::Down, shopButton});
    scene.Step();
    Engine::Input::Instance().PushPointer({0, Engine::PointerPhase::Up, shopButton});
    // Past the shop's entrance.
    scene.StepFrames(30);
    auto* shop = dynamic_cast<MenuSkins*>(QVBehaviour::GAME->menuSkins.Get());
    ASSERT_NE(shop, nullptr);
    ASSERT_TRUE(shop->GetGameObject().ActiveInHierarchy());
    Capture("game-shop.png");

    const std::vector<MenuSkinsButton*> buttons = shop->GetMenuSkinsButtons();
    ASSERT_FALSE(buttons.empty());
    // The picked character's card is gold around its portrait; a locked one is greyed.
    auto cardCorner = [&](MenuSkinsButton* button) {
        const Engine::UIRect card = button->iButton->GetComponent<Engine::RectTransform>()->ScreenRect(screen);
        return At({card.min.x + 30.0f, card.Center().y});
    };
    const Rgb picked = cardCorner(buttons.front());
    EXPECT_TRUE(picked.r > 200 && picked.g > 170 && picked.b < 140) << "gold: " << picked.r << "," << picked.g << ","
                                                                   << picked.b;
    const Rgb locked = cardCorner(buttons.back());
    // Greyed over the card's dark blue edge: a muted slate, neither the gold of the picked nor the bright white
    // a card would show before its state is applied.
    EXPECT_TRUE(locked.r > 90 && locked.r < 150 && locked.b > 150 && locked.b < 200) << "grey: " << locked.r << ","
                                                                              << locked.g << "," << locked.b;
    // Each portrait covers the middle of its card with something other than the card and its halo.
    for (MenuSkinsButton* button : buttons) {
        const Engine::UIRect icon = button->iIcon->GetComponent<Engine::RectTransform>()->ScreenRect(screen);
        int differing = 0;
        for (int i = 0; i < 9; ++i) {
            const Rgb c = At({icon.min.x + icon.Width() * (0.3f + 0.05f * i), icon.Center().y});
            differing += (c.r + c.g + c.b) < 600;
        }
        EXPECT_GE(differing, 3) << "a portrait on the card of " << button->GetGameObject().Name();
    }
}

TEST_F(GamePictureTest, ABreakerSmashesADiamondWallIntoFlyingPieces)
{
    std::string error;
    ASSERT_TRUE(Engine::SceneLoader::LoadSceneChecked("Scenes/Main", error)) << error;
    scene.StepFrames(3);
    QVBehaviour::GAME->SetState(Game::States::Playing);
    Character& runner = *QVBehaviour::PLAYER->GetCurrentCharacter();
    runner.breaker = true;
    // A wall in the runner's lane a little ahead, on the map so it goes with the level.
    std::shared_ptr<Engine::Template> wall = Engine::Resources::Load<Engine::Template>("Prefabs/Breakables/DiamondWall");
    ASSERT_NE(wall, nullptr);
    const Engine::Vector3 at = runner.GetTransform().Position() + Engine::Vector3(0.0f, 0.0f, 9.0f);
    Engine::GameObject* placed = wall->Instantiate(at, Engine::Math::Identity(),
                                                   &QVBehaviour::GAME->GetTransform());
    auto* breakable = placed->GetComponent<BreakableObject>();
    ASSERT_NE(breakable, nullptr);
    const int diamonds = Score::Instance()->GetScore();

    // Half a second after the smash: the pieces are in the air.
    for (int i = 0; i < 240 && !breakable->IsActivated(); ++i)
        scene.Step();
    ASSERT_TRUE(breakable->IsActivated());
    scene.StepFrames(20);
    Capture("game-wall.png");
    EXPECT_EQ(QVBehaviour::GAME->GetState(), Game::States::Playing) << "the breaker runs on";
    EXPECT_EQ(Score::Instance()->GetScore(), diamonds + 5) << "the wall paid its diamonds";
    EXPECT_FALSE(breakable->fractureMesh->ActiveSelf()) << "the whole wall is gone";
}
