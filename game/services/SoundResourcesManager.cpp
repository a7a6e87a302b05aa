#include "game/services/SoundResourcesManager.h"

#include "engine/assets/Resources.h"
#include "engine/assets/TypeDescription.h"
#include "engine/audio/AudioClip.h"
#include "engine/base/Log.h"
#include "engine/platform/os/FileSystem.h"

namespace Quorvel::GameUtils {

QV_REGISTER_COMPONENT(SoundResourcesManager)

std::map<std::string, std::shared_ptr<const Engine::AudioClip>>
SoundResourcesManager::LoadDictionary(const std::string& path)
{
    std::map<std::string, std::shared_ptr<const Engine::AudioClip>> clips;
    // A build without music has no music folder at all: that is an empty library, not an error.
    if (Engine::FileSystem::Exists(Engine::Resources::Root() + "/" + path))
        for (std::shared_ptr<Engine::AudioClip>& clip : Engine::Resources::LoadAll<Engine::AudioClip>(path))
            clips[clip->Name()] = std::move(clip);
    Engine::Log::Info("[" + path + "] : " + std::to_string(clips.size()) + " AudioClip load !");
    return clips;
}

void SoundResourcesManager::OnCreate()
{
    effects = LoadDictionary(EFFECTS_PATH);
    musics = LoadDictionary(MUSICS_PATH);
}

} // namespace Quorvel::GameUtils
