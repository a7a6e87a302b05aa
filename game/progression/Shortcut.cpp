/*
 * Registers the Shortcut marker component with the engine and does nothing else.
 */
#include "game/progression/Shortcut.h"

namespace Quorvel {

QV_REGISTER_COMPONENT(Shortcut)

} // namespace Quorvel
