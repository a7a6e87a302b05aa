/*
 * Numbers components from one process-wide counter and forwards transform and name queries to the
 * owning object, which must be set first.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"

namespace Engine {
namespace {
uint64_t g_nextCreationIndex = 1;
}

Component::Component() : _creationIndex(g_nextCreationIndex++) {}

Transform& Component::GetTransform() const { return _gameObject->GetTransform(); }

const std::string& Component::Name() const { return _gameObject->Name(); }

} // namespace Engine
