#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class GameObject;
class Transform;

/// A loaded scene: its name and its root objects in order. There is one active scene, plus the scene of
/// objects that survive scene loads.
class Scene {
public:
    explicit Scene(std::string name) : _name(std::move(name)) {}

    const std::string& Name() const { return _name; }
    std::vector<GameObject*> GetRootGameObjects() const;
    size_t RootCount() const { return _roots.size(); }

    static Scene& Active();
    static Scene& Persistent();
    /// Moves a root object (and so its subtree) into the scene that survives loads.
    static void DontDestroyOnLoad(GameObject* object);
    /// Destroys every object of the active scene at once and renames it; what survives loads stays.
    static void Unload(std::string newName);
    /// Destroys every object of both scenes at once (tests, shutdown).
    static void DestroyEverything();

    /// Components of a type on the objects of the loaded scenes, roots in order, depth first.
    template <class T>
    static std::vector<T*> FindObjectsOfType(bool includeInactive = false);
    template <class T>
    static T* FindObjectOfType(bool includeInactive = false);

private:
    friend class GameObject;
    friend class Transform;
    std::string _name;
    std::vector<Transform*> _roots;
};

} // namespace Engine

#include "engine/scene/GameObject.h"

namespace Engine {

template <class T>
std::vector<T*> Scene::FindObjectsOfType(bool includeInactive)
{
    std::vector<T*> out;
    for (Scene* scene : {&Active(), &Persistent()})
        for (GameObject* root : scene->GetRootGameObjects()) {
            std::vector<T*> found = root->GetComponentsInChildren<T>(includeInactive);
            out.insert(out.end(), found.begin(), found.end());
        }
    return out;
}

template <class T>
T* Scene::FindObjectOfType(bool includeInactive)
{
    for (Scene* scene : {&Active(), &Persistent()})
        for (GameObject* root : scene->GetRootGameObjects())
            if (T* found = root->GetComponentInChildren<T>(includeInactive))
                return found;
    return nullptr;
}

} // namespace Engine
