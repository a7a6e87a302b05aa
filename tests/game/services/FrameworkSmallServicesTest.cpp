// The framework's small services and their templates: found by the framework manager, the rating popup, the
// attribution start and the services that have nothing to do on this platform.
#include "game/services/FrameworkPanelsFixture.h"

#include "game/services/AdsManager.h"
#include "game/services/sdk/HouseAdSdk.h"

#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"

#include <gtest/gtest.h>

#include <string>

using namespace Quorvel::GameUtils;
using ServicesTesting::BuildFrameworkWithPanels;
using ServicesTesting::ServicesTest;

namespace {

using FrameworkSmallServicesTest = ServicesTest;

// The templates are loaded alone first, then the whole framework is built from them, so a damaged
// template shows up apart from a sub-manager that was not found.
TEST_F(FrameworkSmallServicesTest, EveryFrameworkTemplateLoadsAndEverySubManagerIsFound)
{
    // EXPECT rather than ASSERT lets the loop go on after a bad template, so one run reports each
    // damaged path with its own error text.
    for (const std::string& path : ServicesTesting::PanelTemplates()) {
        std::string error;
        EXPECT_TRUE(Engine::Template::LoadChecked(path, error)) << error;
    }
    QVManager* manager = BuildFrameworkWithPanels();
    ASSERT_NE(manager, nullptr);
    const Engine::GameObject& root = manager->GetGameObject();
    // Each reference the manager holds is compared with a fresh search from the root, so it has to
    // be the very component in this tree and not one left from another framework.
    EXPECT_EQ(manager->settingManager.Get(), root.GetComponentInChildren<SettingManager>(true));
    EXPECT_EQ(manager->gdprManager.Get(), root.GetComponentInChildren<GdprManager>());
    EXPECT_EQ(manager->rateManager.Get(), root.GetComponentInChildren<RateManager>());
    EXPECT_EQ(manager->noInternetManager.Get(), root.GetComponentInChildren<NoInternetManager>());
    EXPECT_EQ(manager->i18nManager.Get(), root.GetComponentInChildren<I18nManager>());
    EXPECT_EQ(manager->mmpManager.Get(), root.GetComponentInChildren<MmpManager>());
    EXPECT_EQ(manager->pushNotificationManager.Get(), root.GetComponentInChildren<PushNotificationManager>());
    // The comparisons above would also pass if both sides were null, so this loop demands that
    // something was found. The casts to const void* let seven unrelated pointer types share one
    // list.
    for (const void* found : {static_cast<const void*>(manager->settingManager.Get()),
                              static_cast<const void*>(manager->gdprManager.Get()),
                              static_cast<const void*>(manager->rateManager.Get()),
                              static_cast<const void*>(manager->noInternetManager.Get()),
                              static_cast<const void*>(manager->i18nManager.Get()),
                              static_cast<const void*>(manager->mmpManager.Get()),
                              static_cast<const void*>(manager->pushNotificationManager.Get())})
        EXPECT_NE(found, nullptr);
    // Two frames pass first, so a panel that opens itself or logs an error in its first frames is
    // caught as well.
    scene.StepFrames(2);
    // None of the panels is on screen at start, and none complained.
    EXPECT_FALSE(manager->settingManager->IsShow());
    EXPECT_FALSE(manager->gdprManager->IsShow());
    EXPECT_FALSE(manager->rateManager->IsShow());
    EXPECT_FALSE(manager->noInternetManager->IsShown());
    // The fixture starts its log capture before the framework is built, so lines from construction
    // count too. Levels below Error are allowed.
    for (const Engine::LogCapture::Line& line : log.Lines())
        EXPECT_LT(line.level, Engine::LogLevel::Error) << line.text;
}

// Here the framework comes from one parsed text instead of the fixture's builder. Nothing is built
// inactive and FindSubManagers is not called by the test, so the manager has to find the panels on
// its own during instantiation.
TEST_F(FrameworkSmallServicesTest, AFrameworkPrefabPlacesThePanelsAsTemplateInstances)
{
    // How the game's framework prefab lists them: the services as plain children, the panels as instances.
    const char* prefab = R"({
        "name": "QVManager",
        "components": [{"QVManager": {"qvConfig": "Config/QVConfig"}}],
        "children": [
            {"name": "QVDataManager", "components": ["QVDataManager"]},
            {"name": "SoundManager", "components": ["SoundManager"]},
            {"name": "VibrationManager", "components": ["VibrationManager"]},
            {"name": "I18nManager", "components": ["I18nManager"]},
            {"name": "MmpManager", "components": ["MmpManager"]},
            {"name": "PushNotificationManager", "components": ["PushNotificationManager"]},
            {"template": "Prefabs/Framework/ConsentPanel"},
            {"template": "Prefabs/Framework/RatePopup"},
            {"template": "Prefabs/Framework/NoInternet"},
            {"template": "Prefabs/Framework/SettingPanel"}
        ]
    })";
    std::string error;
    std::shared_ptr<Engine::Template> framework = Engine::Template::Parse(prefab, "Prefabs/TestFramework", error);
    ASSERT_TRUE(framework) << error;
    ASSERT_NE(framework->Instantiate(), nullptr);
    // The test never held a pointer to the manager, as the template created it, so it is picked up
    // through the static instance.
    QVManager* manager = QVManager::instance.Get();
    ASSERT_NE(manager, nullptr);
    for (bool found : {bool(manager->settingManager), bool(manager->gdprManager), bool(manager->rateManager),
                       bool(manager->noInternetManager), bool(manager->i18nManager), bool(manager->mmpManager),
                       bool(manager->pushNotificationManager)})
        EXPECT_TRUE(found);

    // The panel must be open before its button is pressed. The click then has to pass through all
    // the layers: vibration starts on, one press turns the stored flag off, and the button's image
    // takes the off colour.
    manager->settingManager->Show();
    scene.Step();
    ASSERT_TRUE(manager->settingManager->bVibration->Click());
    EXPECT_FALSE(manager->dataManager->GetVibration());
    EXPECT_EQ(manager->settingManager->bVibration->GetComponent<Engine::Image>()->color, SettingManager::COLOR_OFF);
}

// These services must accept calls and do nothing: deleting a notification that was never
// scheduled simply returns, and the status stays an empty text.
TEST_F(FrameworkSmallServicesTest, PushNotificationsHaveNoStatusAndNothingToDelete)
{
    QVManager* manager = BuildFrameworkWithPanels();
    PushNotificationManager& push = *manager->pushNotificationManager;
    push.DeleteNotification("daily_bonus");
    EXPECT_EQ(push.GetStatus(), "");
    // The callback fails the test if it ever runs, and the flag checked next must stay false even
    // though a subscriber was just handed over.
    MmpManager::SubscribeAdImpressions([](const std::string&) { FAIL() << "no impressions on this platform"; });
    EXPECT_FALSE(MmpManager::impressionSubscribed);
}

TEST_F(FrameworkSmallServicesTest, AttributionStartsOnceWhenTheAdServiceIsReady)
{
    // The service settings are put in place before the build, because the ads manager comes to
    // life during it. The half second of start-up leaves a window in which attribution must still
    // be waiting.
    HouseAdSdk::Settings service;
    service.initializeSeconds = 0.5f;
    std::string error;
    ASSERT_TRUE(HouseAdSdk::Instance().SetSettings(service, error)) << error;
    // The ads manager goes directly under the root, while the attribution service sits in the
    // branch that is switched on afterwards, so the ads manager comes to life first.
    QVManager* manager = BuildFrameworkWithPanels(std::make_shared<QVConfig>(), [](Engine::GameObject& root) {
        Engine::GameObject::Create("AdsManager", &root.GetTransform())->AddComponent<AdsManager>();
    });
    MmpManager& mmp = *manager->mmpManager;
    // At 0.25 s the service, which needs 0.5 s, is not ready; the next step brings the total to
    // 0.75 s, past that point.
    scene.StepSeconds(0.25);
    EXPECT_FALSE(mmp.IsInitialized()) << "not before the ads are ready";
    EXPECT_EQ(mmp.GetAttribution(), "");
    scene.StepSeconds(0.5);
    ASSERT_TRUE(HouseAdSdk::Instance().IsInitialized());
    EXPECT_TRUE(mmp.IsInitialized());
    EXPECT_EQ(mmp.GetAttribution(), MmpManager::ORGANIC);
    // Two ways to start a second time are tried: a direct Init and a repeated ready event. The
    // last second gives a late reaction time to appear, and the log must still hold a single start
    // line.
    mmp.Init();
    HouseAdSdk::Instance().InitializeSdk(); // the service repeats its event to a second request
    scene.StepSeconds(1.0);
    EXPECT_EQ(log.Count("[MMP] attribution started"), 1);
}

TEST_F(FrameworkSmallServicesTest, TheRatingPopupTakesAStarStoresItAndHoldsInterstitialsBackWhileShown)
{
    QVManager* manager = BuildFrameworkWithPanels();
    RateManager& rate = *manager->rateManager;
    // ASSERT is needed here, since the loop and the fixed indices below would read past the end of
    // a shorter list.
    ASSERT_EQ(rate.bStars.size(), static_cast<size_t>(RateManager::MAX_STARS));
    ASSERT_NE(AdsManager::RatePopup(), nullptr) << "the popup registered itself with the ads manager";
    // The ads manager knows the popup only through this registered function, which takes the
    // framework manager and tells whether the popup is showing. It is asked while closed, open and
    // closed again.
    EXPECT_FALSE(AdsManager::RatePopup()(*manager));

    rate.Show();
    EXPECT_TRUE(rate.IsShow());
    EXPECT_TRUE(AdsManager::RatePopup()(*manager)) << "the interstitial gate sees the popup";
    EXPECT_FALSE(rate.bRate->Click()) << "nothing to send before a star is picked";

    // Indices start at 0 and stars at 1, so button 3 picks 4 stars: buttons 0 to 3 take the on
    // colour and the rest the off colour.
    ASSERT_TRUE(rate.bStars[3]->Click());
    EXPECT_EQ(rate.SelectedStars(), 4);
    for (int i = 0; i < RateManager::MAX_STARS; ++i)
        EXPECT_EQ(rate.bStars[i]->GetTargetGraphic()->color, i < 4 ? rate.starOnColor : rate.starOffColor) << i;
    // A lower pick replaces the higher one rather than adding to it: button 1 gives 2 stars, and
    // button 2, lit a moment ago, must go back to the off colour.
    ASSERT_TRUE(rate.bStars[1]->Click());
    EXPECT_EQ(rate.SelectedStars(), 2);
    EXPECT_EQ(rate.bStars[2]->GetTargetGraphic()->color, rate.starOffColor);
    // Picking stars is only a selection; it does not count as a rating until the rate button is
    // pressed.
    EXPECT_FALSE(rate.HasRated());

    ASSERT_TRUE(rate.bRate->Click());
    EXPECT_FALSE(rate.IsShow());
    EXPECT_FALSE(AdsManager::RatePopup()(*manager));
    // The raw key is read with a default of 0, so the 2 can only come from the store and not from
    // the popup's own memory.
    EXPECT_EQ(Store().GetInt("RATE_STARS1", 0), 2);
    EXPECT_EQ(rate.GetRating(), 2);

    // Opened again it starts with no star; "Not now" closes without touching the rating.
    rate.Show();
    // The selection is cleared on opening while the stored rating stays, which is why
    // SelectedStars gives 0 here and GetRating still gives 2 below.
    EXPECT_EQ(rate.SelectedStars(), 0);
    EXPECT_EQ(rate.bStars[0]->GetTargetGraphic()->color, rate.starOffColor);
    ASSERT_TRUE(rate.bLater->Click());
    EXPECT_FALSE(rate.IsShow());
    EXPECT_EQ(rate.GetRating(), 2);
}

} // namespace
