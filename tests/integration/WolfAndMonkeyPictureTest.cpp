// The wolf, the gold wolf with its sheep and the monkey with its ropes as a player sees them, in the main scene on
// the machine's GL (Mesa's software renderer under Xvfb), each playing out on the first map: the wolf leaps a wall
// placed in its way, the gold wolf runs down a flock, the monkey swings along a row of ropes. Each animal is also
// drawn close up from the side. The pictures are kept next to the test program (wolf-*.png, sheep-*.png,
// monkey-*.png) for a person to look at. Skipped where no GL window opens.
#include "MainScenePictureTest.h"
#include "game/services/FrameworkFixture.h"

#include "game/core/Game.h"
#include "game/core/Map.h"
#include "game/core/Score.h"
#include "game/pickups/Diamond.h"
#include "game/player/Cam.h"
#include "game/player/Character.h"
#include "game/player/Player.h"
#include "game/powers/MonkeyPower.h"
#include "game/powers/Power.h"
#include "game/powers/Rope.h"
#include "game/powers/Sheep.h"
#include "game/powers/WolfPower.h"

#include "engine/anim/Animator.h"
#include "engine/anim/PositionConstraint.h"
#include "engine/assets/Resources.h"
#include "engine/assets/SceneLoader.h"
#include "engine/assets/Template.h"
#include "engine/base/Math.h"
#include "engine/base/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Transform.h"
#include "engine/tween/Tweens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace Quorvel;
using Engine::Vector3;

class WolfAndMonkeyPictureTest : public MainScenePictureTest {
protected:
    void SetUp() override
    {
        MainScenePictureTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QVBehaviour::GAME->SetState(Game::States::Playing);
        scene.StepFrames(2);
    }
    float Z() { return Runner().GetTransform().Position().z; }
    float Height() { return Runner().GetTransform().Position().y; }

    /// A shipped template on the placed map at (x, 0, z).
    Engine::GameObject& Place(const std::string& path, float x, float z)
    {
        std::shared_ptr<Engine::Template> source = Engine::Resources::Load<Engine::Template>(path);
        EXPECT_NE(source, nullptr) << path;
        Engine::GameObject* placed = source->Instantiate(Vector3(x, 0.0f, z), source->LocalRotation(),
                                                         &QVBehaviour::GAME->map->GetTransform());
        EXPECT_NE(placed, nullptr);
        return *placed;
    }

    /// The map's own obstacles and diamonds out of the way, so that what a test places is all the runner meets
    /// and the score counts only the sheep.
    void ClearObstacles()
    {
        if (Engine::GameObject* obstacles = QVBehaviour::GAME->map->Obstacles.Get())
            for (Engine::Transform* child : obstacles->GetTransform().Children())
                child->GetGameObject().SetActive(false);
        for (Diamond* diamond : QVBehaviour::GAME->map->GetGameObject().GetComponentsInChildren<Diamond>())
            diamond->GetGameObject().SetActive(false);
    }

    template <class T>
    T& Animal(PowerType kind)
    {
        for (const Engine::Ref<Power>& power : Runner().powers)
            if (power && power->_PowerType() == kind)
                if (T* typed = dynamic_cast<T*>(power.Get()))
                    return *typed;
        ADD_FAILURE() << PowerTypeName(kind);
        return *dynamic_cast<T*>(Runner().powers.front().Get());
    }

    /// A still from beside the track, looking at `target` from `offset` away.
    void LookFrom(const Vector3& offset, const Vector3& target)
    {
        Engine::Time::SetTimeScale(0.0f);
        QVBehaviour::CAM->Constraint().constraintActive = false;
        Camera().fieldOfView = 60.0f;
        Engine::Transform& camera = Camera().GetTransform();
        Engine::Tweens::Kill(&camera);
        camera.SetPosition(target + offset);
        camera.SetRotation(Engine::Math::LookRotation(-offset));
    }
    void Resume()
    {
        Engine::Time::SetTimeScale(1.0f);
        QVBehaviour::CAM->Constraint().constraintActive = true;
    }

    Rgb AtWorld(const Vector3& world) { return picture.At(Camera().WorldToScreenPoint(world)); }
};

bool Greyish(Rgb c) { return std::abs(c.r - c.g) < 30 && c.b >= c.r - 10 && c.Luma() > 50 && c.Luma() < 230; }
bool Goldish(Rgb c) { return c.r > 170 && c.g > 110 && c.b + 60 < c.g; }
bool Brownish(Rgb c) { return c.r > c.b + 15 && c.r >= c.g && c.Luma() < 170; }

} // namespace

TEST_F(WolfAndMonkeyPictureTest, TheWolfLeapsAWallInItsWayAndLandsRunning)
{
    ClearObstacles();
    const float wallZ = Z() + 14.0f;
    Place("Prefabs/Obstacles/Wall", 0.0f, wallZ);
    Runner().SetPower(PowerType::Wolf, true);
    scene.StepFrames(20);
    Capture("wolf-run.png");
    const Engine::Transform* torso = Runner().GetTransform().Find("Powers/Wolf/Wolf/Body/Torso");
    ASSERT_NE(torso, nullptr);
    LookFrom(Vector3(3.2f, 0.6f, 0.2f), torso->Position());
    scene.Step();
    Capture("wolf-side.png");
    EXPECT_TRUE(Greyish(AtWorld(torso->Position()))) << "grey fur: " << AtWorld(torso->Position());
    Resume();

    // Over the wall: high while its body passes the wall's, then down on the track again, still running.
    float lowestOver = 10.0f;
    bool pictured = false;
    while (Z() < wallZ + 4.0f && QVBehaviour::GAME->GetState() == Game::States::Playing) {
        scene.Step();
        if (std::fabs(Z() - wallZ) < 0.55f)
            lowestOver = std::min(lowestOver, Height());
        if (!pictured && Z() > wallZ - 1.0f) {
            Capture("wolf-leap.png");
            pictured = true;
        }
    }
    EXPECT_EQ(QVBehaviour::GAME->GetState(), Game::States::Playing) << "the leap carried it over";
    EXPECT_GT(lowestOver, 1.2f) << "above the wall's top all the way across";
    scene.StepFrames(30);
    EXPECT_NEAR(Height(), 0.0f, 0.02f) << "back on the track";
    EXPECT_EQ(log.TextOf(Engine::LogLevel::Error), "");
}

TEST_F(WolfAndMonkeyPictureTest, AWolfEndedMidLeapComesBackDownToTheTrack)
{
    ClearObstacles();
    Place("Prefabs/Obstacles/Wall", 0.0f, Z() + 14.0f);
    Runner().SetPower(PowerType::Wolf, true);
    WolfPower& wolf = Animal<WolfPower>(PowerType::Wolf);
    for (int i = 0; i < 120 && !(wolf.IsJumping() && Height() > 1.0f); ++i)
        scene.Step();
    ASSERT_GT(Height(), 1.0f) << "mid-leap";
    wolf.Clear();
    scene.StepFrames(20);
    EXPECT_NEAR(Height(), 0.0f, 0.02f) << "no runner left hanging in the air";
}

TEST_F(WolfAndMonkeyPictureTest, TheGoldWolfRunsDownAFleeingFlock)
{
    ClearObstacles();
    const float start = Z();
    std::vector<Engine::Ref<Sheep>> flock;
    const float spots[][2] = {{-0.8f, 16.0f}, {0.4f, 18.0f}, {0.0f, 21.0f}, {-0.3f, 24.0f}, {0.9f, 26.0f}};
    for (const auto& spot : spots)
        flock.emplace_back(Place("Prefabs/Level/Sheep", spot[0], start + spot[1]).GetComponent<Sheep>());
    const int score = Score::Instance()->GetScore();
    Runner().SetPower(PowerType::WolfGold, true);
    bool pictured = false;
    float widest = 0.0f;
    for (int i = 0; i < 8 * 60 && QVBehaviour::GAME->GetState() == Game::States::Playing; ++i) {
        scene.Step();
        int fleeing = 0;
        for (const Engine::Ref<Sheep>& sheep : flock)
            if (sheep && !sheep->IsKilled()) {
                fleeing += sheep->IsFleeing();
                widest = std::max(widest, std::fabs(sheep->GetTransform().Position().x));
            }
        if (!pictured && fleeing >= 3) {
            Capture("sheep-flee.png");
            pictured = true;
        }
    }
    int caught = 0;
    for (const Engine::Ref<Sheep>& sheep : flock)
        caught += !sheep.IsSet() || sheep->IsKilled();
    EXPECT_TRUE(pictured) << "the flock bolted";
    EXPECT_GE(caught, 2) << "the gold wolf, faster than the sheep, runs some of them down";
    EXPECT_EQ(Score::Instance()->GetScore(), score + 10 * caught);
    EXPECT_LE(widest, Player::MAX_X + 1e-4f) << "the sheep keep to the track";
    // One of the flock close up.
    Sheep& one = *Place("Prefabs/Level/Sheep", 0.0f, Z() + 30.0f).GetComponent<Sheep>();
    scene.Step();
    const Engine::Transform* fleece = one.GetTransform().Find("Model/Body/Fleece");
    ASSERT_NE(fleece, nullptr);
    LookFrom(Vector3(2.6f, 0.8f, 1.2f), fleece->Position());
    scene.Step();
    Capture("sheep-close.png");
    EXPECT_GT(AtWorld(fleece->Position()).Luma(), 170) << "white wool";
    EXPECT_EQ(log.TextOf(Engine::LogLevel::Error), "");
}

TEST_F(WolfAndMonkeyPictureTest, TheMonkeySwingsAlongARowOfRopes)
{
    ClearObstacles();
    const float start = Z();
    // Off the middle, where the camera passes: the runner steered over to their side first.
    Engine::Transform& pivot = *QVBehaviour::PLAYER->SidePivot();
    pivot.SetLocalPosition(Vector3(0.7f, 0.0f, 0.0f));
    std::vector<Rope*> ropes;
    for (float at : {13.0f, 21.0f, 29.0f})
        ropes.push_back(Place("Prefabs/Level/Rope", 0.7f, start + at).GetComponent<Rope>());
    Runner().SetPower(PowerType::Monkey, true);
    MonkeyPower& monkey = Animal<MonkeyPower>(PowerType::Monkey);
    int grabs = 0;
    bool wasOnRope = false;
    bool pictured = false;
    for (int i = 0; i < 6 * 60 && monkey.InUse(); ++i) {
        scene.Step();
        grabs += monkey.OnRope() && !wasOnRope;
        wasOnRope = monkey.OnRope();
        if (!pictured && grabs == 2 && monkey.OnRope()) {
            scene.StepFrames(20); // the pull, into the swing
            Capture("monkey-swing.png");
            const Engine::Transform* torso = Runner().GetTransform().Find("Powers/Monkey/Monkey/Body/Torso");
            ASSERT_NE(torso, nullptr);
            LookFrom(Vector3(3.5f, 0.3f, 0.0f), torso->Position() + Vector3(0.0f, 0.6f, 0.0f));
            scene.Step();
            Capture("monkey-side.png");
            EXPECT_TRUE(Brownish(AtWorld(torso->Position()))) << "brown fur: " << AtWorld(torso->Position());
            Resume();
            pictured = true;
        }
    }
    EXPECT_EQ(grabs, 3) << "one swing on each rope";
    EXPECT_FALSE(monkey.InUse()) << "landed beyond the last";
    EXPECT_EQ(QVBehaviour::GAME->GetState(), Game::States::Playing);
    for (Rope* rope : ropes)
        EXPECT_TRUE(rope->IsUsed());
    EXPECT_EQ(log.TextOf(Engine::LogLevel::Error), "");
}

TEST_F(WolfAndMonkeyPictureTest, TheGoldWolfGleams)
{
    Runner().SetPower(PowerType::WolfGold, true);
    scene.StepFrames(20);
    const Engine::Transform* torso = Runner().GetTransform().Find("Powers/WolfGold/WolfGold/Body/Torso");
    ASSERT_NE(torso, nullptr);
    LookFrom(Vector3(3.2f, 0.6f, 0.2f), torso->Position());
    scene.Step();
    Capture("wolf-gold-side.png");
    EXPECT_TRUE(Goldish(AtWorld(torso->Position()))) << "gold: " << AtWorld(torso->Position());
}
