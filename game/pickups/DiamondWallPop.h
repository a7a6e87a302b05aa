#pragma once

#include "game/core/QVBehaviour.h"

#include "engine/assets/TypeDescriptionFwd.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"

namespace Engine {
class Text;
} // namespace Engine

namespace Quorvel {

class BreakableObject;

/// Pays a fixed number of diamonds when the breakable wall on the same object breaks, with a burst of
/// diamonds; its label shows the amount until then.
class DiamondWallPop : public QVBehaviour {
    QV_COMPONENT(DiamondWallPop, QVBehaviour)
public:
    // Set per object.
    Engine::Ref<Engine::GameObject> particle; // shown when the wall breaks
    Engine::Ref<Engine::GameObject> canvas;   // the label's canvas, hidden when the wall breaks
    Engine::Ref<Engine::Text> text;
    /// Found when the component starts.
    Engine::Ref<BreakableObject> breakable;

    int DiamondCount() const { return _diamondCount; }

    static void Describe(Engine::TypeDescription<DiamondWallPop>& d);

protected:
    void OnStart() override;

private:
    void OnBreak();

    int _diamondCount = 1;
};

} // namespace Quorvel
