#include "game/progression/Shortcut.h"

#include "engine/assets/TypeDescription.h"

namespace Quorvel {

QV_REGISTER_COMPONENT(Shortcut)

// No fields of its own.
void Shortcut::Describe(Engine::TypeDescription<Shortcut>&) {}

} // namespace Quorvel
