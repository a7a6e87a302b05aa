#pragma once

#include "game/core/QVBehaviour.h"

#include "engine/assets/Template.h"
#include "engine/assets/TypeDescriptionFwd.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"

#include <vector>

namespace Engine {
class Collider;
class MeshRenderer;
} // namespace Engine

namespace Quorvel {

class Character;

/// An ice sheet across the track. A heavy character cracks it: a quarter of a second later the pieces
/// around it drop, a splash and smoke appear and the character falls through. A light one crosses safely.
class Ice : public QVBehaviour {
    QV_COMPONENT(Ice, QVBehaviour)
public:
    static constexpr float BREAK_DELAY = 0.25f;
    static constexpr float BREAK_RADIUS = 4.0f; // pieces within it of the character drop

    // Set per object.
    Engine::Ref<Engine::GameObject> _fractureContainer; // the pieces, inactive until the break
    Engine::TemplateRef _vfxSplash;
    Engine::TemplateRef _vfxSmoke;

    // Found when the component starts.
    std::vector<Engine::Ref<Engine::GameObject>> _fractures;
    Engine::Ref<Engine::Collider> _col;
    Engine::Ref<Engine::MeshRenderer> _mesh;

    bool FractureEnabled() const { return _fractureEnabled; }

    static void Describe(Engine::TypeDescription<Ice>& d);

protected:
    void OnStart() override;
    void OnTriggerEnter(Engine::Collider& other) override;

private:
    void Break(Engine::GameObject& target, Character& character);
    void SpawnEffect(const Engine::TemplateRef& effect, const Engine::Vector3& position);

    bool _fractureEnabled = false;
};

} // namespace Quorvel
