#pragma once

#include "game/services/BaseManager.h"

#include "engine/base/Color.h"
#include "engine/scene/Ref.h"

namespace Engine {
class Button;
class GameObject;
class Image;
class Text;
} // namespace Engine

namespace Quorvel::GameUtils {

/// The framework's settings panel: toggles for sound effects, music and vibration, the language switch and
/// the data-privacy entry point. The component sits on the panel's own object, which stays hidden until
/// Show(); the toggles the build does not offer (QVConfig) stay hidden, and a toggle's image is white while
/// the player's setting is on and grey while it is off.
class SettingManager final : public BaseManager {
    QV_COMPONENT(SettingManager, BaseManager)
public:
    static constexpr Engine::Color COLOR_ON{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr Engine::Color COLOR_OFF{0.7f, 0.7f, 0.7f, 1.0f};

    Engine::Ref<Engine::Button> bClose;
    Engine::Ref<Engine::Button> bDataPrivacy;
    Engine::Ref<Engine::Button> bSoundEffect;
    Engine::Ref<Engine::Button> bSoundMusic;
    Engine::Ref<Engine::Button> bVibration;
    Engine::Ref<Engine::Button> bLang;
    /// The group holding the toggles; hidden when none of them is offered.
    Engine::Ref<Engine::GameObject> panelBts;
    /// Where the current language's icon goes; the language button's own image when unset.
    Engine::Ref<Engine::Image> iLang;
    /// Optional: the note that says the privacy page could not be opened, and where to read it instead.
    Engine::Ref<Engine::GameObject> goNotice;
    Engine::Ref<Engine::Text> tNotice;
    /// Seconds of real time the note stays.
    static constexpr float NOTICE_SECONDS = 4.0f;

    /// Opens the panel (the home screen's settings button).
    void Show();
    /// Closes it, as its close button does.
    void Hide();
    bool IsShow() const;
    /// Brings the toggles' looks to the player's settings.
    void Refresh();

    static void Describe(Engine::TypeDescription<SettingManager>& d);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnStart() override;
    void OnUpdate(float dt) override;

private:
    void ShowNotice(const std::string& text);

    void WireButtons();
    void ShowLanguageIcon();
    void OnDataPrivacy();
    void OnSoundEffect();
    void OnSoundMusic();
    void OnVibration();

    float _notice = 0.0f;
};

} // namespace Quorvel::GameUtils
