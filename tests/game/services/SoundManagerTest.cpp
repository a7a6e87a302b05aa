/*
 * Drives the sound manager of a freshly built framework and checks its effects, music and settings
 * against a recording audio backend. Build creates the framework and has to come before a request
 * or a settings toggle; each request then goes through the library, the on/off switches and the
 * repeat guard before a voice shows up in the recorded sounds. Scene steps move the game time that
 * the guard compares against. The tests read the result from three places: the recorded voices,
 * the source objects in the scene and the log.
 */
#include "game/services/FrameworkFixture.h"

#include "game/services/SoundResourcesManager.h"

#include "engine/assets/ContentPackages.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Time.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Quorvel::GameUtils;
using Engine::RecordingAudioBackend;
using ServicesTesting::BuildFramework;
using ServicesTesting::ServicesTest;

namespace {

class SoundManagerTest : public ServicesTest {
protected:
    // Builds a framework from the given config and remembers it for Settings. Anything a test
    // wants changed in the config is set before this call.
    SoundManager& Build(std::shared_ptr<QVConfig> config = std::make_shared<QVConfig>())
    {
        _manager = BuildFramework(std::move(config));
        EXPECT_NE(_manager, nullptr);
        return *_manager->soundManager;
    }
    // Goes through the manager that Build stored, so it is valid after Build and belongs to the
    // latest framework.
    QVDataManager& Settings() { return *_manager->dataManager; }
    /// The audio-source objects the sound manager made, by name.
    int SourcesNamed(const SoundManager& sound, const std::string& name) const
    {
        int count = 0;
        // Looks at the direct children of the sound manager, so a source placed under another
        // object is not counted. The component check skips children that merely share the name.
        for (const Engine::Transform* child : sound.GetTransform().Children())
            if (child->GetGameObject().Name() == name && child->GetGameObject().GetComponent<Engine::AudioSource>())
                ++count;
        return count;
    }
    /// Adds a music clip made in code: the game ships no music.
    static void AddMusic(SoundManager& sound, const std::string& name)
    {
        std::string error;
        // One channel of 8000 samples at a rate of 8000 gives a clip of one second.
        auto clip = Engine::AudioClip::FromSamples(name, 1, 8000, std::vector<int16_t>(8000, 100), error);
        // A failed assert leaves this helper but not the calling test.
        ASSERT_TRUE(clip) << error;
        // Writes straight into the library's map, which is where PlayMusic looks the name up; an
        // entry of the same name is replaced.
        sound.Library()->musics[name] = clip;
    }

    QVManager* _manager = nullptr;
};

TEST_F(SoundManagerTest, TheLibraryHoldsEveryShippedEffectByName)
{
    SoundManager& sound = Build();
    ASSERT_NE(sound.Library(), nullptr);
    EXPECT_EQ(sound.Library()->GetGameObject().Name(), "SoundResourcesManager");
    for (const char* name : {"Gems", "Bonus", "Click", "Win", "Lose", "Swim1", "Swim3", "WallBreak", "Wolf"})
        EXPECT_TRUE(sound.Library()->effects.count(name)) << name;
    // The number is taken from the map itself, so adding an effect to the shipped ones does not
    // break the check. The line must appear exactly once.
    EXPECT_EQ(log.Count("[Sounds/Effects] : " + std::to_string(sound.Library()->effects.size()) + " AudioClip load !"),
              1);
    // The home screen's loop and the levels' one.
    for (const char* name : {"Home", "Level"})
        EXPECT_TRUE(sound.Library()->musics.count(name)) << name;
    EXPECT_EQ(log.Count("[Sounds/Musics] : " + std::to_string(sound.Library()->musics.size()) + " AudioClip load !"), 1);
    EXPECT_FALSE(log.Contains("Resources:"));
}

// Requests arrive at 0, 0.02 and 0.05 s with a guard of 0.03 s. The first plays and closes the
// guard until 0.03, the second falls inside and is dropped, and the third plays.
TEST_F(SoundManagerTest, TheRepeatGuardKeepsOneSourceAndOverlapsRepeats)
{
    SoundManager& sound = Build();
    const float start = Engine::Time::GameTime();
    sound.PlayEffect("Gems", 0.8f, "", 0.03f);
    scene.Step(0.02);
    sound.PlayEffect("Gems", 0.8f, "", 0.03f); // 0.02 s later: guarded
    ASSERT_EQ(Audio().Sounds().size(), 1u);
    scene.Step(0.03);
    sound.PlayEffect("Gems", 0.8f, "", 0.03f); // 0.05 s after the first
    ASSERT_EQ(Audio().Sounds().size(), 2u);

    const auto& sounds = Audio().Sounds();
    EXPECT_EQ(sounds[0].clip, "Gems");
    // One-shot voices can overlap on a single source, which is why two sounds need just one source
    // object below.
    EXPECT_TRUE(sounds[0].oneShot && sounds[1].oneShot);
    EXPECT_FLOAT_EQ(sounds[0].params.volume, 0.8f);
    EXPECT_FLOAT_EQ(sounds[0].gameTime, start);
    // The first is still playing: the repeat did not cut it off.
    EXPECT_EQ(sounds[0].state, RecordingAudioBackend::VoiceState::Playing);
    for (const auto& event : Audio().Events())
        EXPECT_NE(event.kind, RecordingAudioBackend::EventKind::Stop);
    EXPECT_EQ(SourcesNamed(sound, "AudioSourceEffects-Gems"), 1);
    const SoundElement* element = sound.FindEffect("Gems");
    ASSERT_NE(element, nullptr);
    // The element holds the moment the guard ends, not the moment of the last play: 0.05 plus 0.03
    // after the start.
    EXPECT_NEAR(element->time, start + 0.05f + 0.03f, 1e-5f);
}

// A frame lasts about 0.0167 s. After a play, the next request comes 0.0167 s later and is inside
// the 0.03 s guard; the one after that comes at 0.0333 s and passes. Six requests therefore play
// on frames 0, 2 and 4.
TEST_F(SoundManagerTest, EveryFrameRequestsPlayEveryOtherFrameAtSixtyFramesPerSecond)
{
    SoundManager& sound = Build();
    std::vector<uint64_t> frames;
    for (int i = 0; i < 6; ++i) {
        sound.PlayEffect("Footstep", 1.0f, 1.0f, "", 0.03f);
        scene.Step();
    }
    for (const auto& played : Audio().Sounds())
        frames.push_back(played.frame);
    EXPECT_EQ(frames, (std::vector<uint64_t>{0, 2, 4}));
}

// All three requests come at the same moment. The second plays because its key has a guard of its
// own; the third repeats that key and is dropped.
TEST_F(SoundManagerTest, EachKeyHasItsOwnSourceAndGuard)
{
    SoundManager& sound = Build();
    sound.PlayEffect("Gems", 1.0f, "", 0.03f);
    sound.PlayEffect("Gems", 1.0f, "a", 0.03f);
    sound.PlayEffect("Gems", 1.0f, "a", 0.03f);
    EXPECT_EQ(Audio().Sounds().size(), 2u);
    // Both sources carry the same object name, as the key is not part of it, so the lookup by key
    // has to tell them apart.
    EXPECT_EQ(SourcesNamed(sound, "AudioSourceEffects-Gems"), 2);
    ASSERT_NE(sound.FindEffect("Gems", "a"), nullptr);
    EXPECT_NE(sound.FindEffect("Gems", "a")->audioSource, sound.FindEffect("Gems", "")->audioSource);
}

// The build's switch and the player's setting must both be on for an effect to play, so each case
// turns off just one of them.
TEST_F(SoundManagerTest, SwitchedOffEffectsPlayNothingAndSayNothing)
{
    struct Case {
        const char* name;
        bool configOn;
        bool playerOn;
    };
    for (const Case& c : {Case{"player setting off", true, false}, Case{"build switch off", false, true}}) {
        SCOPED_TRACE(c.name);
        // The engine and the store are reset before building, or the setting switched off in the
        // first case would carry over into the second.
        Engine::Application::Instance().ResetEngine();
        Store().DeleteAll();
        auto config = std::make_shared<QVConfig>();
        config->SoundEffect = c.configOn;
        SoundManager& sound = Build(config);
        // The store was just emptied, so the setting starts on and one toggle turns it off.
        if (!c.playerOn)
            Settings().ToggleSoundEffect();
        // Drops what the start-up logged, so the check for an empty log covers the two requests
        // alone.
        log.Clear();
        sound.PlayEffect("Gems", 1.0f, "", 0.03f);
        // With effects on, this name would log an error; switched off, the request ends before a
        // missing name is reported.
        sound.PlayEffect("NoSuchEffect", 1.0f, "", 0.03f);
        EXPECT_TRUE(Audio().Sounds().empty());
        EXPECT_EQ(SourcesNamed(sound, "AudioSourceEffects-Gems"), 0);
        EXPECT_EQ(sound.FindEffect("Gems"), nullptr); // the guard did not move either
        EXPECT_TRUE(log.Lines().empty());
    }
}

TEST_F(SoundManagerTest, AMissingEffectOnlyLogsItsName)
{
    SoundManager& sound = Build();
    sound.PlayEffect("Trumpet", 1.0f, "", 0.03f);
    EXPECT_EQ(log.Count("[SOUNDMANAGER] EFFECT NOT FOUND Trumpet"), 1);
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_EQ(log.Lines().back().level, Engine::LogLevel::Error);
    EXPECT_TRUE(Audio().Sounds().empty());
    // A failed lookup leaves no element behind, so no guard or source exists for the name.
    EXPECT_EQ(sound.FindEffect("Trumpet"), nullptr);
}

// Uses the fullest form of the request: volume, pitch, the transform to sit on, the maximum
// distance, loop, key and guard.
TEST_F(SoundManagerTest, PitchLoopAndPlacementReachTheSource)
{
    SoundManager& sound = Build();
    scene.Add<Engine::AudioListener>("Ears");
    Engine::GameObject* wolf = scene.Create("Wolf");
    wolf->GetTransform().SetPosition(Engine::Vector3(0.0f, 0.0f, 4.0f));

    sound.PlayEffect("Wolf", 0.5f, 1.25f, &wolf->GetTransform(), 12.0f, true, "", 0.03f);
    ASSERT_EQ(Audio().Sounds().size(), 1u);
    const auto& played = Audio().Sounds()[0];
    // A looping effect runs as the source's own clip, not as a one-shot.
    EXPECT_FALSE(played.oneShot);
    EXPECT_TRUE(played.params.loop);
    EXPECT_TRUE(played.params.spatial);
    EXPECT_FLOAT_EQ(played.params.pitch, 1.25f);
    EXPECT_FLOAT_EQ(played.params.volume, 0.5f);
    EXPECT_FLOAT_EQ(played.params.position.z, 4.0f);
    Engine::AudioSource* source = sound.FindEffect("Wolf")->audioSource.Get();
    ASSERT_NE(source, nullptr);
    // The source hangs under the wolf instead of the sound manager, so it takes the wolf's
    // position and is destroyed with it.
    EXPECT_EQ(source->GetTransform().Parent(), &wolf->GetTransform());
    EXPECT_FLOAT_EQ(source->maxDistance, 12.0f);
    EXPECT_FLOAT_EQ(source->spatialBlend, 1.0f);

    // The placed source goes with its object; the next request makes a new one.
    Engine::Object::DestroyImmediate(wolf);
    // Steps well past the 0.03 s guard, so the next request can be refused only if the lost source
    // is not replaced.
    scene.Step(0.1);
    sound.PlayEffect("Wolf", 1.0f, 1.0f, "", 0.03f);
    EXPECT_EQ(Audio().Sounds().size(), 2u);
    // Without a transform the new source goes under the sound manager, where the helper can count
    // it.
    EXPECT_EQ(SourcesNamed(sound, "AudioSourceEffects-Wolf"), 1);
}

TEST_F(SoundManagerTest, MusicPlayerFollowsPausesAndTheMusicSetting)
{
    SoundManager& sound = Build();
    sound.CheckStartStopMusic(); // before any music: nothing happens, no player is made
    EXPECT_EQ(sound.MusicSource(), nullptr);

    sound.PlayMusic("Theme", 0.6f);
    // A missing name is logged, yet the player object is made all the same.
    EXPECT_EQ(log.Count("[SOUNDMANAGER] MUSIC NOT FOUND Theme"), 1);
    ASSERT_NE(sound.MusicSource(), nullptr);
    EXPECT_EQ(sound.MusicSource()->GetGameObject().Name(), "AudioSourceMusics");
    EXPECT_TRUE(Audio().Sounds().empty());

    AddMusic(sound, "Theme");
    sound.PlayMusic("Theme", 0.6f);
    ASSERT_EQ(Audio().Sounds().size(), 1u);
    EXPECT_TRUE(Audio().Sounds()[0].params.loop);
    EXPECT_FLOAT_EQ(Audio().Sounds()[0].params.volume, 0.6f);
    using State = RecordingAudioBackend::VoiceState;
    // Reads the voice anew on each call. Index 0 stays right because pausing and resuming act on
    // the same voice.
    auto state = [&] { return Audio().Sounds()[0].state; };

    sound.PauseMusic();
    EXPECT_EQ(state(), State::Paused);
    sound.UnPauseMusic();
    EXPECT_EQ(state(), State::Playing);

    // The toggle changes the stored setting alone; the voice follows once CheckStartStopMusic
    // compares the two.
    Settings().ToggleSoundMusic(); // the settings panel's toggle, then its re-check
    sound.CheckStartStopMusic();
    EXPECT_EQ(state(), State::Paused);
    sound.UnPauseMusic(); // an ad closing does not bring back music the player turned off
    EXPECT_EQ(state(), State::Paused);
    Settings().ToggleSoundMusic();
    sound.CheckStartStopMusic();
    EXPECT_EQ(state(), State::Playing);

    // Stopping ends the voice and takes the clip off the player, but the player object stays.
    sound.StopMusic();
    EXPECT_EQ(state(), State::Stopped);
    EXPECT_EQ(sound.MusicSource()->Clip(), nullptr);
}

// The browser's page fetches the sounds after its first frame: until they are in, nothing plays and nothing is
// called missing; the music asked for each frame starts once its loop is there.
TEST_F(SoundManagerTest, SoundsOnTheirWayPlayNothingSayNothingAndStartOnArrival)
{
    Engine::ContentPackages& packages = Engine::ContentPackages::Instance();
    // Clears the shared package registry however the test ends, including an early return from a
    // failed assert; otherwise later tests would find their sounds still awaited.
    struct Forget {
        ~Forget() { Engine::ContentPackages::Instance().Clear(); }
    } forget;
    // Has to come before Build, since the library tries to load its folders while the framework is
    // built.
    packages.Expect("sounds", {"Sounds"});
    SoundManager& sound = Build();
    SoundResourcesManager& library = *sound.Library();
    EXPECT_TRUE(library.effects.empty());
    EXPECT_TRUE(library.musics.empty());
    EXPECT_TRUE(library.IsWaitingFor(SoundResourcesManager::EFFECTS_PATH));
    EXPECT_TRUE(library.IsWaitingFor(SoundResourcesManager::MUSICS_PATH));
    EXPECT_FALSE(log.Contains("AudioClip load"));

    // The steps of 0.05 s are longer than the guard, so it is the wait for the package that keeps
    // the effect silent.
    for (int frame = 0; frame < 3; ++frame) {
        sound.PlayEffect("Gems", 1.0f, "", 0.03f);
        sound.PlayMusic("Home", 0.7f);
        scene.Step(0.05);
    }
    EXPECT_TRUE(Audio().Sounds().empty());
    EXPECT_EQ(sound.MusicSource(), nullptr) << "no player yet, so the caller asks again";
    EXPECT_EQ(sound.FindEffect("Gems"), nullptr);
    EXPECT_EQ(log.TextOf(Engine::LogLevel::Error), "");

    // The library fills during this call: the checks below run without a scene step in between.
    packages.Arrive("sounds");
    EXPECT_FALSE(library.IsWaitingFor(SoundResourcesManager::EFFECTS_PATH));
    EXPECT_FALSE(library.IsWaitingFor(SoundResourcesManager::MUSICS_PATH));
    EXPECT_TRUE(library.effects.count("Gems"));
    EXPECT_TRUE(library.musics.count("Home"));

    sound.PlayMusic("Home", 0.7f);
    sound.PlayEffect("Gems", 1.0f, "", 0.03f);
    // The music was requested first, so it is voice 0 and the effect is voice 1.
    ASSERT_EQ(Audio().Sounds().size(), 2u);
    EXPECT_EQ(Audio().Sounds()[0].clip, "Home");
    EXPECT_TRUE(Audio().Sounds()[0].params.loop);
    EXPECT_EQ(Audio().Sounds()[1].clip, "Gems");
    // Once in, a name the package does not hold is an error again.
    sound.PlayEffect("Trumpet", 1.0f, "", 0.03f);
    EXPECT_EQ(log.Count("[SOUNDMANAGER] EFFECT NOT FOUND Trumpet"), 1);
}

TEST_F(SoundManagerTest, MusicStaysSilentWhenSwitchedOff)
{
    auto config = std::make_shared<QVConfig>();
    config->SoundMusic = false;
    SoundManager& sound = Build(config);
    // With the clip present, the silence can come only from the switch and not from a missing
    // name.
    AddMusic(sound, "Theme");
    sound.PlayMusic("Theme", 1.0f);
    EXPECT_EQ(sound.MusicSource(), nullptr);
    EXPECT_TRUE(Audio().Sounds().empty());
}

} // namespace
