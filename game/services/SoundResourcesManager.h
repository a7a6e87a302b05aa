#pragma once

#include "engine/assets/TypeDescriptionFwd.h"
#include "engine/scene/Behaviour.h"

#include <map>
#include <memory>
#include <string>

namespace Engine {
class AudioClip;
}

namespace Quorvel::GameUtils {

/// The sound library: every clip under "Sounds/Effects" and "Sounds/Musics", by clip name, loaded when the
/// library is created, or when the content package holding a folder arrives (the browser's page fetches the
/// sounds after its first frame). Until then that dictionary is empty and waiting.
class SoundResourcesManager final : public Engine::Behaviour {
    QV_COMPONENT(SoundResourcesManager, Engine::Behaviour)
public:
    static constexpr const char* EFFECTS_PATH = "Sounds/Effects";
    static constexpr const char* MUSICS_PATH = "Sounds/Musics";

    std::map<std::string, std::shared_ptr<const Engine::AudioClip>> effects;
    std::map<std::string, std::shared_ptr<const Engine::AudioClip>> musics;

    /// Every clip of the folder by name (a later one with the same name replaces an earlier one), then the
    /// line "[folder] : n AudioClip load !". A folder that does not exist gives an empty dictionary.
    static std::map<std::string, std::shared_ptr<const Engine::AudioClip>> LoadDictionary(const std::string& path);

    /// True while the folder's clips are in a content package that has not arrived yet.
    bool IsWaitingFor(const std::string& path) const;

protected:
    void OnCreate() override;

private:
    void LoadArrived();

    bool _waitingEffects = false;
    bool _waitingMusics = false;
};

} // namespace Quorvel::GameUtils
