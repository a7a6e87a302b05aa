// The house ads drawn on the machine's GL (Mesa's software renderer under Xvfb) over a small stand-in of the
// game, read back, and kept as pictures next to the test program for looking at: ads-interstitial.png,
// ads-rewarded.png and ads-banner.png. Skipped where no GL window can be opened.
#include "support/PictureStage.h"
#include "support/PictureTest.h"
#include "support/TestScene.h"

#include "game/services/sdk/HouseAdBannerView.h"
#include "game/services/sdk/HouseAdCreative.h"
#include "game/services/sdk/HouseAdSdk.h"
#include "game/services/sdk/HouseAdView.h"

#include "engine/scene/GameObject.h"
#include "engine/base/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"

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
const std::string KEY(86, 'k');

class AdsPictureTest : public PictureTest<WIDTH, HEIGHT> {
protected:
    void SetUp() override
    {
        PictureTest::SetUp();
        // A skip raised in the base SetUp returns from that function alone, so this one has to
        // stop by itself before it touches the stage.
        if (IsSkipped())
            return;
        BuildPictureStage(scene);
        HouseAdSdk::Settings settings;
        settings.initializeSeconds = 0.0f;
        // With no load time the service answers within a frame or two, so the tests need just a
        // few steps before an ad can be shown.
        settings.loadSeconds = 0.0f;
        std::string error;
        ASSERT_TRUE(Sdk().SetSettings(settings, error)) << error;
        // These tests work on the service without AdsManager, so the fixture does the starting
        // itself: settings, then the key, then the initialisation.
        Sdk().SetSdkKey(KEY);
        Sdk().InitializeSdk();
        scene.StepFrames(2);
        ASSERT_TRUE(Sdk().IsInitialized());
    }

    static HouseAdSdk& Sdk() { return HouseAdSdk::Instance(); }

    void Draw(const std::string& keepAs)
    {
        // The step comes first so that changes made since the last frame are in the picture.
        // Colours sampled afterwards come from that capture.
        scene.Step();
        Capture(keepAs);
    }
    static Engine::UIRect RectOf(const Engine::Component& root, const std::string& objectName)
    {
        // The first object with the name wins. Passing the picture size gives the rectangle in
        // picture pixels, the units used for sampling.
        for (const Engine::RectTransform* rect : root.GetGameObject().GetComponentsInChildren<Engine::RectTransform>(true))
            if (rect->GetGameObject().Name() == objectName)
                return rect->ScreenRect(Vector2(WIDTH, HEIGHT));
        // A missing object is recorded as a failure and yields a default rectangle, so the message
        // names what was not found.
        ADD_FAILURE() << "no " << objectName;
        return {};
    }

    Engine::LogCapture log;
    TestScene scene;
};

TEST_F(AdsPictureTest, AnInterstitialIsABrightCardOverTheDimmedGame)
{
    Draw("ads-game.png");
    // Sampled before the ad opens, so that the dimming is measured against the same pixel of the
    // same scene.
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
    // Twelve pixels inside the left edge at mid-height, where the plain card colour is expected.
    const Rgb cardEdge = At({card.min.x + 12.0f, card.Center().y});
    EXPECT_TRUE(cardEdge.Near(creative.color)) << cardEdge;
    // The edge is at 0.5 of the height from the centre, so 0.42 is still inside the badge but away
    // from its middle.
    const Rgb badge = At(RectOf(*view, "Badge").Center() + Vector2(0.0f, RectOf(*view, "Badge").Height() * 0.42f));
    EXPECT_TRUE(badge.Near(creative.accent)) << badge;
    const Rgb sky = At({WIDTH * 0.5f, 30.0f});
    // A sky with a luma of 180, for example, has to fall below 60.
    EXPECT_LT(sky.Luma(), skyBefore.Luma() / 3) << "the game shows dimmed around the card: " << sky << skyBefore;
    const Engine::UIRect close = view->CloseButton()->GetComponent<Engine::RectTransform>()->ScreenRect(
        Vector2(WIDTH, HEIGHT));
    // Sampled to the right of the centre, at 0.35 of the width where the edge is at 0.5, so as to
    // miss the middle of the button.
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
    // SetUp leaves the countdown length at its default, so this wait has to follow if that default
    // changes.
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
    // The banner was asked to show before any frame had run; two frames let it load and appear.
    scene.StepFrames(2);
    ASSERT_TRUE(Sdk().IsBannerShowing("unit"));
    Draw("ads-banner.png");

    const HouseAdBannerView& banner = *Sdk().BannerView("unit");
    const Engine::UIRect strip = RectOf(banner, "Strip");
    // Y grows downwards here, so the strip's largest y has to meet the bottom of the picture.
    EXPECT_NEAR(strip.max.y, HEIGHT, 1.0f);
    const Rgb inside = At({strip.Center().x - strip.Width() * 0.1f, strip.min.y + 4.0f});
    EXPECT_TRUE(inside.Near(banner.Creative().color)) << inside;
    // Thirty pixels above the strip lies the game itself, which must differ from the strip's
    // colour and, unlike around an interstitial, stay bright.
    const Rgb above = At({strip.Center().x, strip.min.y - 30.0f});
    EXPECT_FALSE(above.Near(banner.Creative().color, 40)) << "the game goes on above the strip: " << above;
    EXPECT_GT(above.Luma(), 60) << "and is not dimmed";
}

} // namespace
