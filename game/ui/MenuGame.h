#pragma once

#include "game/ui/AMenu.h"

#include "engine/scene/Ref.h"

namespace Engine {
class Button;
class Text;
} // namespace Engine

namespace Quorvel {

/// The overlay of a running level: the level being played and the back button that abandons the attempt.
class MenuGame final : public AMenu {
    QV_COMPONENT(MenuGame, AMenu)
public:
    /// Set in the scene: leaves the running level for the home screen.
    Engine::Ref<Engine::Button> bBack;
    /// Set in the scene (optional): shows "LEVEL n" while the level runs.
    Engine::Ref<Engine::Text> tLevel;

    static void Describe(Engine::TypeDescription<MenuGame>& d);

protected:
    void OnEnable() override;
    void OnStart() override;
};

} // namespace Quorvel
