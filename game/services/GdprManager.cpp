/*
 * Runs the consent panel on a working copy of the two choices. Show loads the copy from the data
 * store, the row buttons flip it, and Close, reached through Save or AcceptAll, writes it back,
 * hides the panel and calls the waiting callers. Flips therefore have no effect outside the panel
 * until the player confirms.
 */
#include "game/services/GdprManager.h"

#include "game/services/AdsManager.h"
#include "game/services/QVConfig.h"
#include "game/services/QVDataManager.h"
#include "game/services/QVManager.h"
#include "game/services/ui/SwitchView.h"

#include "engine/assets/TypeDescription.h"
#include "engine/scene/GameObject.h"
#include "engine/platform/os/Device.h"
#include "engine/ui/Button.h"

#include <utility>

namespace Quorvel::GameUtils {

QV_REGISTER_COMPONENT(GdprManager)
QV_REGISTER_SUB_MANAGER(GdprManager, gdprManager)
QV_REGISTER_CONSENT_PANEL(GdprManager, gdprManager)

namespace {

GdprManager::UrlOpener& Opener()
{
    static GdprManager::UrlOpener opener = nullptr;
    return opener;
}

QVDataManager* Consents()
{
    // Null while there is no framework manager or it has no data manager; Show and Close then skip
    // the store and work with the choices in memory.
    QVManager* manager = BaseManager::QVMANAGER ? BaseManager::QVMANAGER.Get() : QVManager::instance.Get();
    return manager ? manager->dataManager.Get() : nullptr;
}

void ShowSwitch(Engine::Button* row, bool on, bool instant)
{
    if (!row)
        return;
    if (auto* look = row->GetGameObject().GetComponentInChildren<SwitchView>(true))
        look->SetOn(on, instant);
}

} // namespace

void GdprManager::Describe(Engine::TypeDescription<GdprManager>& d)
{
    d.Field("panel", &GdprManager::panel)
        .Field("bAds", &GdprManager::bAds)
        .Field("bAnalytics", &GdprManager::bAnalytics)
        .Field("bAcceptAll", &GdprManager::bAcceptAll)
        .Field("bSave", &GdprManager::bSave)
        .Field("bPrivacyPolicy", &GdprManager::bPrivacyPolicy);
}

void GdprManager::SetUrlOpener(UrlOpener opener)
{
    Opener() = opener;
}

bool GdprManager::OpenPrivacyPolicy(const std::string& url)
{
    if (url.empty()) {
        QVConfig::LogWarning("[GDPR] no privacy-policy address is configured");
        return false;
    }
    // A null slot selects the platform's browser, which is how SetUrlOpener(nullptr) restores the
    // default.
    const UrlOpener opener = Opener() ? Opener() : &Engine::Device::OpenUrl;
    if (!opener(url)) {
        QVConfig::LogWarning("[GDPR] the privacy policy could not be opened: " + url);
        return false;
    }
    return true;
}

void GdprManager::OnCreate()
{
    BaseManager::OnCreate();
    if (Engine::GameObject* screen = panel.Get())
        screen->SetActive(false);
    // Wired here rather than at start: the ads manager may open the panel in the frame the framework starts.
    if (bAds)
        bAds->onClick.Subscribe(this, [this] { SetAdsChoice(!_ads); });
    if (bAnalytics)
        bAnalytics->onClick.Subscribe(this, [this] { SetAnalyticsChoice(!_analytics); });
    if (bAcceptAll)
        bAcceptAll->onClick.Subscribe(this, [this] { AcceptAll(); });
    if (bSave)
        bSave->onClick.Subscribe(this, [this] { Save(); });
    if (bPrivacyPolicy)
        bPrivacyPolicy->onClick.Subscribe(this, [this] { OpenPrivacyPolicy(Config().DATA_PRIVACY_URL); });
}

void GdprManager::Show(std::function<void()> onClosed)
{
    // Queued before the IsShow test, so a caller arriving while the panel is open is answered by
    // the same Close. Empty callbacks are left out because calling an empty std::function throws.
    if (onClosed)
        _pending.push_back(std::move(onClosed));
    if (IsShow())
        return;
    // Reached only when the panel was not showing: reloading while it is open would throw away
    // flips the player has not confirmed yet.
    if (const QVDataManager* data = Consents()) {
        _ads = data->GetGdprAds();
        _analytics = data->GetGdprAnalytics();
    }
    if (Engine::GameObject* screen = panel.Get())
        screen->SetActive(true);
    RefreshSwitches(true);
}

bool GdprManager::IsShow() const
{
    const Engine::GameObject* screen = panel.Get();
    return screen && screen->ActiveInHierarchy();
}

void GdprManager::SetAdsChoice(bool value)
{
    _ads = value;
    RefreshSwitches(false);
}

void GdprManager::SetAnalyticsChoice(bool value)
{
    _analytics = value;
    RefreshSwitches(false);
}

void GdprManager::RefreshSwitches(bool instant)
{
    ShowSwitch(bAds.Get(), _ads, instant);
    ShowSwitch(bAnalytics.Get(), _analytics, instant);
}

void GdprManager::AcceptAll()
{
    _ads = true;
    _analytics = true;
    RefreshSwitches(true);
    Close();
}

void GdprManager::Save()
{
    Close();
}

void GdprManager::Close()
{
    // The order matters to the callbacks: when they run, the store already holds the new choices
    // and the panel is hidden, so a Show made from one of them opens it afresh.
    if (QVDataManager* data = Consents()) {
        data->SetGdprAds(_ads);
        data->SetGdprAnalytics(_analytics);
    }
    if (Engine::GameObject* screen = panel.Get())
        screen->SetActive(false);
    // Taken out first: a caller may open the panel again from its callback.
    std::vector<std::function<void()>> callers = std::exchange(_pending, {});
    // Callers are answered in the order of their Show calls. One that calls Show again lands in
    // the emptied _pending and waits for the next Close, so this loop neither grows nor calls it
    // twice.
    for (std::function<void()>& caller : callers)
        caller();
}

} // namespace Quorvel::GameUtils
