#pragma once

#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine {

class Behaviour;
class Component;
class Scene;
class Transform;
class TypeInfo;

/// A scene object: a name, tag and layer, an active flag, a transform and an ordered list of components.
/// Objects own their components; the scene owns its root objects and each transform its children.
class GameObject final : public Object {
public:
    /// Creates an active object at the end of `parent`'s children, or as the last root of the active scene.
    static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);
    ~GameObject() override;

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    const std::string& Tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return _tag == tag; }
    int Layer() const { return _layer; }
    /// Layers run from 0 to 31; others are refused with an error line.
    void SetLayer(int layer);

    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInHierarchy() const { return _activeInHierarchy; }
    /// Activation runs creation (first time) and enable steps below; deactivation runs disable steps and
    /// stops the routines of every component below.
    void SetActive(bool active);

    Transform& GetTransform() const { return *_transform; }
    Scene* GetScene() const { return _scene; }

    template <class T>
    T* AddComponent();
    /// Adds a component made by a registered type's factory.
    Component* AddComponent(const TypeInfo& type);
    /// Adds an already constructed component (the template loader fills fields before the creation step).
    Component* AddComponent(std::unique_ptr<Component> component);

    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    /// This object first, then descendants depth first in child order; inactive ones only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    /// This object first, then its ancestors.
    template <class T>
    T* GetComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }

    /// First active object with the tag in the loaded scenes, or nullptr.
    static GameObject* FindWithTag(std::string_view tag);
    /// First active object with the name among the loaded scenes' objects, or nullptr.
    static GameObject* Find(std::string_view name);

private:
    friend class Transform;
    friend class Lifecycle;
    friend class Scene;
    GameObject(std::string name, Scene* scene);

    void SetParent(Transform* parent, bool worldPositionStays);
    std::vector<Transform*>& SceneRootTransforms() const;
    static GameObject* FindFirstActive(const std::function<bool(const GameObject&)>& match);
    void RefreshActiveInHierarchy();
    void CollectActivityChanges(std::vector<std::pair<GameObject*, ObjectId>>& changed);
    void AssignScene(Scene* scene);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;

    std::string _name;
    std::string _tag = "Untagged";
    int _layer = 0;
    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    Scene* _scene = nullptr;
    Transform* _transform = nullptr;
    std::vector<std::unique_ptr<Component>> _components;
};


template <class T>
T* GameObject::AddComponent()
{
    return static_cast<T*>(AddComponent(std::unique_ptr<Component>(new T())));
}

template <class T>
T* GameObject::GetComponent() const
{
    for (const auto& component : _components)
        if (auto* typed = dynamic_cast<T*>(component.get()); typed && typed->IsAlive())
            return typed;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const
{
    std::vector<T*> out;
    for (const auto& component : _components)
        if (auto* typed = dynamic_cast<T*>(component.get()); typed && typed->IsAlive())
            out.push_back(typed);
    return out;
}

template <class T>
void GameObject::CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const
{
    if (!includeInactive && !_activeInHierarchy)
        return;
    for (const auto& component : _components)
        if (auto* typed = dynamic_cast<T*>(component.get()); typed && typed->IsAlive()) {
            out.push_back(typed);
            if (firstOnly)
                return;
        }
    for (Transform* child : _transform->Children()) {
        child->GetGameObject().template CollectInChildren<T>(out, includeInactive, firstOnly);
        if (firstOnly && !out.empty())
            return;
    }
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const
{
    std::vector<T*> out;
    CollectInChildren(out, includeInactive, true);
    return out.empty() ? nullptr : out.front();
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const
{
    std::vector<T*> out;
    CollectInChildren(out, includeInactive, false);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const
{
    for (const Transform* t = _transform; t; t = t->Parent())
        if (T* found = t->GetGameObject().GetComponent<T>())
            return found;
    return nullptr;
}

template <class T>
T* Component::GetComponent() const
{
    return _gameObject->GetComponent<T>();
}

template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const
{
    return _gameObject->GetComponentInChildren<T>(includeInactive);
}

template <class T>
T* Component::GetComponentInParent() const
{
    return _gameObject->GetComponentInParent<T>();
}

} // namespace Engine
