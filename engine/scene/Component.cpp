/*
 * Stamps each component with the next process-wide creation index and forwards transform and name
 * lookups to its owning object.
 */
#include "engine/scene/Component.h"

#include "engine/scene/GameObject.h"

namespace Engine {
namespace {
uint64_t g_nextCreationIndex = 1;
}

Component::Component() : _creationIndex(g_nextCreationIndex++) {}

Transform& Component::GetTransform() const { return _gameObject->GetTransform(); }

const std::string& Component::Name() const { return _gameObject->Name(); }

} // namespace Engine
