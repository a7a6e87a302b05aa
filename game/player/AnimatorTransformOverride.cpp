/*
 * Passes the engine's post-update step on to the subscribers of LateUpdateCallback; it changes no
 * pose itself.
 */
#include "game/player/AnimatorTransformOverride.h"

#include "engine/assets/TypeDescription.h"

namespace Quorvel {

QV_REGISTER_COMPONENT(AnimatorTransformOverride)

void AnimatorTransformOverride::OnPostUpdate(float)
{
    LateUpdateCallback.Raise();
}

} // namespace Quorvel
