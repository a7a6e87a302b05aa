#pragma once

#include "game/ui/AMenu.h"

#include "engine/assets/Template.h"
#include "engine/assets/TypeDescriptionFwd.h"
#include "engine/base/Color.h"
#include "engine/scene/Ref.h"

#include <string>

namespace Engine {
class Button;
class Image;
class Text;
} // namespace Engine

namespace Quorvel {

class MenuSkins;
class SkinManager;

/// One character's button in the shop: its icon, and either its price sticker (for sale) or a lock (only the
/// rewarded unlock gives it) until it is unlocked. Once unlocked, tapping it picks the character; the picked
/// one is tinted. Every frame it shows the saved state, so unlocks made anywhere show at once.
class MenuSkinsButton final : public AMenu {
    QV_COMPONENT(MenuSkinsButton, AMenu)
public:
    // Controls of the button, set in its template.
    Engine::Ref<Engine::Button> bt;           // picks the character
    Engine::Ref<Engine::Button> iSticker;     // the price; buys the character
    Engine::Ref<Engine::Button> iButtonPrice; // a second buy control with the same effect
    Engine::Ref<Engine::Image> iButton;       // background, tinted when picked
    Engine::Ref<Engine::Image> iIcon;
    Engine::Ref<Engine::Image> iLock;
    Engine::Color colorActive = Engine::Color::White();
    /// The price sticker's face when the diamonds are enough, and when they are not.
    Engine::Color colorAffordable = Engine::Color(0.3f, 0.85f, 0.39f, 1.0f);
    Engine::Color colorExpensive = Engine::Color(0.55f, 0.59f, 0.67f, 1.0f);
    /// Set in the template (optional): the note a tap on a price out of reach shows, "Need 35 more".
    Engine::Ref<Engine::GameObject> goNeed;
    Engine::Ref<Engine::Text> tNeed;

    /// Seconds the sticker shakes and the note stays after a tap on a price out of reach.
    static constexpr float SHAKE_SECONDS = 0.4f;
    static constexpr float NEED_SECONDS = 1.6f;

    /// Whether the saved diamonds pay for this character (false when it is not for sale).
    bool IsAffordable() const;
    bool IsShaking() const { return _shake > 0.0f; }
    /// The new character's welcome: the card pops and a burst of stars flies out of it.
    void Celebrate();

    /// Binds the button to a character of the catalogue (the template keeps the entry alive).
    void SetCharacter(const Engine::TemplateRef& character);
    const SkinManager* Character() const { return _character; }

    static void Describe(Engine::TypeDescription<MenuSkinsButton>& d);

protected:
    void OnStart() override;
    void OnEnable() override;
    void OnUpdate(float dt) override;

private:
    void Select();
    void Payment(const std::string& label);
    /// A tap on a price out of reach: the sticker shakes and the note says how many diamonds are missing.
    void Refuse(int missing);
    void Animate();

    Engine::TemplateRef _template;
    const SkinManager* _character = nullptr;
    Engine::Ref<Engine::Text> _tPrice;
    float _shake = 0.0f;
    float _need = 0.0f;
    float _stickerRestX = 0.0f;
    bool _restKnown = false;
};

} // namespace Quorvel
