/*
 * Gives a scene object its playback controls: the settings and main clip are held here, while the
 * voices that sound live in AudioSystem and are matched to the source by address. Play and
 * PlayOneShot check that the source is enabled, then ask the system for a voice; pause, stop and
 * time calls go straight there. The start time kept here counts only while no main voice exists,
 * because a live voice has its own clock.
 */
#include "engine/audio/AudioSource.h"

#include "engine/assets/TypeDescription.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/base/Log.h"

#include <algorithm>

namespace Engine {

QV_REGISTER_COMPONENT(AudioSource)

void AudioSource::Describe(TypeDescription<AudioSource>& d)
{
    d.Property("clip", &AudioSource::SetClipPath)
        .Field("volume", &AudioSource::volume)
        .Field("pitch", &AudioSource::pitch)
        .Field("loop", &AudioSource::loop)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("spatialBlend", &AudioSource::spatialBlend)
        .Field("maxDistance", &AudioSource::maxDistance)
        .Field("minDistance", &AudioSource::minDistance)
        .Method("Play", &AudioSource::Play)
        .Method("Pause", &AudioSource::Pause)
        .Method("UnPause", &AudioSource::UnPause)
        .Method("Stop", &AudioSource::Stop);
}

float AudioSource::DistanceAttenuation(float distance, float minDistance, float maxDistance)
{
    if (distance <= minDistance)
        return 1.0f;
    if (distance >= maxDistance)
        return 0.0f;
    // The early returns leave minDistance < distance < maxDistance here, so the divisor is
    // positive. With limits 1 and 500, a distance of 250.5 gives 249.5 / 499 = 0.5.
    return (maxDistance - distance) / (maxDistance - minDistance);
}

void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip)
{
    if (clip == _clip)
        return;
    // Only the main voice stops; one-shots hold their own clip and play on.
    AudioSystem::Instance().StopVoices(*this, true);
    _clip = std::move(clip);
    _startTime = 0.0f;
}

void AudioSource::SetClipPath(const std::string& path)
{
    _clipPath = path;
    // Before the creation step the path is only remembered: templates set fields before anything plays.
    if (HasCreated())
        ResolveClipPath();
}

void AudioSource::ResolveClipPath()
{
    if (_clipPath.empty()) {
        SetClip(nullptr);
        return;
    }
    std::string error;
    std::shared_ptr<const AudioClip> clip = AudioSystem::Instance().ResolveClip(_clipPath, error);
    // A failed lookup is logged and still reaches SetClip with null, so the previous clip does not
    // stay on under the new path.
    if (!clip)
        Log::Error("AudioSource on '" + Name() + "': clip '" + _clipPath + "' not found: " + error);
    SetClip(std::move(clip));
}

bool AudioSource::CanPlay(const char* what) const
{
    if (IsActiveAndEnabled())
        return true;
    Log::Warning(std::string("AudioSource on '") + Name() + "': " + what +
                 " refused, the source is disabled or its object inactive");
    return false;
}

void AudioSource::Play()
{
    if (!CanPlay("Play"))
        return;
    AudioSystem& audio = AudioSystem::Instance();
    // On a paused source Play resumes, like UnPause; only a main voice that was playing starts over.
    const auto* voice = audio.MainVoice(*this);
    // Must be read before ResumeVoices, which clears the flag in this same voice. Resuming also
    // wakes paused one-shots, even when the main voice then starts over.
    const bool mainWasPaused = voice && voice->paused;
    audio.ResumeVoices(*this);
    if (mainWasPaused)
        return;
    audio.StopVoices(*this, true);
    if (!_clip)
        return;
    // A position set by SetTime is used once: it is taken and cleared, so a later Play begins at
    // 0.
    const float offset = _startTime;
    _startTime = 0.0f;
    audio.StartVoice(*this, _clip, 1.0f, false, offset);
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale)
{
    if (!clip) {
        Log::Error("AudioSource on '" + Name() + "': PlayOneShot without a clip");
        return;
    }
    if (!CanPlay("PlayOneShot"))
        return;
    AudioSystem::Instance().StartVoice(*this, std::move(clip), volumeScale, true, 0.0f);
}

void AudioSource::Pause() { AudioSystem::Instance().PauseVoices(*this); }

void AudioSource::UnPause() { AudioSystem::Instance().ResumeVoices(*this); }

void AudioSource::Stop()
{
    AudioSystem::Instance().StopVoices(*this, false);
    _startTime = 0.0f;
}

bool AudioSource::IsPlaying() const { return AudioSystem::Instance().IsPlaying(*this); }

float AudioSource::GetTime() const
{
    const auto* voice = AudioSystem::Instance().MainVoice(*this);
    return voice ? static_cast<float>(voice->time) : _startTime;
}

void AudioSource::SetTime(float seconds)
{
    // Without a clip the length is 0, so the start time stays at 0.
    const float length = _clip ? _clip->Length() : 0.0f;
    const float clamped = std::clamp(seconds, 0.0f, length);
    AudioSystem& audio = AudioSystem::Instance();
    if (audio.MainVoice(*this))
        audio.SeekMainVoice(*this, clamped);
    else
        _startTime = clamped;
}

void AudioSource::OnCreate()
{
    // A clip already set from code wins over the path.
    if (!_clipPath.empty() && !_clip)
        ResolveClipPath();
}

void AudioSource::OnEnable()
{
    if (playOnAwake && _clip)
        Play();
}

void AudioSource::OnDisable()
{
    // Unlike Stop, this leaves the start time alone, so a position set earlier still holds for the
    // next Play.
    AudioSystem::Instance().StopVoices(*this, false);
}

} // namespace Engine
