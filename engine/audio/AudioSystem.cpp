/*
 * Keeps the list of live voices and mirrors it to the backend. Calls from sources start, pause,
 * seek and stop voices at once, changing list and backend together. At each render stage OnStage
 * sends the listener's pose, moves every voice's clock on, recomputes its settings and passes on
 * only what changed. Because the list holds clip, time and last sent settings, a new backend can
 * be filled from it alone. A voice's Ref tells whether its source still exists; the raw owner
 * pointer is only compared, never followed.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/assets/Resources.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/base/Log.h"
#include "engine/base/Time.h"

#include <algorithm>
#include <cmath>

namespace Engine {

AudioSystem& AudioSystem::Instance()
{
    static AudioSystem system;
    return system;
}

AudioSystem::AudioSystem() : _backend(std::make_unique<RecordingAudioBackend>()) {}

AudioSystem::~AudioSystem() = default;

void AudioSystem::UseBackend(std::unique_ptr<AudioBackend> backend)
{
    if (!backend)
        backend = std::make_unique<NullAudioBackend>();
    _backend->Reset();
    _backend = std::move(backend);
    // The new backend has no pose yet; without clearing this flag an unmoved listener would count
    // as already sent.
    _listenerSent = false;
    SendListenerIfMoved();
    _backend->SetOutputPaused(_outputPaused);
    for (const Voice& voice : _voices) {
        // Each voice starts at its current time with the settings last sent. Start takes no paused
        // state, so a paused voice is started and then paused.
        _backend->Start(voice.id, voice.clip, voice.sent, static_cast<float>(voice.time), voice.oneShot);
        if (voice.paused)
            _backend->Pause(voice.id);
    }
}

RecordingAudioBackend* AudioSystem::Recorder() const { return dynamic_cast<RecordingAudioBackend*>(_backend.get()); }

void AudioSystem::SetClipResolver(ClipResolver resolver) { _resolver = std::move(resolver); }

void AudioSystem::SetResourceFolder(std::string folder)
{
    _resourceFolder = std::move(folder);
    // Cache keys are paths without the folder, so old entries would answer for files of the new
    // folder.
    _clipCache.clear();
}

std::shared_ptr<const AudioClip> AudioSystem::ResolveClip(const std::string& path, std::string& error)
{
    // A custom resolver is asked on each call; its results do not enter the cache.
    if (_resolver)
        return _resolver(path, error);
    if (auto it = _clipCache.find(path); it != _clipCache.end())
        return it->second;
    if (_resourceFolder.empty()) {
        // The game's resources, wherever their root is (tests and packaged builds move it).
        std::shared_ptr<const AudioClip> clip = Resources::LoadChecked<AudioClip>(path, error);
        if (clip)
            _clipCache.emplace(path, clip);
        return clip;
    }
    const std::size_t slash = path.find_last_of("/\\");
    // Only a dot after the last slash counts as an extension: "Pack.v1/Theme" still gets ".wav",
    // while "Pack/Theme.wav" is left as it is.
    const bool hasExtension = path.find('.', slash == std::string::npos ? 0 : slash + 1) != std::string::npos;
    const std::string file = _resourceFolder + "/" + path + (hasExtension ? "" : ".wav");
    std::shared_ptr<const AudioClip> clip = AudioClip::LoadFromFile(file, error);
    // Failures are not cached, so a later request for the same path tries the file again.
    if (clip)
        _clipCache.emplace(path, clip);
    return clip;
}

AudioListener* AudioSystem::ActiveListener() const
{
    for (const Ref<AudioListener>& listener : _listeners)
        if (AudioListener* l = listener.Get(); l && l->IsActiveAndEnabled())
            return l;
    return nullptr;
}

Vector3 AudioSystem::ListenerPosition() const
{
    const AudioListener* listener = ActiveListener();
    return listener ? listener->GetTransform().Position() : Vector3(0.0f);
}

void AudioSystem::SendListenerIfMoved()
{
    const AudioListener* listener = ActiveListener();
    const std::uint32_t version = listener ? listener->GetTransform().WorldVersion() : 0;
    // The pointer is compared along with the version, since two listeners may carry equal version
    // numbers.
    if (_listenerSent && listener == _sentListener && version == _sentListenerVersion)
        return;
    _listenerSent = true;
    _sentListener = listener;
    _sentListenerVersion = version;
    if (listener)
        _backend->SetListener(listener->GetTransform().Position(), listener->GetTransform().Rotation());
    else
        _backend->SetListener(Vector3(0.0f), Math::Identity());
}

VoiceParams AudioSystem::ComputeParams(const AudioSource& source, const Voice& voice,
                                       const Vector3& listenerPosition) const
{
    VoiceParams params;
    // The source's volume is limited to 0..1, but the scale only has a lower bound: volume 0.5
    // with scale 3 gives 1.5.
    params.volume = Math::Clamp01(source.volume) * std::max(0.0f, voice.volumeScale);
    params.pitch = Math::Clamp(source.pitch, 0.0f, 3.0f);
    params.loop = !voice.oneShot && source.loop;
    const float blend = Math::Clamp01(source.spatialBlend);
    params.spatial = blend > 0.0f;
    params.position = source.GetTransform().Position();
    if (params.spatial) {
        const float distance = glm::length(params.position - listenerPosition);
        const float rolloff = AudioSource::DistanceAttenuation(distance, source.minDistance, source.maxDistance);
        // Blends between no rolloff and full rolloff. With blend 0.5 and rolloff 0.2 this is 1 +
        // 0.5 * (0.2 - 1) = 0.6.
        params.attenuation = 1.0f + blend * (rolloff - 1.0f);
    }
    return params;
}

VoiceId AudioSystem::StartVoice(AudioSource& source, std::shared_ptr<const AudioClip> clip, float volumeScale,
                                bool oneShot, float offset)
{
    // Ids count up from 1, so 0 can stand for "no voice started".
    if (!clip)
        return 0;
    Voice voice;
    voice.id = _nextVoiceId++;
    voice.source = &source;
    voice.owner = &source;
    voice.clip = std::move(clip);
    voice.volumeScale = volumeScale;
    voice.oneShot = oneShot;
    voice.time = std::clamp(static_cast<double>(offset), 0.0, static_cast<double>(voice.clip->Length()));
    voice.startFrame = Time::FrameCount();
    // Comes after the fields above are filled, because ComputeParams reads the voice's scale and
    // one-shot flag.
    voice.sent = ComputeParams(source, voice, ListenerPosition());
    if (voice.sent.spatial && !ActiveListener() && !_warnedNoListener) {
        _warnedNoListener = true;
        Log::Warning("Audio: no enabled AudioListener in the scene; 3D sounds are heard from the world origin");
    }
    // The backend gets the current pose before Start, so the voice does not begin relative to an
    // outdated listener.
    SendListenerIfMoved();
    _backend->Start(voice.id, voice.clip, voice.sent, static_cast<float>(voice.time), oneShot);
    _voices.push_back(std::move(voice));
    return _voices.back().id;
}

void AudioSystem::StopVoices(const AudioSource& source, bool mainOnly)
{
    std::erase_if(_voices, [&](const Voice& voice) {
        if (voice.owner != &source || (mainOnly && voice.oneShot))
            return false;
        _backend->Stop(voice.id);
        return true;
    });
}

void AudioSystem::PauseVoices(const AudioSource& source)
{
    for (Voice& voice : _voices)
        if (voice.owner == &source && !voice.paused) {
            voice.paused = true;
            _backend->Pause(voice.id);
        }
}

void AudioSystem::ResumeVoices(const AudioSource& source)
{
    for (Voice& voice : _voices)
        if (voice.owner == &source && voice.paused) {
            voice.paused = false;
            _backend->Resume(voice.id);
        }
}

bool AudioSystem::IsPlaying(const AudioSource& source) const
{
    return std::any_of(_voices.begin(), _voices.end(),
                       [&](const Voice& voice) { return voice.owner == &source && !voice.paused; });
}

AudioSystem::Voice* AudioSystem::MainVoice(const AudioSource& source)
{
    // The first match is enough: Play stops the old main voice before starting another, so a
    // source has at most one. The pointer holds only until the voice list changes.
    for (Voice& voice : _voices)
        if (voice.owner == &source && !voice.oneShot)
            return &voice;
    return nullptr;
}

const AudioSystem::Voice* AudioSystem::MainVoice(const AudioSource& source) const
{
    return const_cast<AudioSystem*>(this)->MainVoice(source);
}

void AudioSystem::SeekMainVoice(const AudioSource& source, float seconds)
{
    if (Voice* voice = MainVoice(source)) {
        // The range is not checked here; AudioSource::SetTime clamps to the clip's length first.
        voice->time = seconds;
        _backend->Seek(voice->id, seconds);
    }
}

void AudioSystem::AddListener(AudioListener& listener)
{
    // Removing first prevents duplicates and puts a listener that is enabled again at the end of
    // the order. It also drops unset references.
    RemoveListener(listener);
    _listeners.emplace_back(&listener);
}

void AudioSystem::RemoveListener(const AudioListener& listener)
{
    std::erase_if(_listeners, [&](const Ref<AudioListener>& l) { return !l.IsSet() || l.Get() == &listener; });
}

void AudioSystem::SetOutputPaused(bool paused)
{
    if (paused == _outputPaused)
        return;
    _outputPaused = paused;
    _backend->SetOutputPaused(paused);
}

bool AudioSystem::Advance(Voice& voice, const Vector3& listenerPosition, double dt, std::uint64_t frame)
{
    const AudioSource* source = voice.source.Get();
    if (!source) {
        _backend->Stop(voice.id);
        return false;
    }
    const VoiceParams params = ComputeParams(*source, voice, listenerPosition);
    // A voice started during this frame has not played yet: its clock starts with the next frame.
    if (!voice.paused && voice.startFrame != frame)
        voice.time += dt * params.pitch;
    const double length = voice.clip->Length();
    // Also reached by a paused voice that was moved to its end. Finish reports a natural end,
    // where Stop reports a voice cut off.
    if (!params.loop && voice.time >= length) {
        _backend->Finish(voice.id);
        return false;
    }
    // Keeps the overshoot: a 2 s clip at 2.25 s continues at 0.25 s. An empty clip gets 0, since
    // fmod with a zero divisor gives NaN. No Seek is sent for the wrap.
    if (params.loop && voice.time >= length)
        voice.time = length > 0.0 ? std::fmod(voice.time, length) : 0.0;
    if (!(params == voice.sent)) {
        voice.sent = params;
        _backend->Update(voice.id, params);
    }
    return true;
}

void AudioSystem::OnStage(FrameStage stage)
{
    if (stage != FrameStage::Render)
        return;
    SendListenerIfMoved();
    const Vector3 listenerPosition = ListenerPosition();
    const double dt = Time::DeltaTime();
    const std::uint64_t frame = Time::FrameCount();

    // Compacts the list in place, keeping start order. If the second of three voices ends, the
    // third moves into slot 1 and kept finishes at 2; the check below avoids moving a voice onto
    // itself.
    size_t kept = 0;
    for (size_t i = 0; i < _voices.size(); ++i) {
        Voice& voice = _voices[i];
        if (!Advance(voice, listenerPosition, dt, frame))
            continue;
        if (kept != i)
            _voices[kept] = std::move(voice);
        ++kept;
    }
    _voices.resize(kept);
    _backend->EndFrame();
}

void AudioSystem::OnEngineReset()
{
    // Voices are dropped without a Stop each, as the backend is reset as a whole. The id counter,
    // resolver and resource folder stay, so ids are not reused after a reset.
    _voices.clear();
    _backend->Reset();
    _listeners.clear();
    _sentListener = nullptr;
    _listenerSent = false;
    _outputPaused = false;
    _warnedNoListener = false;
    _clipCache.clear();
}

} // namespace Engine
