#pragma once

#include "game/core/QVBehaviour.h"

#include "engine/scene/Ref.h"

namespace Engine {
class Animator;
} // namespace Engine

namespace Quorvel {

class ChestBonus;

/// The chest at the end of a level. The character's win at the finish opens it instead of winning at once:
/// the chest shakes, then its ChestBonus reveals the next power (or ChestDiamond pays out) and sets the win.
class Chest final : public QVBehaviour {
    QV_COMPONENT(Chest, QVBehaviour)
public:
    static constexpr float SHAKE_TIME = 0.5f;

    /// Shakes the chest for half a second, then plays the reveal.
    void Open();
    /// Fires the "Open" trigger of the chest's animation: the lid swings up.
    void OpenAnim();

    bool IsOpening() const { return _opening; }

    static void Describe(Engine::TypeDescription<Chest>& d);

protected:
    void OnStart() override;

private:
    Engine::Ref<Engine::Animator> _anim;
    Engine::Ref<ChestBonus> _bonus;
    bool _opening = false;
};

} // namespace Quorvel
