#pragma once

#include "game/ui/AMenu.h"

#include "engine/scene/Ref.h"

namespace Engine {
class Button;
}

namespace Quorvel {

/// The screen of a lost level. Its button leads home, where the same level is built again.
class MenuLose final : public AMenu {
    QV_COMPONENT(MenuLose, AMenu)
public:
    /// Set in the scene: goes back to the home screen after a lost level, for another try.
    Engine::Ref<Engine::Button> bRetry;

    static void Describe(Engine::TypeDescription<MenuLose>& d);

protected:
    void OnStart() override;
};

} // namespace Quorvel
