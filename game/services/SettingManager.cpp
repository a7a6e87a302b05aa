/*
 * Keeps the settings panel in step with the framework's data store: a press changes the stored
 * value, and Refresh then redraws the toggles from the store, so no second copy of the settings
 * exists here. OnCreate shows the toggles the build offers, and OnStart decides on the language
 * button, sizes up the group and wires the presses. OnStart relies on OnCreate having run, because
 * it reads the visibility set there. The one piece of state of its own is the notice countdown,
 * which ShowNotice starts, OnUpdate runs down and OnEnable clears.
 */
#include "game/services/SettingManager.h"

#include "game/services/AdsManager.h"
#include "game/services/GdprManager.h"
#include "game/services/I18nManager.h"
#include "game/services/QVConfig.h"
#include "game/services/QVDataManager.h"
#include "game/services/QVManager.h"
#include "game/services/SoundManager.h"
#include "game/services/VibrationManager.h"
#include "game/services/ui/SwitchView.h"

#include "engine/assets/TypeDescription.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/base/Time.h"

namespace Quorvel::GameUtils {

QV_REGISTER_COMPONENT(SettingManager)
QV_REGISTER_SUB_MANAGER(SettingManager, settingManager)

namespace {

// The base class's manager comes first, the framework's own instance second. Both can be unset, so
// callers here check the result for null before using it.
QVManager* Framework()
{
    return BaseManager::QVMANAGER ? BaseManager::QVMANAGER.Get() : QVManager::instance.Get();
}

// Null without a framework or without its data store; a press then changes no setting and Refresh
// leaves the looks alone.
QVDataManager* PlayerSettings()
{
    QVManager* manager = Framework();
    return manager ? manager->dataManager.Get() : nullptr;
}

// Accepts an unset reference, so a scene may leave a button out. The button's whole object is
// switched, its children with it.
void SetButtonActive(Engine::Button* button, bool active)
{
    if (button)
        button->GetGameObject().SetActive(active);
}

// Asks for the button's own flag, not whether it can be seen: under a hidden parent a button that
// is offered still counts. An unset button counts as inactive.
bool IsButtonActive(const Engine::Button* button)
{
    return button && button->GetGameObject().ActiveSelf();
}

/// A toggle's look: its image's colour, and the switch drawn on it when it has one.
void ShowToggle(Engine::Button* button, bool on)
{
    if (!button)
        return;
    if (auto* image = button->GetComponent<Engine::Image>())
        image->color = on ? SettingManager::COLOR_ON : SettingManager::COLOR_OFF;
    if (auto* look = button->GetGameObject().GetComponentInChildren<SwitchView>(true))
        look->SetOn(on);
}

} // namespace

void SettingManager::Describe(Engine::TypeDescription<SettingManager>& d)
{
    d.Field("bClose", &SettingManager::bClose)
        .Field("bDataPrivacy", &SettingManager::bDataPrivacy)
        .Field("bSoundEffect", &SettingManager::bSoundEffect)
        .Field("bSoundMusic", &SettingManager::bSoundMusic)
        .Field("bVibration", &SettingManager::bVibration)
        .Field("bLang", &SettingManager::bLang)
        .Field("panelBts", &SettingManager::panelBts)
        .Field("iLang", &SettingManager::iLang)
        .Field("goNotice", &SettingManager::goNotice)
        .Field("tNotice", &SettingManager::tNotice);
}

void SettingManager::OnCreate()
{
    BaseManager::OnCreate();
    const QVConfig& config = Config();
    // The build's configuration alone decides what is visible. The player's own setting affects
    // only the look, which Refresh draws.
    SetButtonActive(bSoundEffect.Get(), config.SoundEffect);
    SetButtonActive(bSoundMusic.Get(), config.SoundMusic);
    SetButtonActive(bVibration.Get(), config.Vibration);
    // Shown at start only when there is a language to switch to.
    SetButtonActive(bLang.Get(), false);
}

void SettingManager::OnEnable()
{
    // Every opening shows the stored settings, whatever changed them while the panel was closed.
    Refresh();
    // Countdown and note are reset together, so a note cut short by closing the panel does not
    // greet the next opening.
    _notice = 0.0f;
    if (goNotice)
        goNotice->SetActive(false);
}

void SettingManager::OnUpdate(float)
{
    // Zero or less means that no note is running. The countdown stays there once it has run out,
    // so the note is hidden once: with 0.01 s left and a frame of 0.016 s it drops to -0.006 and
    // hides the note, and the next frame returns here.
    if (_notice <= 0.0f)
        return;
    // Real time: the panel is used while the game stands still.
    _notice -= Engine::Time::UnscaledDeltaTime();
    if (_notice <= 0.0f && goNotice)
        goNotice->SetActive(false);
}

// A call while a note is still up replaces its text and starts the full time again. Both
// references may be unset; the countdown then runs without anything to show.
void SettingManager::ShowNotice(const std::string& text)
{
    if (tNotice)
        tNotice->SetText(text);
    if (goNotice)
        goNotice->SetActive(true);
    _notice = NOTICE_SECONDS;
}

void SettingManager::OnStart()
{
    QVManager* manager = Framework();
    I18nManager* languages = manager ? manager->i18nManager.Get() : nullptr;
    // With a single language the button stays hidden, as OnCreate left it, and gets no handler.
    if (languages && languages->LanguageCount() > 1 && bLang) {
        SetButtonActive(bLang.Get(), true);
        ShowLanguageIcon();
        // The managers are looked up at each press instead of being captured. The icon is drawn
        // after the switch, since it shows whichever language is current by then.
        bLang->onClick.Subscribe(this, [this] {
            QVManager* framework = Framework();
            if (I18nManager* i18n = framework ? framework->i18nManager.Get() : nullptr)
                i18n->NextLanguages();
            ShowLanguageIcon();
        });
    }
    // Has to follow the decision on the language button. With sound effects, music and vibration
    // all off in the build, two languages still keep the group visible through bLang, while one
    // language hides it.
    if (Engine::GameObject* group = panelBts.Get())
        group->SetActive(IsButtonActive(bSoundEffect.Get()) || IsButtonActive(bSoundMusic.Get()) ||
                         IsButtonActive(bVibration.Get()) || IsButtonActive(bLang.Get()));
    // Wired here and not in OnEnable, which runs at each opening and would subscribe the same
    // handlers again.
    WireButtons();
    Refresh();
}

void SettingManager::WireButtons()
{
    if (bClose)
        bClose->onClick.Subscribe(this, [this] { Hide(); });
    if (bDataPrivacy)
        bDataPrivacy->onClick.Subscribe(this, [this] { OnDataPrivacy(); });
    if (bSoundEffect)
        bSoundEffect->onClick.Subscribe(this, [this] { OnSoundEffect(); });
    if (bSoundMusic)
        bSoundMusic->onClick.Subscribe(this, [this] { OnSoundMusic(); });
    if (bVibration)
        bVibration->onClick.Subscribe(this, [this] { OnVibration(); });
}

// Activating the object leads to OnEnable, which redraws the toggles, so no Refresh is needed
// here.
void SettingManager::Show()
{
    GetGameObject().SetActive(true);
}

// Nothing has to be applied on closing: each press has already gone to the data store.
void SettingManager::Hide()
{
    GetGameObject().SetActive(false);
}

// An active panel under an inactive parent counts as not shown.
bool SettingManager::IsShow() const
{
    return GetGameObject().ActiveInHierarchy();
}

void SettingManager::ShowLanguageIcon()
{
    QVManager* manager = Framework();
    I18nManager* languages = manager ? manager->i18nManager.Get() : nullptr;
    // Falls back from iLang to the image on the language button. With neither there is no icon to
    // draw, and the call does nothing.
    Engine::Image* icon = iLang ? iLang.Get() : (bLang ? bLang->GetComponent<Engine::Image>() : nullptr);
    if (languages && icon)
        icon->SetSprite(languages->GetCurrentStrite());
}

// Reads settings and writes none, so it can be repeated freely. The handlers call it after their
// change, never before, or the toggle would keep its old look.
void SettingManager::Refresh()
{
    const QVDataManager* settings = PlayerSettings();
    if (!settings)
        return;
    const QVConfig& config = Config();
    // A feature the build does not offer keeps its button as it is: hidden, and its look untouched.
    if (config.SoundEffect)
        ShowToggle(bSoundEffect.Get(), settings->GetSoundEffect());
    if (config.SoundMusic)
        ShowToggle(bSoundMusic.Get(), settings->GetSoundMusic());
    if (config.Vibration)
        ShowToggle(bVibration.Get(), settings->GetVibration());
}

void SettingManager::OnDataPrivacy()
{
    QVManager* manager = Framework();
    bool shown = false;
    // When there is an ads manager its answer is final: a false from DisplayGDPR leads to the
    // notice, not to a second try at opening the policy.
    if (AdsManager* ads = manager ? manager->adsManager.Get() : nullptr)
        shown = ads->DisplayGDPR();
    else // a framework without ads has no consent dialog to offer; the policy itself is still there to read
        shown = GdprManager::OpenPrivacyPolicy(Config().DATA_PRIVACY_URL);
    // No browser came up: say so, and where the policy can be read, instead of a press that does nothing.
    if (!shown) {
        const std::string& url = Config().DATA_PRIVACY_URL;
        ShowNotice(url.empty() ? "The privacy page is not available right now."
                               : "Could not open the privacy page. Read it at " + url);
    }
}

// The change takes hold at the next PlayEffect, which asks the store again.
void SettingManager::OnSoundEffect()
{
    if (QVDataManager* settings = PlayerSettings())
        settings->ToggleSoundEffect();
    Refresh();
}

void SettingManager::OnSoundMusic()
{
    if (QVDataManager* settings = PlayerSettings())
        settings->ToggleSoundMusic();
    // Comes after the toggle because CheckStartStopMusic reads the stored value: switching from on
    // to off stores false first, and the player is then paused. The other way round it would act
    // on the old setting.
    QVManager* manager = Framework();
    if (SoundManager* sound = manager ? manager->soundManager.Get() : nullptr)
        sound->CheckStartStopMusic();
    Refresh();
}

void SettingManager::OnVibration()
{
    if (QVDataManager* settings = PlayerSettings())
        settings->ToggleVibration();
    // Feedback that vibration is now on; the manager stays silent when it was just turned off.
    QVManager* manager = Framework();
    // The empty key shares its repeat guard with other light impacts that have no key, so a press
    // within 0.03 s of one of them gives no second pulse.
    if (VibrationManager* vibration = manager ? manager->vibrationManager.Get() : nullptr)
        vibration->LightImpact(0.03f, "");
    Refresh();
}

} // namespace Quorvel::GameUtils
