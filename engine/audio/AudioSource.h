#pragma once

#include "engine/assets/TypeDescriptionFwd.h"
#include "engine/scene/Behaviour.h"

#include <memory>
#include <string>

namespace Engine {

class AudioClip;

/// Plays a clip from a scene object: one main voice (Play, Pause, Stop, time) plus any number of overlapping
/// one-shots. 3D sounds are placed at the object's world position and fade linearly from full volume at
/// minDistance to silence at maxDistance from the listener. Settings changed while playing apply from the
/// next audio update. Disabling the source or its object stops everything it plays.
class AudioSource : public Behaviour {
    QV_COMPONENT(AudioSource, Behaviour)
public:
    float volume = 1.0f;         // 0..1
    float pitch = 1.0f;          // playback speed, 0..3; also how fast the voice's game-time clock runs
    bool loop = false;           // the main voice only; one-shots never loop
    bool playOnAwake = true;     // plays the clip each time the source is enabled
    float spatialBlend = 0.0f;   // 0 = 2D, 1 = fully 3D
    float minDistance = 1.0f;    // world units: full volume up to here
    float maxDistance = 500.0f;  // world units: silent from here on

    static void Describe(TypeDescription<AudioSource>& d);

    /// Replaces the main clip; a main voice playing another clip stops.
    void SetClip(std::shared_ptr<const AudioClip> clip);
    const std::shared_ptr<const AudioClip>& Clip() const { return _clip; }
    /// The content path of the main clip ("Sounds/Musics/Theme"), resolved through the audio system when the
    /// source is created, or at once when it already is. A path that does not resolve is logged as an error.
    void SetClipPath(const std::string& path);
    const std::string& ClipPath() const { return _clipPath; }

    /// Starts the main clip from the start (or from SetTime's position); resumes instead when paused.
    void Play();
    /// Plays `clip` once more on top of whatever plays, at volume x volumeScale; cuts nothing off.
    void PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale = 1.0f);
    /// Pauses the main voice and the one-shots; UnPause resumes them where they were.
    void Pause();
    void UnPause();
    /// Stops the main voice and the one-shots.
    void Stop();
    /// True while any voice of this source plays (paused ones do not count).
    bool IsPlaying() const;
    /// Seconds into the main clip; while it does not play, where the next Play starts (normally 0).
    float GetTime() const;
    /// Moves the main voice, or sets where the next Play starts.
    void SetTime(float seconds);

    /// Linear rolloff: 1 up to minDistance, 0 from maxDistance on, a straight line between.
    static float DistanceAttenuation(float distance, float minDistance, float maxDistance);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    bool CanPlay(const char* what) const;
    void ResolveClipPath();

    std::shared_ptr<const AudioClip> _clip;
    std::string _clipPath;
    float _startTime = 0.0f; // where the next Play starts, set by SetTime while nothing plays
};

} // namespace Engine
