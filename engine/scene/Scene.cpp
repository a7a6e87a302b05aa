/*
 * Keeps the root transforms of the active scene and of the scene that survives loads, both created
 * on first use. An object's scene pointer and the _roots list holding its root must agree, so
 * DontDestroyOnLoad changes both together. The destroy loops end only because a destroyed root
 * leaves _roots.
 */
#include "engine/scene/Scene.h"

#include "engine/scene/GameObject.h"

#include <memory>

namespace Engine {

namespace {
std::unique_ptr<Scene>& ActiveSlot()
{
    static std::unique_ptr<Scene> scene = std::make_unique<Scene>("Untitled");
    return scene;
}
} // namespace

std::vector<GameObject*> Scene::GetRootGameObjects() const
{
    // A copy, so callers may destroy or move roots while walking it.
    std::vector<GameObject*> out;
    out.reserve(_roots.size());
    for (Transform* root : _roots)
        out.push_back(&root->GetGameObject());
    return out;
}

Scene& Scene::Active() { return *ActiveSlot(); }

Scene& Scene::Persistent()
{
    static Scene scene("DontDestroyOnLoad");
    return scene;
}

void Scene::DontDestroyOnLoad(GameObject* object)
{
    if (!object)
        return;
    // Given a child, the whole tree moves, since only roots are listed.
    Transform* root = object->GetTransform().Root();
    GameObject& rootObject = root->GetGameObject();
    if (rootObject.GetScene() == &Persistent())
        return;
    std::erase(rootObject.GetScene()->_roots, root);
    Persistent()._roots.push_back(root);
    rootObject.AssignScene(&Persistent());
}

void Scene::Unload(std::string newName)
{
    Scene& active = Active();
    // Destroy from the last root so the order of the others does not shift under us.
    while (!active._roots.empty())
        Object::DestroyImmediate(&active._roots.back()->GetGameObject());
    active._name = std::move(newName);
}

void Scene::DestroyEverything()
{
    Unload("Untitled");
    Scene& persistent = Persistent();
    while (!persistent._roots.empty())
        Object::DestroyImmediate(&persistent._roots.back()->GetGameObject());
}

} // namespace Engine
