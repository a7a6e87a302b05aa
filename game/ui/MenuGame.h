#pragma once

#include "game/ui/AMenu.h"

#include "engine/scene/Ref.h"

namespace Engine {
class Button;
class Text;
} // namespace Engine

namespace Quorvel {

class MenuPause;

/// The overlay of a running level: the level being played and the back button, which pauses and offers to
/// abandon the attempt.
class MenuGame final : public AMenu {
    QV_COMPONENT(MenuGame, AMenu)
public:
    /// Set in the scene: leaves the running level for the home screen.
    Engine::Ref<Engine::Button> bBack;
    /// Set in the scene (optional): the pause panel the back button opens, so that leaving asks first. Without
    /// it the back button leaves at once.
    Engine::Ref<MenuPause> pause;
    /// Set in the scene (optional): shows "LEVEL n" while the level runs.
    Engine::Ref<Engine::Text> tLevel;

    static void Describe(Engine::TypeDescription<MenuGame>& d);

protected:
    void OnEnable() override;
    void OnStart() override;
};

} // namespace Quorvel
