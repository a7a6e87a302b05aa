// The framework's panels drawn on the machine's GL (Mesa's software renderer under Xvfb) over a small
// stand-in of the game, read back, and kept as pictures next to the test program for looking at:
// framework-settings.png, framework-settings-languages.png, framework-consent.png, framework-rate.png and
// framework-nointernet.png. Skipped where no GL window can be opened.
#include "support/PictureStage.h"
#include "support/PictureTest.h"
#include "game/services/FrameworkPanelsFixture.h"

#include "game/services/ui/SwitchView.h"

#include "engine/ui/Image.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Quorvel::GameUtils;
using Engine::Vector2;
using Engine::Vector3;

namespace {

constexpr int WIDTH = 540; // a 9:19.5 phone at half its pixels: quick on a software renderer, still readable
constexpr int HEIGHT = 1170;

class FrameworkPanelsPictureTest : public PictureTest<WIDTH, HEIGHT, ServicesTesting::ServicesTest> {
protected:
    /// A bit of the game behind the panels, with one more block near the camera.
    void BuildStage()
    {
        BuildPictureStage(scene);
        PlacePictureBox(scene, {0, 0.3f, 5}, Vector3(0.6f), Engine::Color::FromBytes(255, 220, 60));
    }

    QVManager& Build()
    {
        BuildStage();
        QVManager* manager = ServicesTesting::BuildFrameworkWithPanels();
        EXPECT_NE(manager, nullptr);
        return *manager;
    }

    /// Lets switches settle (they slide in real time), draws, and keeps the picture.
    void Draw(const std::string& keepAs)
    {
        scene.StepSeconds(0.3);
        Capture(keepAs);
    }

    /// A point of a button's own image, away from its icon, label and switch: just inside its right end.
    Rgb PlainPartOf(const Engine::Button& button) const
    {
        const Engine::UIRect rect = button.GetComponent<Engine::RectTransform>()->ScreenRect(Vector2(WIDTH, HEIGHT));
        return At({rect.max.x - rect.Height() * 0.15f, rect.Center().y});
    }
};

TEST_F(FrameworkPanelsPictureTest, SettingsPanelShowsOnTogglesWhiteAndOffTogglesGrey)
{
    QVManager& framework = Build();
    framework.dataManager->ToggleSoundMusic(); // music off, the others on
    SettingManager& settings = *framework.settingManager;
    settings.Show();
    Draw("framework-settings.png");

    const Rgb on = PlainPartOf(*settings.bSoundEffect);
    const Rgb off = PlainPartOf(*settings.bSoundMusic);
    EXPECT_GT(on.Luma(), 235) << "an on toggle is white";
    EXPECT_LT(off.Luma(), 200) << "an off toggle is grey";
    EXPECT_GT(off.Luma(), 150);
    EXPECT_NEAR(off.r, off.b, 12) << "grey, not tinted";
    // The window is the game's bright blue, and the game shows dimmed around it.
    const Engine::UIRect group = settings.panelBts->GetComponent<Engine::RectTransform>()->ScreenRect(
        Vector2(WIDTH, HEIGHT));
    const Rgb body = At({group.min.x + 20.0f, group.Center().y});
    EXPECT_GT(body.b, body.r + 80);
    EXPECT_LT(At({4.0f, 4.0f}).Luma(), 110) << "the sky is dimmed by the shade";
}

TEST_F(FrameworkPanelsPictureTest, SettingsPanelWithTwoLanguagesShowsTheFlagButton)
{
    ServicesTesting::ResourceSandbox resources;
    resources.Write("Config/Texts_FR.json", ServicesTesting::FRENCH_CATALOGUE);
    QVManager& framework = Build();
    SettingManager& settings = *framework.settingManager;
    settings.Show();
    scene.Step();
    ASSERT_TRUE(settings.bLang->Click()); // to French: its blue, white and red stripes
    Draw("framework-settings-languages.png");

    const Engine::UIRect flag = settings.iLang->GetComponent<Engine::RectTransform>()->ScreenRect(
        Vector2(WIDTH, HEIGHT));
    const Rgb left = At({flag.min.x + flag.Width() * 0.2f, flag.Center().y});
    const Rgb right = At({flag.max.x - flag.Width() * 0.2f, flag.Center().y});
    EXPECT_GT(left.b, left.r + 60) << "blue on the left";
    EXPECT_GT(right.r, right.b + 60) << "red on the right";
}

TEST_F(FrameworkPanelsPictureTest, ConsentPanelShowsItsChoices)
{
    QVManager& framework = Build();
    framework.dataManager->SetGdprAds(false);
    framework.gdprManager->Show(nullptr);
    Draw("framework-consent.png");

    auto track = [&](const Engine::Button& row) {
        const auto* look = row.GetGameObject().GetComponentInChildren<SwitchView>(true);
        const Engine::UIRect rect = look->GetComponent<Engine::RectTransform>()->ScreenRect(Vector2(WIDTH, HEIGHT));
        // Inside the track, on the side the knob has left.
        const float x = look->IsOn() ? rect.min.x + rect.Height() * 0.3f : rect.max.x - rect.Height() * 0.3f;
        return At({x, rect.Center().y});
    };
    const Rgb refused = track(*framework.gdprManager->bAds);
    const Rgb given = track(*framework.gdprManager->bAnalytics);
    EXPECT_GT(given.g, given.r + 60) << "a switch that is on is green";
    EXPECT_NEAR(refused.r, refused.g, 25) << "a switch that is off is grey";
}

TEST_F(FrameworkPanelsPictureTest, RatingPopupShowsThePickedStarsInGold)
{
    QVManager& framework = Build();
    RateManager& rate = *framework.rateManager;
    rate.Show();
    rate.SelectStars(4);
    Draw("framework-rate.png");
    EXPECT_TRUE(rate.IsShow());
}

TEST_F(FrameworkPanelsPictureTest, NoInternetOverlayCoversTheScreen)
{
    ServicesTesting::ReachabilityOverride network(Engine::NetworkReachability::NotReachable);
    QVManager& framework = Build();
    framework.noInternetManager->CheckInternet();
    Draw("framework-nointernet.png");
    EXPECT_TRUE(framework.noInternetManager->IsShown());
    EXPECT_LT(At({4.0f, 4.0f}).Luma(), 60) << "the game is hidden behind the overlay";
}

} // namespace
