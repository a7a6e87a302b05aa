/*
 * Drives the settings panel through its buttons and compares three things: the stored setting, the
 * look of the button and the effect on sound, haptics or the browser. Build creates the framework
 * with the panel still hidden, and Open also shows it and runs one frame, in which the panel wires
 * its buttons. Tests that need another configuration, language file or ad service setting prepare
 * it before Open. Several launches inside one test are separated by an engine reset, after which
 * earlier panel references must not be used.
 */
#include "game/services/FrameworkPanelsFixture.h"

#include "game/services/AdsManager.h"
#include "game/services/SoundResourcesManager.h"
#include "game/services/sdk/HouseAdSdk.h"
#include "game/services/ui/LocalizedText.h"
#include "game/services/ui/SwitchView.h"

#include "engine/audio/AudioClip.h"
#include "engine/base/Screen.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Quorvel::GameUtils;
using ServicesTesting::BuildFrameworkWithPanels;
using ServicesTesting::ServicesTest;

namespace {

class SettingManagerTest : public ServicesTest {
protected:
    // The default argument creates a fresh configuration for each call, so a change made by one
    // launch does not reach the next. The extra callback adds objects to the tree, such as an ads
    // manager.
    SettingManager& Build(std::shared_ptr<QVConfig> config = std::make_shared<QVConfig>(),
                          const std::function<void(Engine::GameObject&)>& extra = nullptr)
    {
        _manager = BuildFrameworkWithPanels(std::move(config), extra);
        EXPECT_NE(_manager, nullptr);
        EXPECT_TRUE(_manager->settingManager) << "the panel registers itself and is found while hidden";
        return *_manager->settingManager;
    }
    /// Opens the panel and lets its start step run.
    SettingManager& Open(std::shared_ptr<QVConfig> config = std::make_shared<QVConfig>(),
                         const std::function<void(Engine::GameObject&)>& extra = nullptr)
    {
        SettingManager& panel = Build(std::move(config), extra);
        panel.Show();
        scene.Step();
        return panel;
    }
    // Looked up through _manager on each call, so after a relaunch it gives the data of the new
    // framework.
    QVDataManager& Data() { return *_manager->dataManager; }

    static Engine::Color LookOf(const Engine::Button* button)
    {
        return button->GetComponent<Engine::Image>()->color;
    }
    // The switch sits on the button's object or below it, and so is searched for from there, while
    // the tint in LookOf belongs to the button's own Image.
    static bool SwitchOf(const Engine::Button* button)
    {
        return button->GetGameObject().GetComponentInChildren<SwitchView>(true)->IsOn();
    }

    // Set by Build and replaced by the next Build. The object belongs to the engine, and an engine
    // reset leaves this pointer stale until then.
    QVManager* _manager = nullptr;
};

/// One toggle of the panel: its button, its stored name and how to read the setting.
struct ToggleCase {
    const char* name;
    // A pointer to a member names the button without naming a panel, so one table serves the
    // panels of several launches. It is also compared to tell the toggles apart.
    Engine::Ref<Engine::Button> SettingManager::*button;
    const char* storedName;
    bool (QVDataManager::*get)() const;
};

// A toggle added here is covered by both tests that loop over the table, but the left-out test
// also sets one configuration flag per toggle by hand and expects two remaining rows.
const ToggleCase TOGGLES[] = {
    {"sound effects", &SettingManager::bSoundEffect, "SOUNDEFFECT1", &QVDataManager::GetSoundEffect},
    {"music", &SettingManager::bSoundMusic, "SOUNDMUSIC1", &QVDataManager::GetSoundMusic},
    {"vibration", &SettingManager::bVibration, "VIBRATION1", &QVDataManager::GetVibration},
};

TEST_F(SettingManagerTest, StaysHiddenUntilShownAndTheCloseButtonHidesIt)
{
    SettingManager& panel = Build();
    // Two frames pass without the panel being shown, so that a start step running too early would
    // be noticed.
    scene.StepFrames(2);
    EXPECT_FALSE(panel.IsShow());
    EXPECT_FALSE(panel.HasCreated()) << "nothing of the panel runs before it is first opened";

    panel.Show();
    scene.Step();
    EXPECT_TRUE(panel.IsShow());
    // Click reports whether the press was taken, which is why the same call is expected to fail
    // once the panel is hidden.
    ASSERT_TRUE(panel.bClose->Click());
    EXPECT_FALSE(panel.IsShow());
    EXPECT_FALSE(panel.bClose->Click()) << "a hidden panel's buttons take no presses";

    // Opened again, it is wired once only: one press, one toggle.
    panel.Show();
    scene.Step();
    // Had the second opening connected the button again, one press would toggle twice, on to off
    // to on, and the setting would read true.
    ASSERT_TRUE(panel.bSoundEffect->Click());
    EXPECT_FALSE(Data().GetSoundEffect());
}

TEST_F(SettingManagerTest, EachToggleStoresItsSettingAndShowsItOnItsButton)
{
    SettingManager& panel = Open();
    for (const ToggleCase& toggle : TOGGLES) {
        SCOPED_TRACE(toggle.name);
        Engine::Button* button = (panel.*toggle.button).Get();
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->GetGameObject().ActiveInHierarchy());
        EXPECT_EQ(LookOf(button), SettingManager::COLOR_ON);
        EXPECT_TRUE(SwitchOf(button));

        ASSERT_TRUE(button->Click());
        // The fallback of -1 keeps a missing entry apart from a stored 0, so the press must really
        // have written the value.
        EXPECT_EQ(Store().GetInt(toggle.storedName, -1), 0);
        EXPECT_FALSE((Data().*toggle.get)());
        EXPECT_EQ(LookOf(button), SettingManager::COLOR_OFF);
        EXPECT_FALSE(SwitchOf(button));
        // The icon itself says it is off: a greyed badge with a mark over it.
        const SwitchView& look = *button->GetGameObject().GetComponentInChildren<SwitchView>(true);
        ASSERT_TRUE(look.offMark && look.badge);
        EXPECT_TRUE(look.offMark->ActiveSelf());
        EXPECT_EQ(look.badge->color, look.badgeOffColor);

        ASSERT_TRUE(button->Click());
        EXPECT_EQ(Store().GetInt(toggle.storedName, -1), 1);
        EXPECT_EQ(LookOf(button), SettingManager::COLOR_ON);
        EXPECT_TRUE(SwitchOf(button));
        EXPECT_FALSE(look.offMark->ActiveSelf());
        EXPECT_NE(look.badge->color, look.badgeOffColor);
    }
    // The other toggles kept their own settings throughout.
    EXPECT_TRUE(Data().GetSoundEffect() && Data().GetSoundMusic() && Data().GetVibration());
}

TEST_F(SettingManagerTest, OpeningShowsSettingsChangedWhileClosedAndTheNextLaunchKeepsThem)
{
    SettingManager& panel = Open();
    panel.Hide();
    // The change goes to the data and not through the panel, so the button can learn of it just by
    // a refresh on opening.
    Data().ToggleSoundMusic(); // changed elsewhere while the panel was closed
    panel.Show();
    scene.Step();
    EXPECT_EQ(LookOf(panel.bSoundMusic.Get()), SettingManager::COLOR_OFF);
    EXPECT_EQ(LookOf(panel.bSoundEffect.Get()), SettingManager::COLOR_ON);

    ASSERT_TRUE(panel.bVibration->Click());
    // The first panel is destroyed here. Reloading the preferences before the next Open makes the
    // new launch depend on what was saved: music off from the data, vibration off from the button.
    Engine::Application::Instance().ResetEngine();
    prefs.Relaunch();
    SettingManager& next = Open();
    EXPECT_EQ(LookOf(next.bSoundMusic.Get()), SettingManager::COLOR_OFF);
    EXPECT_EQ(LookOf(next.bVibration.Get()), SettingManager::COLOR_OFF);
    EXPECT_EQ(LookOf(next.bSoundEffect.Get()), SettingManager::COLOR_ON);
}

TEST_F(SettingManagerTest, AFeatureTheBuildLeavesOutKeepsItsButtonHiddenAndItsLookUntouched)
{
    for (const ToggleCase& left : TOGGLES) {
        SCOPED_TRACE(left.name);
        // Each pass is a launch of its own, and the framework of the previous pass has to go
        // before another can be built.
        Engine::Application::Instance().ResetEngine();
        auto config = std::make_shared<QVConfig>();
        // Each flag is true unless its button is the one left out. In the music pass that gives
        // sound effects on, music off and vibration on.
        config->SoundEffect = left.button != &SettingManager::bSoundEffect;
        config->SoundMusic = left.button != &SettingManager::bSoundMusic;
        config->Vibration = left.button != &SettingManager::bVibration;
        // The player's stored setting is off; a refresh that looked at it would turn the button grey.
        Store().SetInt(std::string(left.storedName), 0);
        const Engine::Color authored{0.2f, 0.4f, 0.6f, 1.0f};

        SettingManager& panel = Build(config);
        Engine::Button* hidden = (panel.*left.button).Get();
        // Painted before the first opening, so that both the start step and the later refreshes
        // have a chance to overwrite it.
        hidden->GetComponent<Engine::Image>()->color = authored;
        panel.Show();
        scene.Step();
        EXPECT_FALSE(hidden->GetGameObject().ActiveSelf());
        EXPECT_FALSE(hidden->Click());
        EXPECT_TRUE(panel.panelBts->ActiveSelf());

        // Pressing the offered toggles refreshes the panel; the left-out one stays as it was.
        for (const ToggleCase& offered : TOGGLES) {
            // The left-out button was already pressed above without effect; the two others must
            // still work.
            if (offered.button == left.button)
                continue;
            Engine::Button* button = (panel.*offered.button).Get();
            EXPECT_TRUE(button->GetGameObject().ActiveSelf()) << offered.name;
            EXPECT_TRUE(button->Click());
        }
        EXPECT_EQ(LookOf(hidden), authored);
        EXPECT_EQ(Store().GetInt(std::string(left.storedName), -1), 0);

        // The rows close up: the group starts with its first offered row and is two rows high.
        scene.Step();
        Engine::RectTransform* first = nullptr;
        // The table runs in the order of the rows. With sound effects left out, the first offered
        // row is music, and it has to move up to position 0.
        for (const ToggleCase& offered : TOGGLES)
            if (offered.button != left.button && !first)
                first = (panel.*offered.button)->GetComponent<Engine::RectTransform>();
        EXPECT_FLOAT_EQ(first->anchoredPosition.y, 0.0f);
        const float row = first->sizeDelta.y;
        // Two rows fit under 2.5 row heights with some room for spacing, while a group still sized
        // for three rows would not.
        EXPECT_LT(panel.panelBts->GetComponent<Engine::RectTransform>()->sizeDelta.y, 2.5f * row);
        // Removes the values stored by this pass, so the next one starts with just the setting it
        // writes itself.
        Store().DeleteAll();
    }
}

TEST_F(SettingManagerTest, WithNoFeatureAndOneLanguageTheWholeButtonGroupIsHidden)
{
    auto config = std::make_shared<QVConfig>();
    // With the three toggles gone and the language button hidden for want of a second language,
    // the group has nothing left to show.
    config->SoundEffect = config->SoundMusic = config->Vibration = false;
    SettingManager& panel = Open(config);
    ASSERT_EQ(_manager->i18nManager->LanguageCount(), 1);
    EXPECT_FALSE(panel.bLang->GetGameObject().ActiveSelf());
    EXPECT_FALSE(panel.panelBts->ActiveSelf());
    // The panel itself still opens, with its privacy and close buttons.
    EXPECT_TRUE(panel.bDataPrivacy->GetGameObject().ActiveInHierarchy());
    // The close button lies outside the hidden group, so the player can still leave the panel.
    EXPECT_TRUE(panel.bClose->Click());
}

TEST_F(SettingManagerTest, TheLanguageButtonShowsOnlyWithSeveralLanguagesAndCyclesThem)
{
    {
        SettingManager& panel = Open();
        EXPECT_FALSE(panel.bLang->GetGameObject().ActiveSelf()) << "English only: nothing to switch to";
        EXPECT_TRUE(panel.panelBts->ActiveSelf());
    }
    Engine::Application::Instance().ResetEngine();
    // The French texts must be in place before Open, because the languages are found while the
    // framework is built. The sandbox stays alive to the end of the test so that the file remains
    // available.
    ServicesTesting::ResourceSandbox resources;
    resources.Write("Config/Texts_FR.json", ServicesTesting::FRENCH_CATALOGUE);
    SettingManager& panel = Open();
    I18nManager& languages = *_manager->i18nManager;
    ASSERT_EQ(languages.LanguageCount(), 2);
    ASSERT_TRUE(panel.bLang->GetGameObject().ActiveSelf());
    Engine::Image& flag = *panel.iLang;
    EXPECT_EQ(languages.CurrentLanguage(), "EN");
    EXPECT_EQ(flag.sprite, languages.GetCurrentStrite());
    ASSERT_NE(flag.sprite, nullptr);
    // Kept for comparison: the French flag has to differ from it, and the second press has to
    // bring it back.
    const auto english = flag.sprite;
    // The same text object is read in both languages, which shows that a visible label changes
    // without the panel being opened again.
    const auto* title = panel.GetGameObject().GetComponentInChildren<LocalizedText>(true);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->key, "SETTINGS_TITLE");
    EXPECT_EQ(title->GetComponent<Engine::Text>()->text, "Settings");

    ASSERT_TRUE(panel.bLang->Click());
    EXPECT_EQ(languages.CurrentLanguage(), "FR");
    EXPECT_EQ(Store().GetString("LANGUAGE1", ""), "FR");
    EXPECT_NE(flag.sprite, english);
    EXPECT_EQ(flag.sprite, languages.GetCurrentStrite());
    EXPECT_EQ(title->GetComponent<Engine::Text>()->text, "R\u00e9glages");
    // French leaves this one out: the English text stands in.
    const auto* privacy = panel.bDataPrivacy->GetGameObject().GetComponentInChildren<Engine::Text>();
    EXPECT_EQ(privacy->text, "Data privacy");

    // With two languages the cycle is EN, FR, EN, so the second press has to wrap around to the
    // first.
    ASSERT_TRUE(panel.bLang->Click());
    EXPECT_EQ(languages.CurrentLanguage(), "EN");
    EXPECT_EQ(flag.sprite, english);
    EXPECT_EQ(title->GetComponent<Engine::Text>()->text, "Settings");
}

TEST_F(SettingManagerTest, TurningMusicOffStopsItAtOnceAndOnStartsItAgain)
{
    SettingManager& panel = Open();
    SoundManager& sound = *_manager->soundManager;
    std::string error;
    // The clip is made from samples in memory, so the test needs no audio file.
    auto clip = Engine::AudioClip::FromSamples("Theme", 1, 8000, std::vector<int16_t>(8000, 100), error);
    ASSERT_TRUE(clip) << error;
    // PlayMusic looks the clip up by this name, so the entry must exist before the call.
    sound.Library()->musics["Theme"] = clip;
    sound.PlayMusic("Theme", 0.5f);
    ASSERT_EQ(Audio().Sounds().size(), 1u);
    using State = Engine::RecordingAudioBackend::VoiceState;
    ASSERT_EQ(Audio().Sounds()[0].state, State::Playing);

    ASSERT_TRUE(panel.bSoundMusic->Click());
    EXPECT_EQ(Audio().Sounds()[0].state, State::Paused) << "in the same call, not at the next frame";
    // A few more frames make sure that no update starts the music again while the setting is off.
    scene.StepFrames(3);
    EXPECT_EQ(Audio().Sounds()[0].state, State::Paused);
    ASSERT_TRUE(panel.bSoundMusic->Click());
    EXPECT_EQ(Audio().Sounds()[0].state, State::Playing);
    // The backend lists the sounds it was given, so a restart in place of a resume would show up
    // as a second entry.
    EXPECT_EQ(Audio().Sounds().size(), 1u) << "the same music goes on; nothing new is started";
}

TEST_F(SettingManagerTest, TurningVibrationOnGivesOneLightImpactAndTurningItOffNone)
{
    SettingManager& panel = Open();
    // Vibration starts switched on, so the first press turns it off, and the feedback is expected
    // from the second.
    ASSERT_TRUE(panel.bVibration->Click()); // on -> off
    EXPECT_TRUE(HapticsRecorder().Impacts().empty());
    scene.Step();
    ASSERT_TRUE(panel.bVibration->Click()); // off -> on
    // The whole list is compared, so a second impact or a stronger one would fail as well.
    EXPECT_EQ(HapticsRecorder().Strengths(), std::vector<Engine::HapticStrength>{Engine::HapticStrength::Light});

    // The other toggles give no haptic feedback.
    ASSERT_TRUE(panel.bSoundEffect->Click());
    ASSERT_TRUE(panel.bSoundMusic->Click());
    EXPECT_EQ(HapticsRecorder().Impacts().size(), 1u);
}

TEST_F(SettingManagerTest, FingerTapsReachTheTogglesAndTheCloseButton)
{
    // Set before the panel opens, so the layout and the tap positions are based on the same
    // screen.
    Engine::Screen::SetSize(1080, 2340);
    SettingManager& panel = Open();
    // Unlike Click, a tap goes through the input system and is handled during the next frame,
    // hence the step before the checks.
    ServicesTesting::TapOn(*panel.bSoundEffect);
    scene.Step();
    EXPECT_FALSE(Data().GetSoundEffect());
    EXPECT_EQ(LookOf(panel.bSoundEffect.Get()), SettingManager::COLOR_OFF);

    // A tap on the shade around the window presses nothing.
    Engine::Input::SimulateTap({8.0f, 8.0f});
    scene.Step();
    EXPECT_TRUE(panel.IsShow());

    ServicesTesting::TapOn(*panel.bClose);
    scene.Step();
    EXPECT_FALSE(panel.IsShow());
    // Still off after three taps: neither the one on the shade nor the one on the close button
    // reached the toggle a second time.
    EXPECT_FALSE(Data().GetSoundEffect());
}

/// Records what the ads manager would open in the browser.
struct AdsUrls {
    // Static so that the opener, a lambda without captures, can reach it. It outlives the object,
    // which is why the constructor clears it.
    static inline std::vector<std::string> opened;
    AdsUrls()
    {
        opened.clear();
        AdsManager::SetUrlOpener([](const std::string& url) {
            opened.push_back(url);
            // Reports success, so the panel behaves as if the page had opened while no browser is
            // started.
            return true;
        });
    }
    // A null opener takes the recorder out again, so that later tests do not record into this
    // list.
    ~AdsUrls() { AdsManager::SetUrlOpener(nullptr); }
};

TEST_F(SettingManagerTest, DataPrivacyOpensThePolicyPageUnlessTheConsentDialogApplies)
{
    AdsUrls urls;
    // Records the addresses opened without the ads manager, so that the end of the test can show
    // that neither route opened a page.
    ServicesTesting::OpenedUrls direct;
    auto withAds = [](Engine::GameObject& root) {
        Engine::GameObject::Create("AdsManager", &root.GetTransform())->AddComponent<AdsManager>();
    };

    // The ad service has not said the consent dialog applies: the policy page opens.
    SettingManager& panel = Open(std::make_shared<QVConfig>(), withAds);
    ASSERT_TRUE(_manager->adsManager);
    ASSERT_TRUE(panel.bDataPrivacy->Click());
    EXPECT_EQ(AdsUrls::opened, std::vector<std::string>{QVConfig().DATA_PRIVACY_URL});
    EXPECT_FALSE(_manager->gdprManager->IsShow());

    // Where the dialog applies, the consent panel opens over the settings instead.
    Engine::Application::Instance().ResetEngine();
    // The address from the first half is still in the list and would make the last checks fail.
    AdsUrls::opened.clear();
    HouseAdSdk::Settings service;
    service.consentDialogApplies = true;
    // The service must be configured before Open, because the ads manager starts it during the
    // frames that follow. With no delay, a few frames are enough to finish.
    service.initializeSeconds = 0.0f;
    std::string error;
    ASSERT_TRUE(HouseAdSdk::Instance().SetSettings(service, error)) << error;
    SettingManager& again = Open(std::make_shared<QVConfig>(), withAds);
    scene.StepFrames(3);
    ASSERT_TRUE(HouseAdSdk::Instance().IsInitialized());
    ASSERT_TRUE(again.bDataPrivacy->Click());
    EXPECT_TRUE(_manager->gdprManager->IsShow());
    // The settings stay open beneath the consent panel, so the player returns to them after
    // closing it.
    EXPECT_TRUE(again.IsShow());
    EXPECT_TRUE(AdsUrls::opened.empty());
    EXPECT_TRUE(ServicesTesting::OpenedUrls::Urls().empty());
}

TEST_F(SettingManagerTest, WithoutAnAdsManagerDataPrivacyStillOpensThePolicyAndRefusesNonWebAddresses)
{
    {
        // The recorder lives in this block alone; the second half needs the platform's own opener
        // back.
        ServicesTesting::OpenedUrls urls;
        SettingManager& panel = Open();
        ASSERT_FALSE(_manager->adsManager);
        ASSERT_TRUE(panel.bDataPrivacy->Click());
        EXPECT_EQ(ServicesTesting::OpenedUrls::Urls(), std::vector<std::string>{QVConfig().DATA_PRIVACY_URL});
    }
    // No recorder now: the platform's opener is asked, and it opens nothing that is not a web address.
    Engine::Application::Instance().ResetEngine();
    auto config = std::make_shared<QVConfig>();
    // Written straight into the object, because ApplyOverride refuses such a value and the test
    // would not get as far as the opener.
    config->DATA_PRIVACY_URL = "file:///etc/passwd";
    SettingManager& panel = Open(config);
    ASSERT_TRUE(panel.bDataPrivacy->Click());
    EXPECT_TRUE(log.Contains("Refusing to open a non-web address: file:///etc/passwd"));
    // Two lines are expected: the platform says why it refused, and the framework adds its warning
    // that the policy was not shown.
    EXPECT_TRUE(log.Contains("[GameUtils][CONFIG][GDPR] the privacy policy could not be opened"));
    EXPECT_TRUE(panel.IsShow());
}

TEST_F(SettingManagerTest, APrivacyPageThatCannotBeOpenedIsSaidOnThePanel)
{
    // No browser: the opener fails. With the ads manager (the policy page) and without it (the same page).
    for (bool withAds : {true, false}) {
        SCOPED_TRACE(withAds ? "ads manager" : "no ads manager");
        Engine::Application::Instance().ResetEngine();
        // Both openers fail, so the outcome is the same whichever of the two routes the pass
        // takes.
        AdsManager::SetUrlOpener([](const std::string&) { return false; });
        GdprManager::SetUrlOpener([](const std::string&) { return false; });
        auto extra = [withAds](Engine::GameObject& root) {
            if (withAds)
                Engine::GameObject::Create("AdsManager", &root.GetTransform())->AddComponent<AdsManager>();
        };
        auto config = std::make_shared<QVConfig>();
        config->DATA_PRIVACY_URL = "file:///nowhere";
        SettingManager& panel = Open(config, extra);
        ASSERT_TRUE(panel.goNotice && panel.tNotice);
        EXPECT_FALSE(panel.goNotice->ActiveSelf());
        ASSERT_TRUE(panel.bDataPrivacy->Click());
        EXPECT_TRUE(panel.goNotice->ActiveSelf());
        // The note repeats the address, so the player can still find the page by other means.
        EXPECT_EQ(panel.tNotice->GetText(), "Could not open the privacy page. Read it at file:///nowhere");
        // The extra 0.2 seconds carry the clock past the end of the note, so the check does not
        // fall on the exact moment it disappears.
        scene.StepSeconds(SettingManager::NOTICE_SECONDS + 0.2);
        EXPECT_FALSE(panel.goNotice->ActiveSelf()) << "the note goes by itself";
        AdsManager::SetUrlOpener(nullptr);
        GdprManager::SetUrlOpener(nullptr);
    }

    // A page that opens says nothing.
    Engine::Application::Instance().ResetEngine();
    // Created after the loop has removed its failing openers, so that this press meets one that
    // succeeds.
    ServicesTesting::OpenedUrls urls;
    SettingManager& panel = Open();
    ASSERT_TRUE(panel.bDataPrivacy->Click());
    EXPECT_FALSE(panel.goNotice->ActiveSelf());
}

} // namespace
