#pragma once

#include "engine/audio/AudioBackend.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Engine {

/// Plays nothing but writes down the sounds started and every pause, resume and stop, in order, so tests
/// and headless runs can tell what the game played. The default backend of headless runs, which may play for
/// hours: it keeps the most recent sounds and events (and every sound still playing or paused) plus counts of
/// everything, so its memory stays bounded.
class RecordingAudioBackend final : public AudioBackend {
public:
    /// Sounds and events kept by default: far more than a test plays, a few levels' worth in a long run.
    static constexpr std::size_t DEFAULT_KEEP = 1024;
    enum class VoiceState { Playing, Paused, Stopped, Finished };
    enum class EventKind { Start, Pause, Resume, Stop };

    /// One sound started: its settings at the start, and what became of it since.
    struct RecordedSound {
        VoiceId voice = 0;
        std::string clip;       // the clip's name
        VoiceParams params;     // as started
        VoiceParams current;    // after the latest update
        float offset = 0.0f;    // seconds into the clip at the start (or the latest seek)
        bool oneShot = false;
        VoiceState state = VoiceState::Playing;
        std::uint64_t frame = 0; // frame count at the start
        float gameTime = 0.0f;   // game time at the start
    };
    struct RecordedEvent {
        EventKind kind = EventKind::Start;
        VoiceId voice = 0;
        std::string clip;
        std::uint64_t frame = 0;
    };

    /// `keep`: at least this many of the latest sounds and events stay readable (at least 1).
    explicit RecordingAudioBackend(std::size_t keep = DEFAULT_KEEP) : _keep(keep > 0 ? keep : 1) {}

    const char* Name() const override { return "recording"; }
    void Start(VoiceId id, const std::shared_ptr<const AudioClip>& clip, const VoiceParams& params, float offset,
               bool oneShot) override;
    void Update(VoiceId id, const VoiceParams& params) override;
    void Seek(VoiceId id, float offset) override;
    void Pause(VoiceId id) override;
    void Resume(VoiceId id) override;
    void Stop(VoiceId id) override;
    void Finish(VoiceId id) override;
    void SetListener(const Vector3& position, const Quaternion& rotation) override;
    void SetOutputPaused(bool paused) override { _outputPaused = paused; }
    void Reset() override { Clear(); }

    /// The sounds started, in order: at least the latest Keep() ones, and every one still playing or paused.
    const std::vector<RecordedSound>& Sounds() const { return _sounds; }
    /// Starts, pauses, resumes and stops, in order (a sound that plays to its end only changes its state): at
    /// least the latest Keep() ones.
    const std::vector<RecordedEvent>& Events() const { return _events; }
    /// Every sound started since the last Clear, including those no longer in Sounds().
    std::uint64_t TotalSounds() const { return _totalSounds; }
    /// Every event since the last Clear, including those no longer in Events().
    std::uint64_t TotalEvents() const { return _totalEvents; }
    /// How often the clip of this name was started since the last Clear.
    std::uint64_t PlayCount(const std::string& clip) const;
    std::size_t Keep() const { return _keep; }
    /// The clip names of Sounds(), in order.
    std::vector<std::string> ClipNames() const;
    /// The sound of a voice, or nullptr when this recorder never saw it.
    const RecordedSound* FindVoice(VoiceId id) const;
    /// Sounds that are playing or paused.
    std::size_t ActiveCount() const;
    const Vector3& ListenerPosition() const { return _listenerPosition; }
    const Quaternion& ListenerRotation() const { return _listenerRotation; }
    bool OutputPaused() const { return _outputPaused; }
    /// Forgets everything recorded so far.
    void Clear();

private:
    RecordedSound* Find(VoiceId id);
    void AddEvent(EventKind kind, const RecordedSound& sound);
    void DropOldSounds();

    std::size_t _keep = DEFAULT_KEEP;
    std::uint64_t _totalSounds = 0;
    std::uint64_t _totalEvents = 0;
    std::unordered_map<std::string, std::uint64_t> _playCounts; // clip name -> starts; bounded by the clips

    std::vector<RecordedSound> _sounds;
    std::vector<RecordedEvent> _events;
    std::unordered_map<VoiceId, std::size_t> _index; // voice -> position in _sounds
    Vector3 _listenerPosition{0.0f};
    Quaternion _listenerRotation = Math::Identity();
    bool _outputPaused = false;
};

} // namespace Engine
