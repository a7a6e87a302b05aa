/*
 * Checks the offline overlay inside a complete framework while the network state is forced. A
 * small probe component calls CheckInternet after each frame's updates, so a test sets the
 * network, steps the scene and then reads whether the overlay is shown. The last test also lays a
 * real button under the overlay to see who receives a tap.
 */
#include "game/services/FrameworkPanelsFixture.h"

#include "engine/assets/TypeDescription.h"
#include "engine/base/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UISystem.h"

#include <gtest/gtest.h>

using namespace Quorvel::GameUtils;
using Engine::NetworkReachability;
using ServicesTesting::BuildFrameworkWithPanels;
using ServicesTesting::ReachabilityOverride;
using ServicesTesting::ServicesTest;

namespace {

/// Stands in for the home screen: while it is shown it asks the overlay to check the connection after every
/// frame's updates, as the real home screen does.
class NoInternetHomeProbe final : public Engine::Behaviour {
    QV_COMPONENT(NoInternetHomeProbe, Engine::Behaviour)
public:
    // Clearing this stops the polling, which is how a test plays leaving the home screen for a
    // level.
    bool shown = true;

protected:
    void OnPostUpdate(float) override
    {
        if (!shown)
            return;
        // The manager is looked up afresh each frame, and a frame without a manager or without its
        // overlay does nothing.
        if (QVManager* manager = QVManager::instance.Get(); manager && manager->noInternetManager)
            manager->noInternetManager->CheckInternet();
    }
};
QV_REGISTER_COMPONENT(NoInternetHomeProbe)

class NoInternetManagerTest : public ServicesTest {
protected:
    // Builds the framework first and the probe after it. The checks are EXPECT because gtest's
    // ASSERT macros need a function that returns void.
    NoInternetManager& Build()
    {
        _manager = BuildFrameworkWithPanels();
        EXPECT_NE(_manager, nullptr);
        EXPECT_TRUE(_manager->noInternetManager);
        home = &scene.Add<NoInternetHomeProbe>("MenuHome");
        return *_manager->noInternetManager;
    }

    QVManager* _manager = nullptr;
    // Null until Build has run.
    NoInternetHomeProbe* home = nullptr;
};

TEST_F(NoInternetManagerTest, TheOverlayFollowsTheConnectionWithinAFrameWhileTheHomeScreenIsShown)
{
    // Declared before Build so that the framework already comes to life under the forced state;
    // its destructor lifts the override when the test ends.
    ReachabilityOverride network(NetworkReachability::ReachableViaLocalArea);
    NoInternetManager& overlay = Build();
    EXPECT_FALSE(overlay.IsShown()) << "hidden when created";
    scene.StepFrames(3);
    EXPECT_FALSE(overlay.IsShown());

    network.Set(NetworkReachability::NotReachable);
    // One step is enough, because the probe checks at the end of the same frame.
    scene.Step();
    EXPECT_TRUE(overlay.IsShown());
    scene.StepFrames(5);
    EXPECT_TRUE(overlay.IsShown()) << "stays while the device is offline";

    // Any kind of connection counts.
    for (NetworkReachability back : {NetworkReachability::ReachableViaCarrier, NetworkReachability::ReachableViaLocalArea}) {
        network.Set(back);
        scene.Step();
        EXPECT_FALSE(overlay.IsShown());
        network.Set(NetworkReachability::NotReachable);
        scene.Step();
        EXPECT_TRUE(overlay.IsShown());
    }
}

TEST_F(NoInternetManagerTest, LosingTheConnectionDuringALevelShowsNothingUntilTheHomeScreenIsBack)
{
    ReachabilityOverride network(NetworkReachability::ReachableViaLocalArea);
    NoInternetManager& overlay = Build();
    scene.Step();
    home->shown = false; // the level starts
    network.Set(NetworkReachability::NotReachable);
    // Ten offline frames pass without a call to CheckInternet, so the overlay has no occasion to
    // appear.
    scene.StepFrames(10);
    EXPECT_FALSE(overlay.IsShown());

    home->shown = true; // back on the home screen, still offline
    scene.Step();
    EXPECT_TRUE(overlay.IsShown());
}

TEST_F(NoInternetManagerTest, TheShownOverlayTakesEveryPressAndKeepsItsRingTurning)
{
    ReachabilityOverride network(NetworkReachability::NotReachable);
    Engine::Screen::SetSize(1080, 2340);
    NoInternetManager& overlay = Build();
    // A button of the home screen underneath, in the middle of the screen.
    Engine::GameObject* menu = scene.Create("HomeCanvas");
    menu->AddComponent<Engine::Canvas>();
    Engine::GameObject* play = scene.Create("Play", &menu->GetTransform());
    play->AddComponent<Engine::RectTransform>()->sizeDelta = {600.0f, 600.0f};
    play->AddComponent<Engine::Image>();
    auto* button = play->AddComponent<Engine::Button>();
    int presses = 0;
    button->onClick.Subscribe(play, [&presses] { ++presses; });

    scene.Step();
    ASSERT_TRUE(overlay.IsShown());
    // Half of the 1080 by 2340 screen set above, which lies within the 600 by 600 button.
    const Engine::Vector2 middle(540.0f, 1170.0f);
    // Null means that not even the button underneath is found at this point while the overlay
    // covers it.
    EXPECT_EQ(Engine::UISystem::Instance().RaycastButton(middle), nullptr);
    Engine::Input::SimulateTap(middle);
    scene.Step();
    EXPECT_EQ(presses, 0);

    ASSERT_TRUE(overlay.iWaiting);
    // The ring's motion shows in its fill amount, so one sample before and one after 0.4 seconds
    // must differ.
    const float before = overlay.iWaiting->GetFillAmount();
    scene.StepSeconds(0.4);
    EXPECT_NE(overlay.iWaiting->GetFillAmount(), before);

    network.Set(NetworkReachability::ReachableViaLocalArea);
    // This step lets the probe hide the overlay before the tap is made; the next one delivers the
    // tap.
    scene.Step();
    Engine::Input::SimulateTap(middle);
    scene.Step();
    // Exactly one press also shows that the earlier, blocked tap was not kept and delivered late.
    EXPECT_EQ(presses, 1) << "once the overlay is gone the home screen takes presses again";
}

} // namespace
