// The house ads drawn on the machine's GL (Mesa's software renderer under Xvfb) over a small stand-in of the
// game, read back, and kept as pictures next to the test program for looking at: ads-interstitial.png,
// ads-rewarded.png and ads-banner.png. Skipped where no GL window can be opened.
#include "support/PictureWindow.h"
#include "support/TestScene.h"

#include "game/services/sdk/HouseAdBannerView.h"
#include "game/services/sdk/HouseAdCreative.h"
#include "game/services/sdk/HouseAdSdk.h"
#include "game/services/sdk/HouseAdView.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/platform/Screenshot.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace Quorvel::GameUtils;
using Engine::Vector2;
using Engine::Vector3;

namespace {

constexpr int WIDTH = 540; // a 9:19.5 phone at half its pixels: quick on a software renderer, still readable
constexpr int HEIGHT = 1170;
const std::string KEY(86, 'k');

struct Rgb {
    int r, g, b;
    int Luma() const { return (r * 3 + g * 6 + b) / 10; }
    /// Within `tolerance` of a colour on every channel.
    bool Near(const Engine::Color& c, int tolerance = 24) const
    {
        return std::abs(r - static_cast<int>(c.r * 255.0f)) <= tolerance &&
               std::abs(g - static_cast<int>(c.g * 255.0f)) <= tolerance &&
               std::abs(b - static_cast<int>(c.b * 255.0f)) <= tolerance;
    }
};

std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

class AdsPictureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { screenWindow = std::make_unique<PictureWindow>(WIDTH, HEIGHT); }
    static void TearDownTestSuite() { screenWindow.reset(); }

    void SetUp() override
    {
        if (!screenWindow->Available())
            GTEST_SKIP() << screenWindow->SkipReason();
        screenWindow->Attach();
        BuildStage();
        HouseAdSdk::Settings settings;
        settings.initializeSeconds = 0.0f;
        settings.loadSeconds = 0.0f;
        std::string error;
        ASSERT_TRUE(Sdk().SetSettings(settings, error)) << error;
        Sdk().SetSdkKey(KEY);
        Sdk().InitializeSdk();
        scene.StepFrames(2);
        ASSERT_TRUE(Sdk().IsInitialized());
    }
    void TearDown() override { PictureWindow::Detach(); }

    static HouseAdSdk& Sdk() { return HouseAdSdk::Instance(); }

    /// A bit of the game under the ads: the sky, the track and a few blocks on it.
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

    void Draw(const std::string& picture)
    {
        scene.Step();
        ASSERT_TRUE(Engine::Screenshot::Capture(_pixels, _width, _height));
        ASSERT_EQ(_width, WIDTH);
        ASSERT_EQ(_height, HEIGHT);
        std::string error;
        EXPECT_TRUE(Engine::Screenshot::Write(std::string(RUNNER_BINARY_DIR) + "/" + picture, error)) << error;
    }
    Rgb At(Vector2 point) const
    {
        const int x = std::clamp(static_cast<int>(point.x), 0, _width - 1);
        const int y = std::clamp(static_cast<int>(point.y), 0, _height - 1);
        const uint8_t* p = &_pixels[(static_cast<size_t>(y) * _width + x) * 4];
        return {p[0], p[1], p[2]};
    }
    static Engine::UIRect RectOf(const Engine::Component& root, const std::string& objectName)
    {
        for (const Engine::RectTransform* rect : root.GetGameObject().GetComponentsInChildren<Engine::RectTransform>(true))
            if (rect->GetGameObject().Name() == objectName)
                return rect->ScreenRect(Vector2(WIDTH, HEIGHT));
        ADD_FAILURE() << "no " << objectName;
        return {};
    }

    Engine::LogCapture log;
    TestScene scene;

private:
    static inline std::unique_ptr<PictureWindow> screenWindow;
    std::vector<uint8_t> _pixels;
    int _width = 0;
    int _height = 0;
};

TEST_F(AdsPictureTest, AnInterstitialIsABrightCardOverTheDimmedGame)
{
    Draw("ads-game.png");
    const Rgb skyBefore = At({WIDTH * 0.5f, 30.0f});

    Sdk().LoadInterstitial("unit");
    scene.Step();
    Sdk().ShowInterstitial("unit");
    HouseAdView* view = Sdk().FullscreenView();
    ASSERT_NE(view, nullptr);
    Draw("ads-interstitial.png");

    const HouseAdCreative& creative = view->Creative();
    const Engine::UIRect card = RectOf(*view, "Card");
    EXPECT_GT(card.Width(), WIDTH * 0.75f) << "the card fills most of the screen";
    const Rgb cardEdge = At({card.min.x + 12.0f, card.Center().y});
    EXPECT_TRUE(cardEdge.Near(creative.color)) << cardEdge;
    const Rgb badge = At(RectOf(*view, "Badge").Center() + Vector2(0.0f, RectOf(*view, "Badge").Height() * 0.42f));
    EXPECT_TRUE(badge.Near(creative.accent)) << badge;
    const Rgb sky = At({WIDTH * 0.5f, 30.0f});
    EXPECT_LT(sky.Luma(), skyBefore.Luma() / 3) << "the game shows dimmed around the card: " << sky << skyBefore;
    const Engine::UIRect close = view->CloseButton()->GetComponent<Engine::RectTransform>()->ScreenRect(
        Vector2(WIDTH, HEIGHT));
    EXPECT_GT(At(close.Center() + Vector2(close.Width() * 0.35f, 0.0f)).Luma(), 220) << "a white close button";
    const Rgb action = At({RectOf(*view, "Action").min.x + 30.0f, RectOf(*view, "Action").Center().y});
    EXPECT_TRUE(action.Near(creative.accent)) << action;
}

TEST_F(AdsPictureTest, ARewardedAdShowsItsCountdownRing)
{
    Sdk().LoadRewardedAd("unit");
    scene.Step();
    Sdk().ShowRewardedAd("unit");
    HouseAdView* view = Sdk().FullscreenView();
    ASSERT_NE(view, nullptr);
    scene.StepSeconds(2.5); // half of the five-second countdown
    Draw("ads-rewarded.png");

    // The ring fills clockwise from the top with the time left: the right half is lit, the left half dark.
    const Engine::UIRect ring = RectOf(*view, "Ring");
    const float band = ring.Width() * 0.45f; // between the hole and the ring's rim
    const Rgb right = At(ring.Center() + Vector2(band, 0.0f));
    const Rgb left = At(ring.Center() - Vector2(band, 0.0f));
    EXPECT_TRUE(right.Near(view->Creative().accent)) << right;
    EXPECT_LT(left.Luma(), 90) << left;
    EXPECT_FALSE(view->CloseButton()->GetGameObject().ActiveSelf());
    const Engine::UIRect skip = view->SkipButton()->GetComponent<Engine::RectTransform>()->ScreenRect(
        Vector2(WIDTH, HEIGHT));
    EXPECT_LT(At({skip.min.x + 6.0f, skip.Center().y}).Luma(), 80) << "a small dark skip button";
}

TEST_F(AdsPictureTest, TheBannerIsAStripAtTheBottomOfTheRunningGame)
{
    Sdk().CreateBanner("unit", HouseAdSdk::BannerPosition::BottomCenter);
    Sdk().ShowBanner("unit");
    scene.StepFrames(2);
    ASSERT_TRUE(Sdk().IsBannerShowing("unit"));
    Draw("ads-banner.png");

    const HouseAdBannerView& banner = *Sdk().BannerView("unit");
    const Engine::UIRect strip = RectOf(banner, "Strip");
    EXPECT_NEAR(strip.max.y, HEIGHT, 1.0f);
    const Rgb inside = At({strip.Center().x - strip.Width() * 0.1f, strip.min.y + 4.0f});
    EXPECT_TRUE(inside.Near(banner.Creative().color)) << inside;
    const Rgb above = At({strip.Center().x, strip.min.y - 30.0f});
    EXPECT_FALSE(above.Near(banner.Creative().color, 40)) << "the game goes on above the strip: " << above;
    EXPECT_GT(above.Luma(), 60) << "and is not dimmed";
}

} // namespace
