// The game as a player sees it, drawn on the machine's GL (Mesa's software renderer under Xvfb): the home screen
// of the main scene, then a frame of the run after the play button was pressed through the input path, and the
// skin shop opened from the home screen, a breaker smashing a diamond wall, and the pause, lose and win screens.
// The pictures are kept next to the test program (game-home.png, game-running.png, game-shop.png, game-wall.png,
// game-pause.png, game-lose.png, game-fall.png, game-win.png). Skipped where no GL window opens.
#include "support/PictureTest.h"
#include "game/services/FrameworkFixture.h"

#include "game/core/Game.h"
#include "game/core/Score.h"
#include "game/obstacles/BreakableObject.h"
#include "game/player/Character.h"
#include "game/player/Player.h"
#include "game/progression/MenuSkins.h"
#include "game/progression/MenuSkinsButton.h"
#include "game/core/LevelProgress.h"
#include "game/core/Map.h"
#include "game/pickups/Diamond.h"
#include "game/ui/MenuGame.h"
#include "game/ui/MenuHome.h"
#include "game/ui/MenuLose.h"
#include "game/ui/MenuPause.h"
#include "game/ui/MenuWin.h"

#include "engine/assets/Resources.h"
#include "engine/assets/SceneLoader.h"
#include "engine/assets/Template.h"
#include "engine/base/Math.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Quorvel;

constexpr int WIDTH = 540;
constexpr int HEIGHT = 1170;

class GamePictureTest : public PictureTest<WIDTH, HEIGHT, ServicesTesting::ServicesTest> {
protected:
    Engine::Vector2 CentreOf(const Engine::Component& control) const
    {
        return control.GetComponent<Engine::RectTransform>()->ScreenRect(Engine::Vector2(WIDTH, HEIGHT)).Center();
    }
    /// A finger's tap, delivered by the frames that follow.
    void Tap(const Engine::Component& control)
    {
        const Engine::Vector2 at = CentreOf(control);
        Engine::Input::Instance().PushPointer({0, Engine::PointerPhase::Down, at});
        scene.Step();
        Engine::Input::Instance().PushPointer({0, Engine::PointerPhase::Up, at});
        scene.Step();
    }
};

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

TEST_F(GamePictureTest, ThePauseTheLoseAndTheWinScreensReadOverTheScene)
{
    std::string error;
    ASSERT_TRUE(Engine::SceneLoader::LoadSceneChecked("Scenes/Main", error)) << error;
    scene.StepFrames(3);
    Game& game = *QVBehaviour::GAME;
    auto& home = *dynamic_cast<MenuHome*>(game.menuHome.Get());
    auto& inGame = *dynamic_cast<MenuGame*>(game.menuGame.Get());
    auto& lose = *dynamic_cast<MenuLose*>(game.menuLose.Get());
    auto& win = *dynamic_cast<MenuWin*>(game.menuWin.Get());
    Tap(*home.bPlay);
    scene.StepFrames(60);
    ASSERT_EQ(game.GetState(), Game::States::Playing);

    // The pause: the blue window over the dimmed, stopped level.
    Tap(*inGame.bBack);
    scene.StepFrames(20);
    Capture("game-pause.png");
    const Rgb panel = At(Engine::Vector2(WIDTH * 0.5f, HEIGHT * 0.5f - 180.0f));
    EXPECT_TRUE(panel.b > 200 && panel.r < 120) << "the pause window: " << panel.r << "," << panel.g << "," << panel.b;
    MenuPause& pause = *inGame.pause;
    Tap(*pause.bResume);
    scene.StepFrames(150);
    ASSERT_FALSE(pause.IsHolding());

    // The lose screen: the fallen runner shows, not hidden under the retry button; the way done is a gold bar.
    Character& runner = *QVBehaviour::PLAYER->GetCurrentCharacter();
    runner.SetLose();
    scene.StepFrames(40);
    Capture("game-lose.png");
    const Engine::Vector3 body = runner.GetTransform().Position() + Engine::Vector3(0.0f, 0.4f, 0.0f);
    const Rgb atRunner = At(Engine::Camera::Main()->WorldToScreenPoint(body));
    EXPECT_FALSE(atRunner.r > 220 && atRunner.g > 110 && atRunner.g < 160 && atRunner.b < 90)
        << "the retry button's orange over the runner: " << atRunner.r << "," << atRunner.g << "," << atRunner.b;
    const float progress = LevelProgress::Instance()->GetProgress();
    ASSERT_GT(progress, 0.0f);
    EXPECT_EQ(lose.tProgress->GetText(), LevelProgress::PercentLabel(progress));
    const Engine::UIRect bar = lose.iProgress->GetComponent<Engine::RectTransform>()->ScreenRect(Engine::Vector2(WIDTH, HEIGHT));
    const Rgb ahead = At(Engine::Vector2(bar.max.x - 12.0f, bar.Center().y));
    EXPECT_LT(ahead.Luma(), 120) << "the rest of the way is dark";

    // The win screen after its tally: the card, and as many gold stars as the share of diamonds earned.
    Tap(*lose.bRetry);
    scene.StepFrames(5);
    Tap(*home.bPlay);
    scene.StepFrames(5);
    std::vector<Diamond*> diamonds = game.map->GetGameObject().GetComponentsInChildren<Diamond>();
    for (size_t i = 0; i < diamonds.size() * 6 / 10; ++i)
        diamonds[i]->Consume();
    scene.Step();
    QVBehaviour::PLAYER->GetCurrentCharacter()->SetWin();
    scene.StepFrames(200);
    Capture("game-win.png");
    ASSERT_EQ(win.EarnedStars(), 2);
    ASSERT_EQ(win.LitStars(), 2);
    auto starCentre = [&](size_t i) {
        const Engine::UIRect r = win.stars[i]->GetComponent<Engine::RectTransform>()->ScreenRect(Engine::Vector2(WIDTH, HEIGHT));
        return At(Engine::Vector2(r.Center().x, r.Center().y + 4.0f));
    };
    const Rgb lit = starCentre(1);
    const Rgb dark = starCentre(2);
    EXPECT_TRUE(lit.r > 200 && lit.g > 150 && lit.b < 110) << "a lit star: " << lit.r << "," << lit.g << "," << lit.b;
    EXPECT_FALSE(dark.r > 200 && dark.g > 150 && dark.b < 110) << "an unearned star is not gold";
}

TEST_F(GamePictureTest, AFallThroughTheTrackIsWatchedDownToTheLoseScreen)
{
    std::string error;
    ASSERT_TRUE(Engine::SceneLoader::LoadSceneChecked("Scenes/Main", error)) << error;
    scene.StepFrames(3);
    Game& game = *QVBehaviour::GAME;
    auto& home = *dynamic_cast<MenuHome*>(game.menuHome.Get());
    auto& lose = *dynamic_cast<MenuLose*>(game.menuLose.Get());
    Tap(*home.bPlay);
    scene.StepFrames(60);
    ASSERT_EQ(game.GetState(), Game::States::Playing);
    // The track giving way under the runner, as ice does: it drops three units and the camera looks after it.
    Character& runner = *QVBehaviour::PLAYER->GetCurrentCharacter();
    const Engine::Vector3 at = runner.GetTransform().Position();
    for (Engine::MeshRenderer* piece : game.map->GetGameObject().GetComponentsInChildren<Engine::MeshRenderer>()) {
        const Engine::Bounds b = piece->WorldBounds();
        for (float dz = -1.0f; dz <= 4.0f; dz += 0.5f)
            if (b.Contains(Engine::Vector3(at.x, -0.05f, at.z + dz))) {
                piece->GetGameObject().SetActive(false);
                break;
            }
    }
    scene.StepFrames(150);
    Capture("game-fall.png");
    ASSERT_EQ(game.GetState(), Game::States::Lose);
    const Engine::Vector3 body = runner.GetTransform().Position() + Engine::Vector3(0.0f, 0.4f, 0.0f);
    const Engine::Vector3 seen = Engine::Camera::Main()->WorldToScreenPoint(body);
    EXPECT_GT(seen.z, 0.0f);
    EXPECT_TRUE(seen.x > 0.0f && seen.x < WIDTH && seen.y > 0.0f && seen.y < HEIGHT) << seen.x << ", " << seen.y;
    const Engine::UIRect retry = lose.bRetry->GetComponent<Engine::RectTransform>()->ScreenRect(Engine::Vector2(WIDTH, HEIGHT));
    EXPECT_FALSE(retry.Contains(Engine::Vector2(seen))) << "not under the retry button";
}
