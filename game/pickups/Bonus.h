#pragma once

#include "game/core/QVBehaviour.h"
#include "game/powers/Power.h"

#include "engine/assets/Template.h"
#include "engine/assets/TypeDescriptionFwd.h"
#include "engine/base/Color.h"
#include "engine/scene/Ref.h"

#include <vector>

namespace Engine {
class Collider;
class GameObject;
} // namespace Engine

namespace Quorvel {

class Character;

/// A power pickup on the track. The character that runs into it turns into the pickup's animal: the pickup
/// bursts in its own colour, an effect plays around the character, "Bonus" and the animal's cry sound, the
/// character takes the pickup's colour, and the pickup is gone. Ghost racers leave it where it is.
///
/// The pickup's first child carries the renderer whose material colour is the pickup's colour.
class Bonus : public QVBehaviour {
    QV_COMPONENT(Bonus, QVBehaviour)
public:
    // Set per object.
    PowerType _powerType = PowerType::Eagle;
    Engine::TemplateRef fxTaken;   // burst left where the pickup stood, tinted on its root
    Engine::TemplateRef fxUpgrade; // plays on the character, tinted on its direct children

    const Engine::Color& PickupColor() const { return _color; }

    /// The effects played after "Bonus" when a pickup of this kind is taken, in order.
    static std::vector<const char*> Cries(PowerType kind);
    /// Takes the pickup when the collider belongs to the real character.
    void OnTriggerEnter(Engine::Collider& other) override;

    static void Describe(Engine::TypeDescription<Bonus>& d);

    /// The pickup colour: the material colour of the renderer on the first child (white without one).
    static Engine::Color ReadColor(const Engine::GameObject& pickup);
    /// The burst where the pickup stands and the effect on the character, both in `color`.
    static void SpawnEffects(const Engine::GameObject& pickup, const Engine::TemplateRef& fxTaken,
                             const Engine::TemplateRef& fxUpgrade, const Engine::Color& color, Character* character,
                             const Engine::Vector3& characterPosition);

protected:
    void OnStart() override;

private:
    Engine::Ref<Character> _character;
    Engine::Color _color;
};

} // namespace Quorvel
