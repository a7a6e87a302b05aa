#pragma once

#include "engine/scene/FrameSystem.h"
#include "engine/audio/AudioBackend.h"
#include "engine/scene/Ref.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Engine {

class AudioClip;
class AudioListener;
class AudioSource;
class RecordingAudioBackend;

/// Plays the scene's audio sources through one backend. Voices keep their own clocks in game time (so a clip
/// ends after its length of game time, whatever the device does), follow their source's transform and are
/// heard from the first enabled listener. Runs once a frame at the render stage: moves voices on, ends the
/// finished ones and sends changed settings and the listener's pose to the backend.
///
/// Headless runs start with the recording backend; the window picks a device backend with UseBackend.
class AudioSystem final : public FrameSystem {
public:
    /// Turns a content path ("Sounds/Musics/Theme") into a clip; sets `error` and answers nullptr when it cannot.
    using ClipResolver = std::function<std::shared_ptr<const AudioClip>(const std::string& path, std::string& error)>;

    /// After everything else at the render stage: audio reads poses that nothing changes later in the frame.

    static AudioSystem& Instance();
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    /// Replaces the backend (nullptr means the null backend). Voices that are playing carry over.
    void UseBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend& Backend() const { return *_backend; }
    /// The backend when it is the recording one, else nullptr.
    RecordingAudioBackend* Recorder() const;

    /// How the "clip" paths of audio sources become clips. Without one, a path is a resource path loaded through
    /// Resources ("Sounds/Musics/Theme"), or a WAV file under the folder given to SetResourceFolder; each loaded once.
    void SetClipResolver(ClipResolver resolver);
    void SetResourceFolder(std::string folder);
    std::shared_ptr<const AudioClip> ResolveClip(const std::string& path, std::string& error);

    /// The listener sounds are heard from: the first enabled one, or nullptr (then the world origin).
    AudioListener* ActiveListener() const;
    /// Voices playing or paused, one-shots included.
    std::size_t VoiceCount() const { return _voices.size(); }
    bool IsOutputPaused() const { return _outputPaused; }

    void OnStage(FrameStage stage) override;
    void OnEngineReset() override;

private:
    friend class AudioSource;
    friend class AudioListener;

    struct Voice {
        VoiceId id = 0;
        Ref<AudioSource> source;
        const AudioSource* owner = nullptr; // identity only, for matching after the source is gone
        std::shared_ptr<const AudioClip> clip;
        float volumeScale = 1.0f;
        bool oneShot = false;
        bool paused = false;
        double time = 0.0;          // seconds into the clip
        std::uint64_t startFrame = 0;
        VoiceParams sent;           // what the backend has
    };

    AudioSystem();

    VoiceId StartVoice(AudioSource& source, std::shared_ptr<const AudioClip> clip, float volumeScale, bool oneShot,
                       float offset);
    void StopVoices(const AudioSource& source, bool mainOnly);
    void PauseVoices(const AudioSource& source);
    void ResumeVoices(const AudioSource& source);
    bool IsPlaying(const AudioSource& source) const;
    Voice* MainVoice(const AudioSource& source);
    const Voice* MainVoice(const AudioSource& source) const;
    void SeekMainVoice(const AudioSource& source, float seconds);

    void AddListener(AudioListener& listener);
    void RemoveListener(const AudioListener& listener);
    void SetOutputPaused(bool paused);

    /// Moves a voice on by one frame; false when it has ended (the backend is told).
    bool Advance(Voice& voice, const Vector3& listenerPosition, double dt, std::uint64_t frame);
    VoiceParams ComputeParams(const AudioSource& source, const Voice& voice, const Vector3& listenerPosition) const;
    Vector3 ListenerPosition() const;
    void SendListenerIfMoved();

    std::unique_ptr<AudioBackend> _backend;
    std::vector<Voice> _voices; // in start order
    VoiceId _nextVoiceId = 1;
    std::vector<Ref<AudioListener>> _listeners; // in enable order
    const AudioListener* _sentListener = nullptr;
    std::uint32_t _sentListenerVersion = 0;
    bool _listenerSent = false;
    bool _outputPaused = false;
    bool _warnedNoListener = false;

    ClipResolver _resolver;
    std::string _resourceFolder;
    std::unordered_map<std::string, std::shared_ptr<const AudioClip>> _clipCache;
};

} // namespace Engine
