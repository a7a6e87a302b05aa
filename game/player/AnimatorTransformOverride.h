#pragma once

#include "game/core/QVBehaviour.h"

#include "engine/assets/TypeDescriptionFwd.h"
#include "engine/scene/Event.h"

namespace Quorvel {

/// Sits inside the character's model and calls back once per frame after the animation has posed it, so
/// code can override the animated pose (the steering's turn of the character).
class AnimatorTransformOverride : public QVBehaviour {
    QV_COMPONENT(AnimatorTransformOverride, QVBehaviour)
public:
    /// Raised in the after-all-updates step, which comes after the animation and the constraints.
    Engine::Event<> LateUpdateCallback;

protected:
    void OnPostUpdate(float dt) override;
};

} // namespace Quorvel
