#pragma once

#include "game/ui/AMenu.h"

#include "engine/scene/Ref.h"

namespace Engine {
class Button;
}

namespace Quorvel {

/// The screen of a won level. Its button leads home, where the next level is waiting.
class MenuWin final : public AMenu {
    QV_COMPONENT(MenuWin, AMenu)
public:
    /// Set in the scene: continues to the home screen after a won level.
    Engine::Ref<Engine::Button> bNext;

    static void Describe(Engine::TypeDescription<MenuWin>& d);

protected:
    void OnStart() override;
};

} // namespace Quorvel
