#pragma once

#include "game/core/QVBehaviour.h"

#include "engine/assets/Template.h"
#include "engine/assets/TypeDescriptionFwd.h"
#include "engine/base/Color.h"
#include "engine/scene/Ref.h"

namespace Engine {
class Collider;
}

namespace Quorvel {

class Character;

/// A decoy that looks, sounds and bursts like a power pickup but gives nothing: no power, no cry, no colour.
/// Whatever runs into it sets it off, ghost racers included.
class BonusFake : public QVBehaviour {
    QV_COMPONENT(BonusFake, QVBehaviour)
public:
    // Set per object.
    Engine::TemplateRef fxTaken;
    Engine::TemplateRef fxUpgrade;

    void OnTriggerEnter(Engine::Collider& other) override;

    static void Describe(Engine::TypeDescription<BonusFake>& d);

protected:
    void OnStart() override;

private:
    Engine::Ref<Character> _character;
    Engine::Color _color;
};

} // namespace Quorvel
