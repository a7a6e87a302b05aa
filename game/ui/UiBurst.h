#pragma once

#include "game/core/QVBehaviour.h"

#include "engine/base/Math.h"

#include <vector>

namespace Engine {
class RectTransform;
class Text;
} // namespace Engine

namespace Quorvel {

/// A celebration on the interface: a burst of coloured stars thrown out of a control (a bought or unlocked
/// character's card), falling and fading over LIFETIME seconds of real time, then gone. Spawned over the
/// control, it takes no presses.
class UiBurst final : public QVBehaviour {
    QV_COMPONENT(UiBurst, QVBehaviour)
public:
    static constexpr float LIFETIME = 0.9f;
    static constexpr int COUNT = 14;

    /// Throws a burst out of the middle of `parent`; returns it (it removes itself).
    static UiBurst* Spawn(Engine::GameObject& parent);

    static void Describe(Engine::TypeDescription<UiBurst>& d);

protected:
    void OnUpdate(float dt) override;

private:
    struct Star {
        Engine::RectTransform* rect = nullptr;
        Engine::Text* text = nullptr;
        Engine::Vector2 velocity{0.0f};
    };
    std::vector<Star> _stars;
    float _age = 0.0f;
};

} // namespace Quorvel
