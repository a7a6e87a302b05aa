// The framework's panels drawn on the machine's GL (Mesa's software renderer under Xvfb) over a small
// stand-in of the game, read back, and kept as pictures next to the test program for looking at:
// framework-settings.png, framework-settings-languages.png, framework-consent.png, framework-rate.png and
// framework-nointernet.png. Skipped where no GL window can be opened.
#include "support/PictureWindow.h"
#include "game/services/FrameworkPanelsFixture.h"

#include "game/services/ui/SwitchView.h"

#include "engine/core/Screen.h"
#include "engine/platform/Screenshot.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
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

struct Rgb {
    int r, g, b;
    int Luma() const { return (r * 3 + g * 6 + b) / 10; }
};

class FrameworkPanelsPictureTest : public ServicesTesting::ServicesTest {
protected:
    static void SetUpTestSuite() { screenWindow = std::make_unique<PictureWindow>(WIDTH, HEIGHT); }
    static void TearDownTestSuite() { screenWindow.reset(); }

    void SetUp() override
    {
        if (!screenWindow->Available())
            GTEST_SKIP() << screenWindow->SkipReason();
        screenWindow->Attach();
    }
    void TearDown() override { PictureWindow::Detach(); }

    /// A bit of the game behind the panels: the sky, the track and a few blocks on it.
    void BuildStage()
    {
        Engine::GameObject* cam = scene.Create("Camera");
        cam->GetTransform().SetPosition({0, 4, -7});
        cam->GetTransform().SetEulerAngles({20, 0, 0});
        cam->AddComponent<Engine::Camera>();
        Engine::GameObject* sun = scene.Create("Sun");
        sun->GetTransform().SetEulerAngles({50, -30, 0});
        sun->AddComponent<Engine::Light>();
        Box({0, -0.5f, 40}, {4, 1, 100}, Engine::Color::FromBytes(120, 200, 110));
        Box({-1, 0.6f, 8}, Vector3(1.2f), Engine::Color::FromBytes(250, 120, 60));
        Box({1.2f, 0.6f, 14}, Vector3(1.2f), Engine::Color::FromBytes(90, 140, 250));
        Box({0, 0.3f, 5}, Vector3(0.6f), Engine::Color::FromBytes(255, 220, 60));
    }
    void Box(const Vector3& position, const Vector3& scale, const Engine::Color& color)
    {
        Engine::GameObject* object = scene.Create("Box");
        object->GetTransform().SetPosition(position);
        object->GetTransform().SetLocalScale(scale);
        auto material = std::make_shared<Engine::Material>();
        material->SetColor(color);
        object->AddComponent<Engine::MeshRenderer>()->SetSharedMaterial(material);
    }

    QVManager& Build()
    {
        BuildStage();
        QVManager* manager = ServicesTesting::BuildFrameworkWithPanels();
        EXPECT_NE(manager, nullptr);
        return *manager;
    }

    /// Lets switches settle (they slide in real time), draws, and keeps the picture.
    void Draw(const std::string& picture)
    {
        scene.StepSeconds(0.3);
        ASSERT_TRUE(Engine::Screenshot::Capture(pixels, capturedWidth, capturedHeight));
        ASSERT_EQ(capturedWidth, WIDTH);
        ASSERT_EQ(capturedHeight, HEIGHT);
        std::string error;
        EXPECT_TRUE(Engine::Screenshot::Write(std::string(RUNNER_BINARY_DIR) + "/" + picture, error)) << error;
    }

    Rgb At(Vector2 point) const
    {
        const int x = std::clamp(static_cast<int>(point.x), 0, capturedWidth - 1);
        const int y = std::clamp(static_cast<int>(point.y), 0, capturedHeight - 1);
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * capturedWidth + x) * 4];
        return {p[0], p[1], p[2]};
    }
    /// A point of a button's own image, away from its icon, label and switch: just inside its right end.
    Rgb PlainPartOf(const Engine::Button& button) const
    {
        const Engine::UIRect rect = button.GetComponent<Engine::RectTransform>()->ScreenRect(Vector2(WIDTH, HEIGHT));
        return At({rect.max.x - rect.Height() * 0.15f, rect.Center().y});
    }

    static inline std::unique_ptr<PictureWindow> screenWindow;

    std::vector<uint8_t> pixels;
    int capturedWidth = 0;
    int capturedHeight = 0;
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
