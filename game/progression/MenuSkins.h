#pragma once

#include "game/ui/AMenu.h"

#include "engine/assets/Template.h"
#include "engine/assets/TypeDescriptionFwd.h"
#include "engine/scene/Ref.h"

#include <vector>

namespace Engine {
class Button;
class Text;
class Transform;
} // namespace Engine

namespace Quorvel {

class MenuSkinsButton;

/// The skin shop, shown over the home screen: one button per character of the catalogue in a two-column grid,
/// the player's diamonds, and a button that unlocks a random locked character for a rewarded video. After a
/// purchase its counter runs down from the old amount to the new one.
class MenuSkins final : public AMenu {
    QV_COMPONENT(MenuSkins, AMenu)
public:
    /// Height of one grid row, canvas units.
    static constexpr float ROW_HEIGHT = 355.0f;

    // Set in the scene.
    Engine::Ref<Engine::Button> bBack;
    Engine::Ref<Engine::Button> bUnlock;
    Engine::Ref<MenuSkinsButton> pfButton; // the button lying in the grid; it becomes the hidden model
    Engine::TemplateRef pfButtonTemplate;  // what the buttons are built from (pfButton is an instance of it)
    Engine::Ref<Engine::Text> tGem;
    int timePrice = 1; // seconds the counter takes to run down

    // The counter animation, started by a purchase.
    int costPrice = 0;
    float valuePrice = 0.0f;
    float timeAnimation = 0.0f; // from 1 down to 0; runs while above 0

    void Display() override;
    /// Shows the saved diamonds.
    void UpdateGem();
    /// One step of the counter animation.
    void AnimationPayment();
    /// Starts the counter animation for a purchase of `cost` made from `savedBefore` diamonds.
    void StartPaymentAnimation(int cost, int savedBefore);
    std::vector<MenuSkinsButton*> GetMenuSkinsButtons() const;

    static void Describe(Engine::TypeDescription<MenuSkins>& d);

protected:
    void OnStart() override;
    void OnUpdate(float dt) override;

private:
    void UpdateBtUnlock();
    void OnBack();
    void OnUnlock();
    void OnUnlockVideo(bool completed);
    void BuildGrid();

    Engine::Ref<Engine::Transform> _tGrid;
};

} // namespace Quorvel
