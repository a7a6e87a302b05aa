/*
 * Fills one dictionary of clips per sound folder, at creation if the folder's content is there and
 * otherwise once its package arrives. OnCreate records which folders are pending, loads the others
 * and listens for arrivals only if something is missing. LoadArrived then loads each late folder
 * once and clears its flag. IsWaitingFor reports those flags, which lets a caller tell a late
 * sound from one that does not exist.
 */
#include "game/services/SoundResourcesManager.h"

#include "engine/assets/ContentPackages.h"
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
    // Written for an empty result too, so a missing folder shows up in the log with a count of 0.
    Engine::Log::Info("[" + path + "] : " + std::to_string(clips.size()) + " AudioClip load !");
    return clips;
}

bool SoundResourcesManager::IsWaitingFor(const std::string& path) const
{
    if (path == EFFECTS_PATH)
        return _waitingEffects;
    if (path == MUSICS_PATH)
        return _waitingMusics;
    // A path that is neither of the two folders is not being waited for.
    return false;
}

void SoundResourcesManager::OnCreate()
{
    Engine::ContentPackages& packages = Engine::ContentPackages::Instance();
    // The two folders are tracked separately, so effects can be ready while music is still on its
    // way.
    _waitingEffects = packages.IsPending(EFFECTS_PATH);
    _waitingMusics = packages.IsPending(MUSICS_PATH);
    if (!_waitingEffects)
        effects = LoadDictionary(EFFECTS_PATH);
    if (!_waitingMusics)
        musics = LoadDictionary(MUSICS_PATH);
    if (_waitingEffects || _waitingMusics)
        packages.onArrived.Subscribe(this, [this](const std::string&) { LoadArrived(); });
}

void SoundResourcesManager::LoadArrived()
{
    const Engine::ContentPackages& packages = Engine::ContentPackages::Instance();
    // Runs at the arrival of any package, so each waiting folder is checked again. If the effects
    // come first, they are loaded and the music flag stays set until a later arrival; a folder
    // already loaded is skipped.
    if (_waitingEffects && !packages.IsPending(EFFECTS_PATH)) {
        _waitingEffects = false;
        effects = LoadDictionary(EFFECTS_PATH);
    }
    if (_waitingMusics && !packages.IsPending(MUSICS_PATH)) {
        _waitingMusics = false;
        musics = LoadDictionary(MUSICS_PATH);
    }
}

} // namespace Quorvel::GameUtils
