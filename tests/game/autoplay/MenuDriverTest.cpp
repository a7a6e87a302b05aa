/*
 * Drives a real button through the menu driver with hand-picked times, so no test waits on a
 * clock. The driver is told which screen is showing, then asked to press; its answer and the
 * clicks that reach the button are checked separately.
 */
#include "engine/ui/UITestKit.h"

#include "game/autoplay/MenuDriver.h"

#include <gtest/gtest.h>

namespace {

using Quorvel::Game;
using Quorvel::MenuDriver;

class MenuDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UITestKit::UseReferenceScreen();
        Engine::Canvas& canvas = UITestKit::MakeCanvas();
        button = &UITestKit::MakeButton(canvas, Engine::Vector2(0.0f), Engine::Vector2(300, 120));
        // Counts clicks that arrive at the button, independently of what the driver reports.
        button->onClick.Subscribe(&button->GetGameObject(), [this] { ++clicks; });
    }

    /// Asks the driver to press at real time `now`, then runs the frame that delivers the tap.
    bool PressAt(double now)
    {
        // The answer is taken before the step, but the click count is current only after it.
        const bool pressed = driver.PressWhenDue(button, now);
        scene.Step();
        return pressed;
    }

    TestScene scene;
    MenuDriver driver;
    Engine::Button* button = nullptr;
    int clicks = 0;
};

TEST_F(MenuDriverTest, PressesOnceTheScreenHasShownAndNotAgainWhileThePressMayStillTakeEffect)
{
    const double delay = driver.buttonDelay;
    driver.See(Game::States::Win, 10.0);
    EXPECT_FALSE(PressAt(10.0 + delay * 0.5));
    EXPECT_EQ(clicks, 0);
    const double pressed = 10.0 + delay + 0.01;
    EXPECT_TRUE(PressAt(pressed));
    EXPECT_EQ(clicks, 1) << "a tap at the button's centre";
    EXPECT_FALSE(PressAt(pressed + 0.5 * MenuDriver::PRESS_AGAIN_AFTER));
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(PressAt(pressed + MenuDriver::PRESS_AGAIN_AFTER + 0.01));
    EXPECT_EQ(clicks, 2) << "a press that led nowhere is repeated";

    // Another screen starts its own delay, with no press waiting.
    EXPECT_TRUE(driver.See(Game::States::Lose, 13.0));
    // Seeing the same screen again must not restart the delay: the press below is due counting
    // from 13.0, not 13.1.
    EXPECT_FALSE(driver.See(Game::States::Lose, 13.1));
    EXPECT_FALSE(PressAt(13.1));
    EXPECT_TRUE(PressAt(13.0 + delay + 0.01));
    EXPECT_EQ(clicks, 3);
}

TEST_F(MenuDriverTest, AButtonThatCannotBePressedIsNotTapped)
{
    driver.See(Game::States::Home, 0.0);
    button->SetInteractable(false);
    EXPECT_FALSE(PressAt(1.0));
    EXPECT_FALSE(driver.PressWhenDue(nullptr, 1.0));
    button->SetInteractable(true);
    // Only 0.1 s after the refused tries, so neither may count as a press.
    EXPECT_TRUE(PressAt(1.1)) << "a tap that never happened leaves nothing to wait for";
    EXPECT_EQ(clicks, 1);
}

} // namespace
