#include "engine/assets/SceneLoader.h"

#include "engine/assets/Resources.h"
#include "engine/assets/SceneAsset.h"
#include "engine/base/Log.h"
#include "engine/scene/Scene.h"

namespace Engine {

bool SceneLoader::LoadScene(const std::string& path)
{
    std::string error;
    if (LoadSceneChecked(path, error))
        return true;
    Log::Error(error);
    return false;
}

bool SceneLoader::LoadSceneChecked(const std::string& path, std::string& error)
{
    std::shared_ptr<SceneAsset> scene = Resources::LoadChecked<SceneAsset>(path, error);
    if (!scene)
        return false;
    Scene::Unload(scene->Name());
    // The scene was checked when it loaded, so making it cannot fail on content; SceneAsset logs if it does.
    scene->Instantiate();
    return true;
}

} // namespace Engine
