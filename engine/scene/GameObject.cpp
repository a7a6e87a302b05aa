/*
 * Builds scene objects, links them into the transform tree or a scene's root list, and keeps a
 * cached active-in-hierarchy flag in step with the parent chain. Toggling and reparenting both end
 * in RefreshActiveInHierarchy, which updates the flags of the affected subtree and then has
 * Lifecycle create, enable or disable the behaviours there. While Lifecycle is constructing, the
 * flags still change but no steps run. Searches rely on the same cached flag to skip inactive
 * branches.
 */
#include "engine/scene/GameObject.h"

#include "engine/scene/Behaviour.h"
#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "engine/base/TypeInfo.h"
#include "engine/scene/Lifecycle.h"
#include "engine/scene/RoutineRunner.h"

#include <algorithm>

namespace Engine {

GameObject::GameObject(std::string name, Scene* scene) : _name(std::move(name)), _scene(scene)
{
    auto transform = std::unique_ptr<Transform>(new Transform());
    transform->_gameObject = this;
    _transform = transform.get();
    // The transform becomes component 0 and gets its back pointer by hand, since it does not pass
    // through AddComponent.
    _components.push_back(std::move(transform));
}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, Transform* parent)
{
    Scene* scene = parent ? parent->GetGameObject().GetScene() : &Scene::Active();
    auto* object = new GameObject(std::move(name), scene);
    if (parent) {
        parent->AttachChild(object->_transform, parent->ChildCount());
        object->_transform->_parent = parent;
        object->_transform->MarkDirty();
        // Under an inactive parent the new object is inactive in the hierarchy although its own
        // flag is true, so behaviours added to it wait for activation.
        object->_activeInHierarchy = parent->GetGameObject().ActiveInHierarchy();
    } else {
        scene->_roots.push_back(object->_transform);
    }
    return object;
}

void GameObject::SetLayer(int layer)
{
    if (layer < 0 || layer > 31) {
        Log::Error("A game object can only be in one layer. The layer needs to be in the range [0...31]");
        return;
    }
    _layer = layer;
}

Component* GameObject::AddComponent(const TypeInfo& type)
{
    if (!type.create) {
        Log::Error("Cannot add component of abstract type " + type.name);
        return nullptr;
    }
    return AddComponent(type.create());
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component)
{
    Component* raw = component.get();
    raw->_gameObject = this;
    _components.push_back(std::move(component));
    Lifecycle& lifecycle = Lifecycle::Instance();
    // Creation runs at once only on an active object outside construction. Otherwise the behaviour
    // stays uncreated until RefreshActiveInHierarchy or Lifecycle::ActivateTree reaches it.
    if (auto* behaviour = dynamic_cast<Behaviour*>(raw); behaviour && _activeInHierarchy && !lifecycle.IsConstructing())
        lifecycle.RunCreation(*behaviour);
    return raw;
}

void GameObject::SetActive(bool active)
{
    if (_activeSelf == active)
        return;
    _activeSelf = active;
    RefreshActiveInHierarchy();
}

void GameObject::CollectActivityChanges(std::vector<std::pair<GameObject*, ObjectId>>& changed)
{
    const Transform* parent = _transform->Parent();
    const bool now = _activeSelf && (!parent || parent->GetGameObject()._activeInHierarchy);
    // An unchanged object ends the descent, because its children's state derives from the same
    // value. If A is switched off above B, which was already off itself, B does not change and its
    // children are not visited.
    if (now == _activeInHierarchy)
        return;
    _activeInHierarchy = now;
    changed.emplace_back(this, Id());
    for (Transform* child : _transform->Children())
        child->GetGameObject().CollectActivityChanges(changed);
}

void GameObject::RefreshActiveInHierarchy()
{
    // The whole subtree takes its new state first, so a creation or enable step already sees its children active.
    std::vector<std::pair<GameObject*, ObjectId>> changed;
    CollectActivityChanges(changed);
    Lifecycle& lifecycle = Lifecycle::Instance();
    if (changed.empty() || lifecycle.IsConstructing())
        return;
    for (auto& [object, id] : changed) {
        // By index, and checking liveness each time: a step may add components, or destroy or toggle the object.
        for (size_t i = 0; ObjectTable::IsAlive(id) && i < object->_components.size(); ++i) {
            if (object->_destroyRequested)
                break;
            auto* behaviour = dynamic_cast<Behaviour*>(object->_components[i].get());
            if (!behaviour || !behaviour->IsAlive())
                continue;
            // The flag is read afresh rather than remembered from the collection, since an earlier
            // step may have toggled the object back. RunCreation enables the behaviour itself, so
            // only already created ones need Enable here.
            if (object->_activeInHierarchy) {
                if (!behaviour->_created)
                    lifecycle.RunCreation(*behaviour);
                else if (behaviour->_enabled)
                    lifecycle.Enable(*behaviour);
            } else {
                lifecycle.Disable(*behaviour);
                RoutineRunner::Instance().StopRoutines(*behaviour);
            }
        }
    }
}

std::vector<Transform*>& GameObject::SceneRootTransforms() const { return _scene->_roots; }

void GameObject::AssignScene(Scene* scene)
{
    _scene = scene;
    for (Transform* child : _transform->Children())
        child->GetGameObject().AssignScene(scene);
}

void GameObject::SetParent(Transform* parent, bool worldPositionStays)
{
    Transform* self = _transform;
    if (parent == self->_parent)
        return;
    // A cycle in the tree would send AssignScene into endless recursion.
    if (parent && parent->IsChildOf(*self)) {
        Log::Error("Cannot make a game object a child of itself or of its own descendant: " + _name);
        return;
    }
    // The world pose is read while the old parent is still linked; after relinking it would be
    // derived from the new one.
    const Vector3 worldPosition = self->Position();
    const Quaternion worldRotation = self->Rotation();
    const Vector3 worldScale = self->LossyScale();

    if (self->_parent)
        self->_parent->DetachChild(self);
    else
        std::erase(_scene->_roots, self);

    // Unlinking had to come first: AssignScene overwrites _scene, which names the root list the
    // object was just erased from.
    self->_parent = parent;
    if (parent) {
        parent->AttachChild(self, parent->ChildCount());
        AssignScene(parent->GetGameObject()._scene);
    } else {
        _scene->_roots.push_back(self);
    }

    if (worldPositionStays) {
        if (parent) {
            self->_localPosition = parent->InverseTransformPoint(worldPosition);
            // Removes the parent's turn from the world rotation: about one shared axis, 120
            // degrees under a parent at 90 becomes a local 30.
            self->_localRotation = Math::Normalize(glm::inverse(parent->Rotation()) * worldRotation);
            const Vector3 parentScale = parent->LossyScale();
            // Divides per axis: world scale 6 under parent scale 2 gives local 3. A parent axis of
            // zero gives 0 instead of a division by zero.
            self->_localScale = Vector3(parentScale.x != 0.0f ? worldScale.x / parentScale.x : 0.0f,
                                        parentScale.y != 0.0f ? worldScale.y / parentScale.y : 0.0f,
                                        parentScale.z != 0.0f ? worldScale.z / parentScale.z : 0.0f);
        } else {
            self->_localPosition = worldPosition;
            self->_localRotation = worldRotation;
            self->_localScale = worldScale;
        }
    }
    self->_worldDirty = false; // force MarkDirty to descend
    self->MarkDirty();
    // Comes last so that enable and disable steps see the final parent, scene and pose.
    RefreshActiveInHierarchy();
}

GameObject* GameObject::FindFirstActive(const std::function<bool(const GameObject&)>& match)
{
    for (Scene* scene : {&Scene::Active(), &Scene::Persistent()})
        for (GameObject* root : scene->GetRootGameObjects()) {
            std::vector<Transform*> stack{&root->GetTransform()};
            while (!stack.empty()) {
                Transform* t = stack.back();
                stack.pop_back();
                GameObject& object = t->GetGameObject();
                // Skipping an inactive object also skips its subtree, since nothing below it can
                // be active in the hierarchy.
                if (!object._activeInHierarchy)
                    continue;
                if (match(object))
                    return &object;
                // Children go on in reverse so they come off the stack in order: depth first, in child order.
                for (auto it = t->Children().rbegin(); it != t->Children().rend(); ++it)
                    stack.push_back(*it);
            }
        }
    return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag)
{
    return FindFirstActive([tag](const GameObject& object) { return object._tag == tag; });
}

GameObject* GameObject::Find(std::string_view name)
{
    return FindFirstActive([name](const GameObject& object) { return object._name == name; });
}

} // namespace Engine
