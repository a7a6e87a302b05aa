#include "game/core/QVSingleton.h"

#include "engine/base/TypeInfo.h"

namespace Quorvel {

namespace {

// Every QVSingleton<T> reports the type name "QVSingleton"; its description sits between the single-instance
// kinds and QVBehaviour, so type queries on a score or timer still see a QVBehaviour.
const bool g_registerSingleton = [] {
    Engine::TypeRegistry::Register("QVSingleton").base = &Engine::TypeRegistry::Register("QVBehaviour");
    return true;
}();

} // namespace

} // namespace Quorvel
