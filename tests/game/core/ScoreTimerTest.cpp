/*
 * Checks the score counter and the countdown timer on the game's own prefabs, stepping a test
 * scene by hand and reading label, tween and image back. The score test walks one counter through
 * a chain of changes, so each expected value depends on the calls before it. The timer tests
 * compare the live clock with the colours that the ClockColor test checks in isolation. They must
 * call SetUpTimer first, as the fixture's pointers are null until then.
 */
#include "GameCoreFixture.h"

#include "game/core/Timer.h"

#include "engine/tween/TweenAnimation.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <string>

using namespace Quorvel;
using namespace GameCoreTesting;

namespace {

using ScoreTimerTest = GameCoreTest;

// Compares channel by channel within 0.001, since blended colours need not match bit for bit; the
// text in what tells which case or moment failed.
void ExpectColor(const Engine::Color& actual, const Engine::Color& expected, const std::string& what)
{
    EXPECT_NEAR(actual.r, expected.r, 1e-3f) << what;
    EXPECT_NEAR(actual.g, expected.g, 1e-3f) << what;
    EXPECT_NEAR(actual.b, expected.b, 1e-3f) << what;
    EXPECT_NEAR(actual.a, expected.a, 1e-3f) << what;
}

TEST_F(ScoreTimerTest, TheCounterShowsPlainNumbersAndPopsWhenItGrows)
{
    Engine::GameObject* object = Engine::Template::Load("Prefabs/ScoreLabel")->Instantiate();
    Score& score = *object->GetComponent<Score>();
    Engine::Text& text = *object->GetComponent<Engine::Text>();
    Engine::TweenAnimation& pop = *object->GetComponent<Engine::TweenAnimation>();
    EXPECT_EQ(score.GetScore(), 10);
    EXPECT_EQ(text.GetText(), "10");
    scene.StepFrames(2);
    EXPECT_FALSE(pop.GetTween().IsPlaying());

    score.RemoveScore(15);
    EXPECT_EQ(score.GetScore(), 0) << "never below 0";
    EXPECT_EQ(text.GetText(), "0");
    EXPECT_FALSE(pop.GetTween().IsPlaying()) << "no pop for a purchase";

    score.AddScore(1234567);
    EXPECT_EQ(text.GetText(), "1234567") << "no grouping";
    EXPECT_TRUE(pop.GetTween().IsPlaying());
    // Six frames take the pop past 0.05 s, so the near-zero elapsed time after the next AddScore
    // can come only from a restart.
    scene.StepFrames(6);
    EXPECT_GT(pop.GetTween().Elapsed(), 0.05f);
    // A second diamond mid-pop starts it over.
    score.AddScore(-1234560);
    EXPECT_EQ(text.GetText(), "7");
    EXPECT_LT(pop.GetTween().Elapsed(), 1e-6f);
    EXPECT_TRUE(pop.GetTween().IsPlaying());

    score.MultiplyScore(3);
    EXPECT_EQ(text.GetText(), "21");

    // Purchases set the counter and then refresh the display.
    score.SetScore(7);
    // SetScore leaves the label alone: it keeps the 21 from the multiplication until UpdateScore
    // writes the 7.
    EXPECT_EQ(text.GetText(), "21");
    score.UpdateScore();
    EXPECT_EQ(text.GetText(), "7");
}

TEST(TimerClock, GreenThroughYellowToRed)
{
    struct Case {
        float t;
        Engine::Color color;
    };
    // With 14 s as the full length, yellow sits at 7 s and each half blends on its own: 10.5 s is
    // midway from green to yellow, 3.5 s midway from yellow to red. Times below 0 or above the
    // full length hold the end colours.
    const Case cases[] = {
        {14.0f, Timer::GREEN},
        {10.5f, {0.4f, 0.8f, 0.0f, 1.0f}},
        {7.0f, Timer::YELLOW},
        {3.5f, {0.9f, 0.4f, 0.0f, 1.0f}},
        {0.0f, Timer::RED},
        {-1.0f, Timer::RED},
        {20.0f, Timer::GREEN},
    };
    for (const Case& c : cases)
        ExpectColor(Timer::ClockColor(c.t, 14.0f), c.color, "t = " + std::to_string(c.t));
}

class TimerTest : public GameCoreTest {
protected:
    void SetUpTimer()
    {
        Engine::GameObject* root = Engine::Template::Load("Prefabs/TimerPanel")->Instantiate();
        timer = root->GetComponent<Timer>();
        container = &root->GetTransform().Find("Container")->GetGameObject();
        seconds = container->GetTransform().Find("Seconds")->GetGameObject().GetComponent<Engine::Text>();
        clock = container->GetTransform().Find("Clock")->GetGameObject().GetComponent<Engine::Image>();
        scene.Step();
    }
    Timer* timer = nullptr;
    Engine::GameObject* container = nullptr;
    Engine::Text* seconds = nullptr;
    Engine::Image* clock = nullptr;
};

TEST_F(TimerTest, ACountdownRunsItsFullLengthAndCompletesOnlyAfterReachingZero)
{
    SetUpTimer();
    EXPECT_FALSE(container->ActiveSelf()) << "hidden until launched";

    // The argument is added to a base of 10 s, so 4 gives 14, while the -0.5 and 0 used further
    // down give 9.5 and 10.
    timer->LaunchTimer(4.0f);
    EXPECT_TRUE(container->ActiveSelf());
    EXPECT_EQ(seconds->GetText(), "14");
    EXPECT_FLOAT_EQ(clock->GetFillAmount(), 1.0f);
    ExpectColor(clock->GetColor(), Timer::GREEN, "at the start");

    // Half time: 7 s left after 7 s of 1/60 s frames.
    scene.StepFrames(420);
    EXPECT_EQ(seconds->GetText(), "7");
    EXPECT_NEAR(clock->GetFillAmount(), 0.5f, 1e-3f);
    ExpectColor(clock->GetColor(), Timer::YELLOW, "at half time");

    // 780 frames make 13 s and leave 1 s; the 59 after that stop at frame 839, just short of the
    // end.
    scene.StepFrames(360);
    EXPECT_EQ(seconds->GetText(), "1");
    EXPECT_FALSE(timer->IsComplete());

    // Completion comes at the first step that finds the remaining time at 0 or below (after 840 frames).
    scene.StepFrames(59);
    EXPECT_FALSE(timer->IsComplete());
    scene.StepFrames(3);
    EXPECT_TRUE(timer->IsComplete());
    ExpectColor(clock->GetColor(), Timer::RED, "at the end");
    EXPECT_LT(clock->GetFillAmount(), 0.01f);
}

TEST_F(TimerTest, HalvesRoundAwayFromZeroOnTheDisplay)
{
    SetUpTimer();
    timer->LaunchTimer(-0.5f); // 9.5 s
    // Cutting off the fraction would show 9 here.
    EXPECT_EQ(seconds->GetText(), "10");
    scene.StepFrames(30); // 9.0 s
    EXPECT_EQ(seconds->GetText(), "9");
    scene.StepFrames(33); // 7.95 s
    EXPECT_EQ(seconds->GetText(), "8");
}

TEST_F(TimerTest, AStoppedCountdownHidesAndNeverCompletes)
{
    SetUpTimer();
    timer->LaunchTimer(0.0f);
    scene.StepFrames(60);
    const std::string shown = seconds->GetText();
    timer->StopTimer();
    EXPECT_FALSE(container->ActiveSelf());
    // 12 s is longer than the 10 s launched, so a countdown still running out of sight would
    // complete within it.
    scene.StepSeconds(12.0);
    EXPECT_FALSE(timer->IsComplete());
    EXPECT_EQ(seconds->GetText(), shown) << "the countdown ended at its next step";

    // A new launch runs again from the full length.
    timer->LaunchTimer(0.0f);
    EXPECT_EQ(seconds->GetText(), "10");
    scene.StepSeconds(10.2);
    EXPECT_TRUE(timer->IsComplete());
}

} // namespace
