#pragma once

#include "game/services/BaseManager.h"

#include "engine/scene/Ref.h"

#include <map>
#include <string>

namespace Engine {
class AudioSource;
class Transform;
} // namespace Engine

namespace Quorvel::GameUtils {

class SoundResourcesManager;

/// The parameters of one effect request.
struct SoundEffectSetup {
    float delta = 0.03f;        // seconds of game time before the same name and key may start again
    std::string key;            // tells apart independent players of the same effect
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    Engine::Ref<Engine::Transform> spacialParent; // when set: placed at this object and played in 3D
    float spacialMaxDistance = 10.0f;
};

/// The audio source that plays one effect name and key, and the game time before which it is not restarted.
struct SoundElement {
    Engine::Ref<Engine::AudioSource> audioSource;
    float time = 0.0f;
};

/// Plays every sound effect of the game through one reusable audio source per effect name and key, with a
/// repeat guard in game time, and owns the single music player. Nothing plays when the build or the player
/// has switched the feature off.
class SoundManager final : public BaseManager {
    QV_COMPONENT(SoundManager, BaseManager)
public:
    void PlayEffect(const std::string& song, float volume = 1.0f, const std::string& key = "", float delta = 0.03f);
    void PlayEffect(const std::string& song, float volume, float pitch, const std::string& key = "",
                    float delta = 0.03f);
    void PlayEffect(const std::string& song, float volume, float pitch, bool loop, const std::string& key,
                    float delta);
    void PlayEffect(const std::string& song, float volume, float pitch, Engine::Transform* spacialParent,
                    float spacialMaxDistance, bool loop, const std::string& key, float delta);
    void PlayEffect(const std::string& song, const SoundEffectSetup& setup);

    /// Plays the loop on the one music player, made on first use; while the loops are still on their way (a
    /// content package not arrived) it does nothing, so a caller asking each frame starts it once they are in.
    void PlayMusic(const std::string& song, float volume);
    void PauseMusic();
    void UnPauseMusic();
    void StopMusic();
    /// Resumes or pauses the music player to match the player's music setting; never creates it.
    void CheckStartStopMusic();

    /// The effect entry of a name and key, or nullptr before its first play (tests, diagnostics).
    const SoundElement* FindEffect(const std::string& song, const std::string& key = "") const;
    /// The music player, unset before the first PlayMusic that could play.
    Engine::AudioSource* MusicSource() const;
    SoundResourcesManager* Library() const;

protected:
    void OnCreate() override;

private:
    bool EffectsAllowed() const;
    bool MusicAllowed() const;

    Engine::Ref<Engine::AudioSource> _audioSourceMusics;
    std::map<std::string, SoundElement> _effects;
    Engine::Ref<SoundResourcesManager> _rc;
};

} // namespace Quorvel::GameUtils
