/*
 * Turns requests for effects and music into playback on audio sources that are made when first
 * needed and then reused. An effect request passes the permission check, the clip lookup and the
 * repeat guard before its source is set up and started. Music has a single looping source, created
 * by PlayMusic; the pause, resume and stop calls act on it if it exists. Clips come from the
 * library component that OnCreate adds, and a clip that is merely late is told apart from one that
 * is missing.
 */
#include "game/services/SoundManager.h"

#include "game/services/QVConfig.h"
#include "game/services/QVDataManager.h"
#include "game/services/QVManager.h"
#include "game/services/SoundResourcesManager.h"

#include "engine/assets/TypeDescription.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Assert.h"
#include "engine/scene/GameObject.h"
#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/scene/Transform.h"

namespace Quorvel::GameUtils {

QV_REGISTER_COMPONENT(SoundManager)
QV_REGISTER_SUB_MANAGER(SoundManager, soundManager)

namespace {

// Returns a reference, so callers do not check for null. In exchange the framework and its data
// store must exist before the first request that gets as far as the player's setting.
QVDataManager& PlayerSettings()
{
    QVManager* manager = BaseManager::QVMANAGER ? BaseManager::QVMANAGER.Get() : QVManager::instance.Get();
    QV_ASSERT_MSG(manager && manager->dataManager, "sound manager without the framework's data store");
    return *manager->dataManager;
}

// The source sits on a new child object of `parent`. With playOnAwake off it waits for an explicit
// play call.
Engine::AudioSource* NewSource(Engine::Transform& parent, const std::string& name)
{
    Engine::GameObject* object = Engine::GameObject::Create(name, &parent);
    auto* source = object->AddComponent<Engine::AudioSource>();
    source->playOnAwake = false;
    return source;
}

} // namespace

void SoundManager::OnCreate()
{
    BaseManager::OnCreate();
    Engine::GameObject* library = Engine::GameObject::Create(SoundResourcesManager::TYPE_NAME, &GetTransform());
    // The library gets a child object of its own and fills its dictionaries itself; this class
    // only looks clips up in them.
    _rc = library->AddComponent<SoundResourcesManager>();
}

// The build's switch is tested first, so with effects left out of the build the data store is not
// touched.
bool SoundManager::EffectsAllowed() const
{
    return Config().SoundEffect && PlayerSettings().GetSoundEffect();
}

bool SoundManager::MusicAllowed() const
{
    return Config().SoundMusic && PlayerSettings().GetSoundMusic();
}

// Pitch, looping and placement keep the defaults of SoundEffectSetup: pitch 1, no loop, no
// position in the scene.
void SoundManager::PlayEffect(const std::string& song, float volume, const std::string& key, float delta)
{
    SoundEffectSetup setup;
    setup.volume = volume;
    setup.key = key;
    setup.delta = delta;
    PlayEffect(song, setup);
}

// The third argument selects the overload: a number is a pitch, a string is a key.
void SoundManager::PlayEffect(const std::string& song, float volume, float pitch, const std::string& key, float delta)
{
    SoundEffectSetup setup;
    setup.volume = volume;
    setup.pitch = pitch;
    setup.key = key;
    setup.delta = delta;
    PlayEffect(song, setup);
}

void SoundManager::PlayEffect(const std::string& song, float volume, float pitch, bool loop, const std::string& key,
                              float delta)
{
    SoundEffectSetup setup;
    setup.volume = volume;
    setup.pitch = pitch;
    setup.loop = loop;
    setup.key = key;
    setup.delta = delta;
    PlayEffect(song, setup);
}

// A null `spacialParent` leaves the source where it is, and `spacialMaxDistance` then has no
// effect.
void SoundManager::PlayEffect(const std::string& song, float volume, float pitch, Engine::Transform* spacialParent,
                              float spacialMaxDistance, bool loop, const std::string& key, float delta)
{
    SoundEffectSetup setup;
    setup.volume = volume;
    setup.pitch = pitch;
    setup.spacialParent = spacialParent;
    setup.spacialMaxDistance = spacialMaxDistance;
    setup.loop = loop;
    setup.key = key;
    setup.delta = delta;
    PlayEffect(song, setup);
}

// The other overloads end here. The order of the checks matters: a request that is switched off or
// has no clip returns before the map is touched, so it neither creates a source nor blocks a later
// request.
void SoundManager::PlayEffect(const std::string& song, const SoundEffectSetup& setup)
{
    // Switched off: dropped silently, and the guard does not move.
    if (!EffectsAllowed())
        return;
    std::shared_ptr<const Engine::AudioClip> clip;
    if (_rc)
        if (auto it = _rc->effects.find(song); it != _rc->effects.end())
            clip = it->second;
    if (!clip) {
        // The sounds are still on their way (a page fetches them after its first frame): this one goes unheard.
        if (!_rc || !_rc->IsWaitingFor(SoundResourcesManager::EFFECTS_PATH))
            Engine::Log::Error("[SOUNDMANAGER] EFFECT NOT FOUND " + song);
        return;
    }

    // The same effect under two keys has two sources and two guards, so both may start at the same
    // moment.
    const std::string k = song + setup.key;
    const float now = Engine::Time::GameTime();
    auto it = _effects.find(k);
    // A start at 10.00 with a delta of 0.03 sets the guard to 10.03: a request at 10.02 is dropped
    // without extending the wait, and one at 10.04 plays.
    if (it != _effects.end() && now < it->second.time)
        return;
    if (it == _effects.end())
        it = _effects.emplace(k, SoundElement{}).first;
    SoundElement& element = it->second;
    // A source placed under an object that has since been destroyed went with it: make a new one.
    if (!element.audioSource)
        element.audioSource = NewSource(GetTransform(), "AudioSourceEffects-" + song);
    element.time = now + setup.delta;

    Engine::AudioSource& source = *element.audioSource;
    // Set at each play, because a reused source still holds the values of the previous request.
    source.volume = setup.volume;
    source.pitch = setup.pitch;
    // As a child at local zero the source follows the object it was placed on.
    if (Engine::Transform* parent = setup.spacialParent.Get()) {
        source.GetTransform().SetParent(parent, false);
        source.GetTransform().SetLocalPosition(Engine::Vector3(0.0f));
        source.maxDistance = setup.spacialMaxDistance;
        source.spatialBlend = 1.0f;
    }
    if (setup.loop) {
        // A loop becomes the source's own clip, so asking again after the guard restarts that
        // source and does not layer a second loop over the first.
        source.SetClip(clip);
        source.loop = true;
        source.Play();
    } else {
        // A one-shot overlaps: a repeat after the guard does not cut the previous one off.
        source.PlayOneShot(clip);
    }
}

void SoundManager::PlayMusic(const std::string& song, float volume)
{
    if (!MusicAllowed())
        return;
    std::shared_ptr<const Engine::AudioClip> clip;
    if (_rc)
        if (auto it = _rc->musics.find(song); it != _rc->musics.end())
            clip = it->second;
    // The loops are still on their way: no player yet, so the caller asks again and the music starts on arrival.
    if (!clip && _rc && _rc->IsWaitingFor(SoundResourcesManager::MUSICS_PATH))
        return;
    if (!_audioSourceMusics) {
        _audioSourceMusics = NewSource(GetTransform(), "AudioSourceMusics");
        _audioSourceMusics->loop = true;
    }
    // The player already exists at this point, so a caller that asks until MusicSource() returns
    // one stops asking, and the error is not repeated each frame. Music that was already set keeps
    // its clip.
    if (!clip) {
        Engine::Log::Error("[SOUNDMANAGER] MUSIC NOT FOUND " + song);
        return;
    }
    // There is no test for the same song already playing: each call that gets here sets the clip
    // and starts it again.
    _audioSourceMusics->SetClip(clip);
    _audioSourceMusics->volume = volume;
    _audioSourceMusics->Play();
}

void SoundManager::PauseMusic()
{
    if (_audioSourceMusics)
        _audioSourceMusics->Pause();
}

void SoundManager::UnPauseMusic()
{
    // Permission is asked again, so resuming after an interruption does not bring back music the
    // player has switched off meanwhile.
    if (_audioSourceMusics && MusicAllowed())
        _audioSourceMusics->UnPause();
}

// Takes the clip away but keeps the source, which the next PlayMusic uses again.
void SoundManager::StopMusic()
{
    if (_audioSourceMusics)
        _audioSourceMusics->SetClip(nullptr);
}

void SoundManager::CheckStartStopMusic()
{
    if (!_audioSourceMusics)
        return;
    // The build's switch needs no test here: without it PlayMusic returns before making a player,
    // and the check above has already left.
    if (PlayerSettings().GetSoundMusic())
        _audioSourceMusics->UnPause();
    else
        _audioSourceMusics->Pause();
}

// Joins name and key just as PlayEffect does. A lookup adds no entry, and the pointer leads into
// the map, whose entries stay in place as others are added.
const SoundElement* SoundManager::FindEffect(const std::string& song, const std::string& key) const
{
    auto it = _effects.find(song + key);
    return it == _effects.end() ? nullptr : &it->second;
}

Engine::AudioSource* SoundManager::MusicSource() const
{
    return _audioSourceMusics.Get();
}

SoundResourcesManager* SoundManager::Library() const
{
    return _rc.Get();
}

} // namespace Quorvel::GameUtils
