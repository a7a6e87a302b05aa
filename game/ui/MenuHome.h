#pragma once

#include "game/ui/AMenu.h"

#include "engine/scene/Ref.h"

#include <string>

namespace Engine {
class Button;
class Text;
} // namespace Engine

namespace Quorvel {

class Bonuses;

/// The home screen between level attempts: the level about to be played, the play button, the settings
/// button and the skin shop's button. (The diamond count is the score counter at the top of the screen, which every screen shows.)
class MenuHome final : public AMenu {
    QV_COMPONENT(MenuHome, AMenu)
public:
    // Controls of the screen, set in the scene.
    Engine::Ref<Engine::Button> bPlay;
    Engine::Ref<Engine::Button> bSetting;
    Engine::Ref<Engine::Button> bSkins;
    Engine::Ref<Engine::Text> tLevel; // "LEVEL 3"
    /// The bonus choice panel, offered from the second level on; may be left unset (the play button then
    /// always starts the level).
    Engine::Ref<Bonuses> bonuses;

    /// Prepares the screen for the coming attempt; the game calls it on every return home, after the level has
    /// been rebuilt.
    void Init();

    /// The house ad whose button leads to the shop.
    static constexpr const char* SHOP_AD = "shop-runners";

    /// The label of a level number as the screen shows it.
    static std::string LevelLabel(int level);

    static void Describe(Engine::TypeDescription<MenuHome>& d);

protected:
    void OnStart() override;
    void OnPostUpdate(float dt) override;

private:
    void OnPlay();
    void OnSetting();
    void OnSkins();
    static void OpenShop();
};

} // namespace Quorvel
