#pragma once

#include "engine/scene/Object.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

class GameObject;
class Transform;
class TypeInfo;

/// Something attached to a game object. Plain components (the transform) have no lifecycle; behaviours do.
class Component : public Object {
public:
    GameObject& GetGameObject() const { return *_gameObject; }
    GameObject* GetGameObjectPtr() const { return _gameObject; }
    Transform& GetTransform() const;
    const std::string& Name() const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    virtual const char* TypeName() const { return "Component"; }
    /// The registered description of this component's run-time type (or of its nearest registered base).
    virtual const TypeInfo* Type() const { return nullptr; }
    /// Which per-frame hooks the run-time type overrides (bits of Hook).
    virtual uint32_t HookMask() const { return 0; }
    /// Lower runs earlier within a stage; ties go by creation order.
    virtual int ExecutionOrder() const { return 0; }

    /// Order of creation across the whole process; the lifecycle's tie-breaker.
    uint64_t CreationIndex() const { return _creationIndex; }

protected:
    Component();

private:
    friend class GameObject;
    friend class Lifecycle;
    GameObject* _gameObject = nullptr;
    uint64_t _creationIndex = 0;
};

} // namespace Engine
