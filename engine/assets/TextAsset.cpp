/*
 * Registers a loader that reads .txt and .json files whole, without parsing them; a file that
 * cannot be read gives null and an error naming the resource path rather than the full path.
 */
#include "engine/assets/TextAsset.h"

#include "engine/assets/Resources.h"
#include "engine/platform/os/FileSystem.h"

namespace Engine {

namespace {

std::shared_ptr<TextAsset> LoadTextFile(const std::string& fullPath, const std::string& resourcePath,
                                        std::string& error)
{
    std::string text;
    if (!FileSystem::ReadFile(fullPath, text)) {
        error = resourcePath + ": the file cannot be read";
        return nullptr;
    }
    return std::make_shared<TextAsset>(std::move(text));
}

const bool g_registered = [] {
    Resources::RegisterLoader<TextAsset>("text", {".txt", ".json"}, LoadTextFile);
    return true;
}();

} // namespace

} // namespace Engine
