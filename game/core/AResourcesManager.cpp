/*
 * Holds the type-independent half of resource loading: the header's templates load the typed
 * resources and call in here for the numbered walk, the folder test, names and log lines.
 * Unloading is deferred through a flag, so several requests before an update cost one unload.
 */
#include "game/core/AResourcesManager.h"

#include "engine/assets/TypeDescription.h"
#include "engine/platform/os/FileSystem.h"

namespace Quorvel {

QV_REGISTER_COMPONENT(AResourcesManager)

int AResourcesManager::LoadSequence(const std::string& path, int startIndex, const char* typeName,
                                    const std::function<bool(const std::string& resourcePath)>& loadOne)
{
    int count = 0;
    // The first gap ends the walk: from 1, with Map1, Map2 and Map4 present, it stops at Map3 and
    // returns 2.
    for (int i = startIndex; loadOne(path + std::to_string(i)); ++i)
        ++count;
    LogLoaded(path, static_cast<size_t>(count), typeName);
    return count;
}

void AResourcesManager::LogLoaded(const std::string& path, size_t count, const char* typeName)
{
    Engine::Log::Info("[" + path + "] : " + std::to_string(count) + " " + typeName + " load !");
}

bool AResourcesManager::FolderExists(const std::string& path)
{
    // An empty path tests the resource root itself, without a trailing slash.
    return Engine::FileSystem::Exists(Engine::Resources::Root() + (path.empty() ? "" : "/" + path));
}

std::string AResourcesManager::FileName(const std::string& resourcePath)
{
    const size_t slash = resourcePath.rfind('/');
    return slash == std::string::npos ? resourcePath : resourcePath.substr(slash + 1);
}

void AResourcesManager::LogJsonNotFound(const std::string& file)
{
    Engine::Log::Info("[ JSON: " + file + " not found !");
}

void AResourcesManager::UnloadUnusedAssets()
{
    _needUnload = true;
}

void AResourcesManager::DebugCheckNbResources(const std::string& path, int nb)
{
    (void)path;
    (void)nb;
}

void AResourcesManager::OnUpdate(float dt)
{
    (void)dt;
    if (!_needUnload)
        return;
    // Cleared before unloading, so a request raised during the unload would survive until the next
    // update.
    _needUnload = false;
    Engine::Resources::UnloadUnused();
}

} // namespace Quorvel
