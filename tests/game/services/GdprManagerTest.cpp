/*
 * Follows the consent panel from opening to answer: the choices start from the stored flags,
 * change on screen only, and are stored when the player saves or accepts all, after which the
 * panel hides and calls back whoever asked. The tests press the panel's buttons and then compare
 * the switches, the data manager and, where it matters, the raw store or the ad service. Anything
 * the framework should meet while coming to life, such as ad service settings or an ads manager,
 * has to be arranged before or through Build.
 */
#include "game/services/FrameworkPanelsFixture.h"

#include "game/services/AdsManager.h"
#include "game/services/sdk/HouseAdSdk.h"
#include "game/services/ui/SwitchView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Quorvel::GameUtils;
using ServicesTesting::BuildFrameworkWithPanels;
using ServicesTesting::ServicesTest;

namespace {

class GdprManagerTest : public ServicesTest {
protected:
    // Keeps the manager for the other helpers and returns its consent panel. The checks are EXPECT
    // because gtest's ASSERT macros return void and cannot be used in a function that returns a
    // reference.
    GdprManager& Build(const std::function<void(Engine::GameObject&)>& extra = nullptr)
    {
        _manager = BuildFrameworkWithPanels(std::make_shared<QVConfig>(), extra);
        EXPECT_NE(_manager, nullptr);
        EXPECT_TRUE(_manager->gdprManager);
        return *_manager->gdprManager;
    }
    // Reads the switch drawn inside the row, which is what the player sees; AdsChoice and
    // AnalyticsChoice give the panel's own values, and the two must agree.
    static bool SwitchOf(const Engine::Ref<Engine::Button>& row)
    {
        return row->GetGameObject().GetComponentInChildren<SwitchView>(true)->IsOn();
    }
    /// A callback that counts its calls and notes whether the panel was already hidden when it ran.
    std::function<void()> Counter(int& calls, bool& hiddenFirst)
    {
        // Both results are captured by reference, so the caller's variables must live until the
        // panel has answered. The flag is overwritten on each call and so describes the latest
        // one.
        return [this, &calls, &hiddenFirst] {
            ++calls;
            hiddenFirst = !_manager->gdprManager->IsShow();
        };
    }

    QVManager* _manager = nullptr;
};

TEST_F(GdprManagerTest, OpensWithTheStoredChoicesStoresBothFlagsHidesAndCallsBackOnce)
{
    GdprManager& panel = Build();
    scene.Step();
    EXPECT_FALSE(panel.IsShow()) << "hidden when created";
    // Only the ads flag gets stored. Analytics has no key yet, so the panel has to show it as on
    // by default, which gives the two switches different starting states.
    _manager->dataManager->SetGdprAds(false); // refused on an earlier visit

    int calls = 0;
    bool hiddenFirst = false;
    panel.Show(Counter(calls, hiddenFirst));
    scene.Step();
    ASSERT_TRUE(panel.IsShow());
    EXPECT_FALSE(panel.AdsChoice());
    EXPECT_TRUE(panel.AnalyticsChoice());
    EXPECT_FALSE(SwitchOf(panel.bAds));
    EXPECT_TRUE(SwitchOf(panel.bAnalytics));

    // Flipping a switch changes nothing stored until the player confirms.
    ASSERT_TRUE(panel.bAds->Click());
    ASSERT_TRUE(panel.bAnalytics->Click());
    EXPECT_TRUE(SwitchOf(panel.bAds));
    EXPECT_FALSE(SwitchOf(panel.bAnalytics));
    // The default of -1 tells a stored refusal (0) from a missing key. The missing analytics key
    // shows that neither opening the panel nor flipping its switch writes anything.
    EXPECT_EQ(Store().GetInt("GDPR_ADS1", -1), 0);
    EXPECT_FALSE(Store().HasKey("GDPR_ANALYTICS1"));
    EXPECT_EQ(calls, 0);

    ASSERT_TRUE(panel.bSave->Click());
    // Both values are now the reverse of how the panel opened: ads went from 0 to 1, and analytics
    // from its default of on to a stored 0.
    EXPECT_EQ(Store().GetInt("GDPR_ADS1", -1), 1);
    EXPECT_EQ(Store().GetInt("GDPR_ANALYTICS1", -1), 0);
    EXPECT_TRUE(_manager->dataManager->GetGdprAds());
    EXPECT_FALSE(_manager->dataManager->GetGdprAnalytics());
    EXPECT_FALSE(panel.IsShow());
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(hiddenFirst) << "the panel is hidden before it calls back";

    // Nothing calls back twice: the hidden panel's buttons take no presses, and a later save has no caller.
    EXPECT_FALSE(panel.bSave->Click());
    // Calling Save directly goes round the hidden button, so this checks that the callback itself
    // was dropped after its first run.
    panel.Save();
    scene.StepFrames(3);
    EXPECT_EQ(calls, 1);
}

TEST_F(GdprManagerTest, AcceptAllConsentsToBothWhateverTheSwitchesSay)
{
    GdprManager& panel = Build();
    // Both flags start refused and the switches are left alone, so consent can only come from the
    // accept-all button.
    _manager->dataManager->SetGdprAds(false);
    _manager->dataManager->SetGdprAnalytics(false);
    int calls = 0;
    bool hiddenFirst = false;
    panel.Show(Counter(calls, hiddenFirst));
    ASSERT_TRUE(panel.bAcceptAll->Click());
    EXPECT_TRUE(_manager->dataManager->GetGdprAds());
    EXPECT_TRUE(_manager->dataManager->GetGdprAnalytics());
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(hiddenFirst);

    // Opened again, it shows what was stored.
    panel.Show(nullptr);
    EXPECT_TRUE(SwitchOf(panel.bAds));
    EXPECT_TRUE(SwitchOf(panel.bAnalytics));
}

TEST_F(GdprManagerTest, AskedTwiceWhileOpenItAnswersBothCallersOnceAndKeepsTheChoicesOnScreen)
{
    GdprManager& panel = Build();
    int first = 0;
    int second = 0;
    bool hidden = false;
    panel.Show(Counter(first, hidden));
    // The stored ads flag is still on, so if the second Show read the flags again this choice
    // would jump back to true.
    panel.SetAdsChoice(false);
    panel.Show(Counter(second, hidden));
    EXPECT_FALSE(panel.AdsChoice()) << "a second request does not reset what the player is choosing";
    ASSERT_TRUE(panel.bSave->Click());
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(_manager->dataManager->GetGdprAds());

    // A caller may open the panel again from its callback; that request waits for the next answer.
    int third = 0;
    // On accept-all the outer callback makes the count 1 and opens the panel again. The inner one
    // must wait: were it run in the same round, the count would already be 11. The next save adds
    // its 10, giving 1 + 10 = 11.
    panel.Show([&] {
        ++third;
        panel.Show([&third] { third += 10; });
    });
    ASSERT_TRUE(panel.bAcceptAll->Click());
    EXPECT_EQ(third, 1);
    EXPECT_TRUE(panel.IsShow());
    ASSERT_TRUE(panel.bSave->Click());
    EXPECT_EQ(third, 11);
}

TEST_F(GdprManagerTest, ThePolicyLinkOpensTheConfiguredAddress)
{
    // Installed before the click so that the address is recorded instead of opened. Comparing the
    // whole list also proves that it was requested exactly once.
    ServicesTesting::OpenedUrls urls;
    GdprManager& panel = Build();
    panel.Show(nullptr);
    ASSERT_TRUE(panel.bPrivacyPolicy->Click());
    EXPECT_EQ(ServicesTesting::OpenedUrls::Urls(), std::vector<std::string>{QVConfig().DATA_PRIVACY_URL});
    EXPECT_TRUE(panel.IsShow()) << "reading the policy does not answer for the player";
}

TEST_F(GdprManagerTest, ConsentRefusedInThePanelReachesTheAdServiceAsSoonAsItCloses)
{
    HouseAdSdk::Settings service;
    service.consentDialogApplies = true;
    service.initializeSeconds = 0.0f;
    std::string error;
    ASSERT_TRUE(HouseAdSdk::Instance().SetSettings(service, error)) << error;
    GdprManager& panel = Build([](Engine::GameObject& root) {
        Engine::GameObject::Create("AdsManager", &root.GetTransform())->AddComponent<AdsManager>();
    });
    scene.StepFrames(3);
    ASSERT_TRUE(HouseAdSdk::Instance().IsInitialized());
    // Consent starts as given, since no refusal is stored, so the change to false below has to
    // come from this panel.
    ASSERT_TRUE(HouseAdSdk::Instance().HasUserConsent());

    // Opened through the ads manager instead of Show, because the answer has to travel on from the
    // panel to the ad service. Only the ads switch is flipped, so analytics must stay on.
    _manager->adsManager->DisplayGDPR();
    ASSERT_TRUE(panel.IsShow());
    ASSERT_TRUE(panel.bAds->Click());
    EXPECT_TRUE(HouseAdSdk::Instance().HasUserConsent()) << "not before the player confirms";
    ASSERT_TRUE(panel.bSave->Click());
    EXPECT_FALSE(HouseAdSdk::Instance().HasUserConsent());
    EXPECT_FALSE(_manager->dataManager->GetGdprAds());
    EXPECT_TRUE(_manager->dataManager->GetGdprAnalytics());
}

} // namespace
