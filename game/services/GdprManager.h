#pragma once

#include "game/services/BaseManager.h"

#include "engine/scene/Ref.h"

#include <functional>
#include <string>
#include <vector>

namespace Engine {
class Button;
class GameObject;
} // namespace Engine

namespace Quorvel::GameUtils {

/// The framework's consent panel: the player chooses whether ads may be personalised and whether the game
/// may collect analytics. Show() opens it with the stored choices; "Accept all" or "Save my choices" stores
/// both ("GDPR_ADS", "GDPR_ANALYTICS" in the framework's data store), hides the panel and then calls back.
/// The panel can also open the privacy policy in the browser. Reached by the ads manager's data-privacy
/// entry point when the consent dialog applies to the player.
class GdprManager final : public BaseManager {
    QV_COMPONENT(GdprManager, BaseManager)
public:
    /// The consent screen, hidden until Show().
    Engine::Ref<Engine::GameObject> panel;
    /// Rows that flip one choice each; a SwitchView inside a row shows its state.
    Engine::Ref<Engine::Button> bAds;
    Engine::Ref<Engine::Button> bAnalytics;
    Engine::Ref<Engine::Button> bAcceptAll;
    Engine::Ref<Engine::Button> bSave;
    Engine::Ref<Engine::Button> bPrivacyPolicy;

    /// Opens the panel with the stored choices; `onClosed` runs once, after the choices are stored and the
    /// panel is hidden. Asked again while open, the panel stays as it is and every caller is answered.
    void Show(std::function<void()> onClosed);
    bool IsShow() const;

    /// The choices on screen (stored only when the player confirms).
    bool AdsChoice() const { return _ads; }
    bool AnalyticsChoice() const { return _analytics; }
    void SetAdsChoice(bool value);
    void SetAnalyticsChoice(bool value);

    /// Stores the choices on screen, hides the panel and answers the callers (the "Save my choices" button).
    void Save();
    /// Consents to both, then as Save (the "Accept all" button).
    void AcceptAll();

    /// Opens the privacy-policy page in the browser; false with a warning when there is no address or the
    /// browser refused it (only http and https addresses are opened).
    static bool OpenPrivacyPolicy(const std::string& url);
    /// How web addresses are opened: the platform's browser by default. Tests put a recorder in (null restores).
    using UrlOpener = bool (*)(const std::string& url);
    static void SetUrlOpener(UrlOpener opener);

    static void Describe(Engine::TypeDescription<GdprManager>& d);

protected:
    void OnCreate() override;

private:
    void RefreshSwitches(bool instant);
    void Close();

    bool _ads = true;
    bool _analytics = true;
    std::vector<std::function<void()>> _pending;
};

} // namespace Quorvel::GameUtils
