#pragma once

#include "game/core/QVBehaviour.h"
#include "game/pickups/BonusManager.h"

#include "engine/base/Color.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"

namespace Engine {
class Image;
} // namespace Engine

namespace Quorvel {

/// One offer of the bonus choice panel, on its button: the bonus it offers, its weight in the draw and the marker
/// shown once it is bought. The button can be pressed only while a rewarded video is ready.
class BonusActivation final : public QVBehaviour {
    QV_COMPONENT(BonusActivation, QVBehaviour)
public:
    BonusManager::Bonus bonus = BonusManager::Bonus::None;
    int chance = 10;
    Engine::Ref<Engine::GameObject> active;

    /// Bought: the button turns green and the marker shows.
    void Activated();
    void Reset();

    static void Describe(Engine::TypeDescription<BonusActivation>& d);

protected:
    void OnCreate() override;
    void OnUpdate(float dt) override;

private:
    Engine::Color _greenColor{0.0f, 1.0f, 0.0f, 1.0f};
    Engine::Ref<Engine::Image> _image;
};

} // namespace Quorvel
