#pragma once

#include "game/ui/AMenu.h"

#include "engine/scene/Ref.h"

namespace Engine {
class Button;
class Image;
class Text;
} // namespace Engine

namespace Quorvel {

/// The screen of a lost level: how far the run went (a bar and its share) and a word that fits it. Its button
/// leads home, where the same level is waiting again.
class MenuLose final : public AMenu {
    QV_COMPONENT(MenuLose, AMenu)
public:
    /// Set in the scene: continues to the home screen after a lost level.
    Engine::Ref<Engine::Button> bRetry;
    /// Set in the scene (optional): the word for the run, by how far it went.
    Engine::Ref<Engine::Text> tMessage;
    /// Set in the scene (optional): the filled bar of the way done and its share, "62%".
    Engine::Ref<Engine::Image> iProgress;
    Engine::Ref<Engine::Text> tProgress;

    static void Describe(Engine::TypeDescription<MenuLose>& d);

protected:
    void OnEnable() override;
    void OnStart() override;
};

} // namespace Quorvel
