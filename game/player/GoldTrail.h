#pragma once

#include "game/core/QVBehaviour.h"

#include "engine/assets/TypeDescriptionFwd.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"

namespace Quorvel {

/// The trail behind the character while a gold power is in use; hidden until then.
class GoldTrail : public QVBehaviour {
    QV_COMPONENT(GoldTrail, QVBehaviour)
public:
    /// The trail effect object, set in the character template.
    Engine::Ref<Engine::GameObject> trail;

    void Enable(bool enable);

    static void Describe(Engine::TypeDescription<GoldTrail>& d);

protected:
    void OnStart() override;
};

} // namespace Quorvel
