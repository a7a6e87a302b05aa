/*
 * Keeps a bounded in-memory log of voices instead of sounding them. Start appends a sound; later
 * calls find it through _index, which maps a voice id to a position in _sounds, and change it in
 * place. Starts and the state changes that take effect, apart from finishing, also append an
 * event. Both lists are trimmed on reaching twice _keep, while the totals and play counts run on
 * until Clear.
 */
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
    ++_totalSounds;
    ++_playCounts[sound.clip];
    // Taken before push_back, so the size is the position the new sound will get. An id that is
    // used again points to its newest sound from here on.
    _index[id] = _sounds.size();
    _sounds.push_back(std::move(sound));
    // Must come before the trim, which may move the sound this reference points to.
    AddEvent(EventKind::Start, _sounds.back());
    DropOldSounds();
}

void RecordingAudioBackend::DropOldSounds()
{
    // Trimmed in batches once twice the window is reached, so each start costs O(1) on average. Older sounds
    // still playing or paused stay: later updates, stops and ActiveCount need them.
    if (_sounds.size() < 2 * _keep)
        return;
    // With _keep 4 the trim runs at 8 sounds: positions 4 to 7 stay whatever their state,
    // positions 0 to 3 only while playing or paused.
    const std::size_t firstKept = _sounds.size() - _keep;
    std::size_t next = 0;
    for (std::size_t i = 0; i < _sounds.size(); ++i) {
        const bool active = _sounds[i].state == VoiceState::Playing || _sounds[i].state == VoiceState::Paused;
        if (i < firstKept && !active)
            continue;
        // Survivors slide down in order, and next never passes i, so no sound is overwritten
        // before it has been looked at. The check avoids moving a sound onto itself.
        if (next != i)
            _sounds[next] = std::move(_sounds[i]);
        ++next;
    }
    _sounds.resize(next);
    // Positions have shifted, so the index is rebuilt. Dropped voices leave it, and later calls
    // for them do nothing.
    _index.clear();
    for (std::size_t i = 0; i < _sounds.size(); ++i)
        _index[_sounds[i].voice] = i;
}

std::uint64_t RecordingAudioBackend::PlayCount(const std::string& clip) const
{
    auto it = _playCounts.find(clip);
    return it == _playCounts.end() ? 0 : it->second;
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

// Only a playing or paused sound can be stopped, so a repeated stop adds no second event.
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

// The pointer goes into _sounds, so the next Start or Clear may invalidate it.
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
    ++_totalEvents;
    // With _keep 1024, a full list of 2048 events loses its oldest 1025; the 1023 left and the new
    // one make 1024.
    if (_events.size() >= 2 * _keep)
        _events.erase(_events.begin(), _events.end() - static_cast<std::ptrdiff_t>(_keep - 1));
    _events.push_back({kind, sound.voice, sound.clip, Time::FrameCount()});
}

void RecordingAudioBackend::Clear()
{
    _sounds.clear();
    _events.clear();
    _index.clear();
    _totalSounds = 0;
    _totalEvents = 0;
    _playCounts.clear();
    _listenerPosition = Vector3(0.0f);
    _listenerRotation = Math::Identity();
    _outputPaused = false;
}

} // namespace Engine
