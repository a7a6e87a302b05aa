#pragma once

#include "game/ui/AMenu.h"

#include "engine/core/Ref.h"

namespace Engine {
class Button;
}

namespace Quorvel {

/// The overlay of a running level: the back button that abandons the attempt.
class MenuGame final : public AMenu {
    QV_COMPONENT(MenuGame, AMenu)
public:
    /// Set in the scene: leaves the running level for the home screen.
    Engine::Ref<Engine::Button> bBack;

    static void Describe(Engine::TypeDescription<MenuGame>& d);

protected:
    void OnStart() override;
};

} // namespace Quorvel
