#include "engine/audio/RecordingAudioBackend.h"

#include "engine/audio/AudioClip.h"
#include "engine/base/Time.h"

namespace Engine {

void RecordingAudioBackend::Start(VoiceId id, const std::shared_ptr<const AudioClip>& clip, const VoiceParams& params,
                                  float offset, bool oneShot)
{
    RecordedSound sound;
    sound.voice = id;
    sound.clip = clip ? clip->Name() : std::string();
    sound.params = params;
    sound.current = params;
    sound.offset = offset;
    sound.oneShot = oneShot;
    sound.frame = Time::FrameCount();
    sound.gameTime = Time::GameTime();
    _index[id] = _sounds.size();
    _sounds.push_back(std::move(sound));
    AddEvent(EventKind::Start, _sounds.back());
}

void RecordingAudioBackend::Update(VoiceId id, const VoiceParams& params)
{
    if (RecordedSound* sound = Find(id))
        sound->current = params;
}

void RecordingAudioBackend::Seek(VoiceId id, float offset)
{
    if (RecordedSound* sound = Find(id))
        sound->offset = offset;
}

void RecordingAudioBackend::Pause(VoiceId id)
{
    RecordedSound* sound = Find(id);
    if (!sound || sound->state != VoiceState::Playing)
        return;
    sound->state = VoiceState::Paused;
    AddEvent(EventKind::Pause, *sound);
}

void RecordingAudioBackend::Resume(VoiceId id)
{
    RecordedSound* sound = Find(id);
    if (!sound || sound->state != VoiceState::Paused)
        return;
    sound->state = VoiceState::Playing;
    AddEvent(EventKind::Resume, *sound);
}

void RecordingAudioBackend::Stop(VoiceId id)
{
    RecordedSound* sound = Find(id);
    if (!sound || sound->state == VoiceState::Stopped || sound->state == VoiceState::Finished)
        return;
    sound->state = VoiceState::Stopped;
    AddEvent(EventKind::Stop, *sound);
}

void RecordingAudioBackend::Finish(VoiceId id)
{
    RecordedSound* sound = Find(id);
    if (sound && (sound->state == VoiceState::Playing || sound->state == VoiceState::Paused))
        sound->state = VoiceState::Finished;
}

void RecordingAudioBackend::SetListener(const Vector3& position, const Quaternion& rotation)
{
    _listenerPosition = position;
    _listenerRotation = rotation;
}

std::vector<std::string> RecordingAudioBackend::ClipNames() const
{
    std::vector<std::string> names;
    names.reserve(_sounds.size());
    for (const RecordedSound& sound : _sounds)
        names.push_back(sound.clip);
    return names;
}

const RecordingAudioBackend::RecordedSound* RecordingAudioBackend::FindVoice(VoiceId id) const
{
    auto it = _index.find(id);
    return it == _index.end() ? nullptr : &_sounds[it->second];
}

RecordingAudioBackend::RecordedSound* RecordingAudioBackend::Find(VoiceId id)
{
    auto it = _index.find(id);
    return it == _index.end() ? nullptr : &_sounds[it->second];
}

std::size_t RecordingAudioBackend::ActiveCount() const
{
    std::size_t count = 0;
    for (const RecordedSound& sound : _sounds)
        if (sound.state == VoiceState::Playing || sound.state == VoiceState::Paused)
            ++count;
    return count;
}

void RecordingAudioBackend::AddEvent(EventKind kind, const RecordedSound& sound)
{
    _events.push_back({kind, sound.voice, sound.clip, Time::FrameCount()});
}

void RecordingAudioBackend::Clear()
{
    _sounds.clear();
    _events.clear();
    _index.clear();
    _listenerPosition = Vector3(0.0f);
    _listenerRotation = Math::Identity();
    _outputPaused = false;
}

} // namespace Engine
