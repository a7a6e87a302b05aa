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

    /// Binds the button to a character of the catalogue (the template keeps the entry alive).
    void SetCharacter(const Engine::TemplateRef& character);
    const SkinManager* Character() const { return _character; }

    static void Describe(Engine::TypeDescription<MenuSkinsButton>& d);

protected:
    void OnStart() override;
    void OnUpdate(float dt) override;

private:
    void Select();
    void Payment(const std::string& label);

    Engine::TemplateRef _template;
    const SkinManager* _character = nullptr;
    Engine::Ref<Engine::Text> _tPrice;
};

} // namespace Quorvel
