/*
 * Registers the RectMask component, which adds no behaviour of its own.
 */
#include "engine/ui/RectMask.h"

#include "engine/assets/TypeDescription.h"

namespace Engine {

QV_REGISTER_COMPONENT(RectMask)

} // namespace Engine
