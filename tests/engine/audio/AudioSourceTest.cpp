/*
 * Plays sources against a backend that records what it is told to do, so starts, stops, pauses,
 * volumes and positions can be read back as data. The fixture installs a fresh recorder in the
 * shared AudioSystem and builds sources and listeners in its scene; the tests then move game time
 * on with scene steps. Calls such as Play show up in the recorder at once, while clocks and moved
 * objects are checked after a step. A recorded sound has two sets of settings: params from its
 * start, and current, which follows the source. What a test changes in the shared system has to be
 * put back.
 */
#include "support/TestScene.h"

#include "engine/assets/FieldReader.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/base/Log.h"
#include "engine/scene/Object.h"
#include "engine/base/Time.h"
#include "engine/base/TypeInfo.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Engine;

namespace {

using Kind = RecordingAudioBackend::EventKind;
using State = RecordingAudioBackend::VoiceState;

// A silent clip of exactly `seconds` at 1000 frames per second.
std::shared_ptr<const AudioClip> Clip(const std::string& name, float seconds)
{
    std::string error;
    // One frame per millisecond, so a length in seconds maps directly: 0.23 s is 230 frames. The
    // added half rounds to the nearest frame, since the cast alone would drop one when the product
    // lands just under a whole number.
    auto clip = AudioClip::FromSamples(name, 1, 1000, std::vector<std::int16_t>(static_cast<size_t>(seconds * 1000.0f + 0.5f)), error);
    EXPECT_NE(clip, nullptr) << error;
    return clip;
}

// The AudioSystem takes ownership of the backend, so recorder is a borrowed pointer that ends with
// it. A test that puts in another backend must fetch the pointer again before reading through it.
class AudioSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AudioSystem::Instance().UseBackend(std::make_unique<RecordingAudioBackend>());
        recorder = AudioSystem::Instance().Recorder();
        ASSERT_NE(recorder, nullptr);
    }
    void TearDown() override
    {
        // The resolver may capture a test's locals by reference, as the one in the content test
        // does, so it must not outlive that test. The folder is shared in the same way.
        AudioSystem::Instance().SetClipResolver(nullptr);
        AudioSystem::Instance().SetResourceFolder(RUNNER_RESOURCES_DIR);
    }

    /// A source configured before its creation step (playOnAwake off unless the test turns it on).
    AudioSource& Source(const std::string& name, std::shared_ptr<const AudioClip> clip,
                        const std::function<void(AudioSource&)>& configure = {}, Transform* parent = nullptr)
    {
        GameObject* object = scene.Create(name, parent);
        // Held inactive, the object puts off the creation step of the source until
        // SetActive(true), when the clip and settings are in place. Added to an active object, the
        // source would go through that step with its defaults, and a playOnAwake set by configure
        // would come too late.
        object->SetActive(false);
        auto* source = object->AddComponent<AudioSource>();
        source->playOnAwake = false;
        source->SetClip(std::move(clip));
        if (configure)
            configure(*source);
        object->SetActive(true);
        return *source;
    }

    AudioListener& Listener(const Vector3& position)
    {
        GameObject* object = scene.Create("Camera");
        object->GetTransform().SetPosition(position);
        return *object->AddComponent<AudioListener>();
    }

    std::vector<std::pair<Kind, std::string>> EventList() const
    {
        std::vector<std::pair<Kind, std::string>> out;
        for (const auto& e : recorder->Events())
            out.emplace_back(e.kind, e.clip);
        return out;
    }

    // Needs at least one recorded sound, as back() on an empty list is undefined. The reference
    // may go stale when another sound is recorded, so call it afresh after each Play.
    const RecordingAudioBackend::RecordedSound& Last() const { return recorder->Sounds().back(); }

    TestScene scene;
    RecordingAudioBackend* recorder = nullptr;
};

TEST(RecordingAudioBackendTest, ALongRunKeepsTheLatestSoundsAndThoseStillPlayingAndCountsThemAll)
{
    // Eight is how many recent sounds must survive. The checks below allow fewer than twice that,
    // which leaves room for old entries to be dropped in batches.
    RecordingAudioBackend recorder(8);
    const auto music = Clip("music", 10.0f);
    const auto hit = Clip("hit", 0.1f);
    const auto coin = Clip("coin", 0.1f);
    VoiceParams params;
    recorder.Start(1, music, params, 0.0f, false); // plays through the whole run
    recorder.Start(2, music, params, 0.0f, false);
    recorder.Pause(2);                             // paused through the whole run
    VoiceId voice = 10;
    for (int i = 0; i < 5000; ++i) {
        recorder.Start(voice, i % 2 ? coin : hit, params, 0.0f, true);
        // Of the numbers 0 to 4999, 1667 are divisible by 3, so that many voices are stopped. The
        // rest finish by themselves, and a finish is not counted as an event.
        if (i % 3 == 0)
            recorder.Stop(voice);
        else
            recorder.Finish(voice);
        ++voice;
    }
    EXPECT_EQ(recorder.TotalSounds(), 5002u);
    EXPECT_EQ(recorder.PlayCount("music"), 2u);
    EXPECT_EQ(recorder.PlayCount("hit"), 2500u);
    EXPECT_EQ(recorder.PlayCount("coin"), 2500u);
    EXPECT_EQ(recorder.PlayCount("none"), 0u);
    EXPECT_EQ(recorder.TotalEvents(), 2u + 1u + 5000u + 1667u); // starts, the pause, the stops

    // Bounded: the latest sounds, in order, and the two older ones that still play or wait.
    const auto& sounds = recorder.Sounds();
    ASSERT_GE(sounds.size(), 2u + 8u);
    EXPECT_LT(sounds.size(), 2u + 16u);
    EXPECT_LT(recorder.Events().size(), 16u);
    EXPECT_EQ(sounds.back().voice, voice - 1);
    EXPECT_EQ(sounds[sounds.size() - 8].voice, voice - 8);
    EXPECT_EQ(recorder.ClipNames().back(), "coin");
    EXPECT_EQ(recorder.ActiveCount(), 2u);
    ASSERT_NE(recorder.FindVoice(1), nullptr);
    EXPECT_EQ(recorder.FindVoice(1)->state, State::Playing);
    EXPECT_EQ(recorder.FindVoice(10), nullptr); // long gone
    recorder.Resume(2);
    recorder.Stop(1);
    EXPECT_EQ(recorder.FindVoice(1)->state, State::Stopped);
    EXPECT_EQ(recorder.FindVoice(2)->state, State::Playing);
    EXPECT_EQ(recorder.Events().back().kind, Kind::Stop);
    EXPECT_EQ(recorder.Events().back().voice, 1u);

    recorder.Clear();
    EXPECT_EQ(recorder.TotalSounds(), 0u);
    EXPECT_EQ(recorder.PlayCount("hit"), 0u);
    EXPECT_TRUE(recorder.Sounds().empty());
}

TEST_F(AudioSourceTest, RecorderKeepsEverySoundStartedWithItsSettingsAndTheStopsAndPausesInOrder)
{
    Listener(Vector3(0.0f));
    auto& music = Source("Music", Clip("Theme", 5.0f), [](AudioSource& s) {
        s.volume = 0.6f;
        s.pitch = 1.2f;
        s.loop = true;
    });
    auto& effects = Source("Effects", nullptr, [](AudioSource& s) {
        s.spatialBlend = 1.0f;
        s.maxDistance = 10.0f;
    });
    // The distance from the listener at the origin is sqrt(1 + 4 + 4) = 3. The 7 / 9 expected
    // below rests on the default minimum distance being 1.
    effects.GetTransform().SetPosition(Vector3(1.0f, 2.0f, 2.0f));

    music.Play();
    effects.PlayOneShot(Clip("Gems", 0.5f), 0.5f);
    // The step separates the frame numbers: the first two sounds are recorded in frame 0, the
    // third in frame 1.
    scene.Step();
    music.Pause();
    effects.PlayOneShot(Clip("Whoosh", 0.5f));
    music.UnPause();
    effects.Stop();
    music.Stop();

    EXPECT_EQ(recorder->ClipNames(), (std::vector<std::string>{"Theme", "Gems", "Whoosh"}));
    using E = std::pair<Kind, std::string>;
    EXPECT_EQ(EventList(), (std::vector<E>{{Kind::Start, "Theme"},
                                           {Kind::Start, "Gems"},
                                           {Kind::Pause, "Theme"},
                                           {Kind::Start, "Whoosh"},
                                           {Kind::Resume, "Theme"},
                                           {Kind::Stop, "Gems"},
                                           {Kind::Stop, "Whoosh"},
                                           {Kind::Stop, "Theme"}}));

    const auto& theme = recorder->Sounds()[0];
    EXPECT_FLOAT_EQ(theme.params.volume, 0.6f);
    EXPECT_FLOAT_EQ(theme.params.pitch, 1.2f);
    EXPECT_TRUE(theme.params.loop);
    EXPECT_FALSE(theme.params.spatial);
    EXPECT_FALSE(theme.oneShot);
    EXPECT_EQ(theme.frame, 0u);

    const auto& gems = recorder->Sounds()[1];
    EXPECT_FLOAT_EQ(gems.params.volume, 0.5f);
    EXPECT_TRUE(gems.params.spatial);
    EXPECT_TRUE(gems.oneShot);
    EXPECT_EQ(gems.params.position, Vector3(1.0f, 2.0f, 2.0f));
    EXPECT_FLOAT_EQ(gems.params.attenuation, (10.0f - 3.0f) / 9.0f); // 3 units away, fading from 1 to 10
    EXPECT_EQ(recorder->Sounds()[2].frame, 1u);
    EXPECT_EQ(recorder->ActiveCount(), 0u);
    EXPECT_EQ(AudioSystem::Instance().VoiceCount(), 0u);
}

TEST_F(AudioSourceTest, OneShotsOverlapAndNeitherCutsTheOtherNorTheMainClip)
{
    auto gems = Clip("Gems", 1.0f);
    auto& source = Source("Effects", Clip("Engine", 2.0f), [](AudioSource& s) { s.volume = 0.5f; });
    source.Play();
    // The one-shot's scale multiplies the volume of the source: 0.5 * 0.4 = 0.2. Without a scale
    // it plays at the full 0.5.
    source.PlayOneShot(gems, 0.4f);
    scene.StepFrames(3);
    source.PlayOneShot(gems);
    source.Play(); // restarts the main clip only

    ASSERT_EQ(recorder->Sounds().size(), 4u);
    EXPECT_EQ(recorder->Sounds()[0].state, State::Stopped);
    EXPECT_EQ(recorder->Sounds()[1].state, State::Playing);
    EXPECT_EQ(recorder->Sounds()[2].state, State::Playing);
    EXPECT_EQ(recorder->Sounds()[3].state, State::Playing);
    EXPECT_FLOAT_EQ(recorder->Sounds()[1].params.volume, 0.2f);
    EXPECT_FLOAT_EQ(recorder->Sounds()[2].params.volume, 0.5f);
    EXPECT_EQ(AudioSystem::Instance().VoiceCount(), 3u);
    EXPECT_FLOAT_EQ(source.GetTime(), 0.0f);

    // The first one-shot ends on its own clock, the second goes on.
    scene.StepFrames(58);
    // The first one-shot has had 3 + 58 = 61 frames and the second 58, so the 1 s clip must run
    // out between the two. Another default frame length could break this.
    EXPECT_EQ(recorder->Sounds()[1].state, State::Finished);
    EXPECT_EQ(recorder->Sounds()[2].state, State::Playing);
    EXPECT_TRUE(source.IsPlaying());
}

// A framesEnded of -1 marks a case that never ends. Both counts run from Play, so the test steps
// just the difference before its second check.
struct ClockCase {
    const char* what;
    float pitch;
    float timeScale;
    int framesStillPlaying; // of 0.1 s each
    int framesEnded;
};

// A frame moves the clip on by 0.1 s * pitch * time scale. At double pitch that is 0.2, so one
// frame leaves the 0.23 s clip playing and two reach 0.4. At half time scale it is 0.05, so four
// frames give 0.2 and five give 0.25.
TEST_F(AudioSourceTest, IsPlayingTurnsFalseOnceTheClipLengthHasPassedInGameTime)
{
    // A 0.23 s clip, frames of 0.1 s real time.
    const ClockCase cases[] = {
        {"normal speed", 1.0f, 1.0f, 2, 3},
        {"double pitch plays twice as fast", 2.0f, 1.0f, 1, 2},
        {"half time scale takes twice as long", 1.0f, 0.5f, 4, 5},
        {"stopped time never ends it", 1.0f, 0.0f, 50, -1},
    };
    for (const ClockCase& c : cases) {
        SCOPED_TRACE(c.what);
        TestScene fresh;
        AudioSystem::Instance().UseBackend(std::make_unique<RecordingAudioBackend>());
        recorder = AudioSystem::Instance().Recorder();
        Time::SetTimeScale(c.timeScale);
        auto& source = Source("Source", Clip("Blip", 0.23f), [&](AudioSource& s) { s.pitch = c.pitch; });
        source.Play();
        EXPECT_TRUE(source.IsPlaying());
        scene.StepFrames(c.framesStillPlaying, 0.1);
        EXPECT_TRUE(source.IsPlaying());
        EXPECT_NEAR(source.GetTime(), std::min(0.23f, c.framesStillPlaying * 0.1f * c.pitch * c.timeScale), 1e-4f);
        if (c.framesEnded < 0)
            continue;
        scene.StepFrames(c.framesEnded - c.framesStillPlaying, 0.1);
        EXPECT_FALSE(source.IsPlaying());
        EXPECT_EQ(Last().state, State::Finished);
        EXPECT_EQ(recorder->Events().size(), 1u); // the start only: a sound that ends is not a stop
    }
}

TEST_F(AudioSourceTest, LoopKeepsTheMainClipGoingUntilSwitchedOffWhileOneShotsNeverLoop)
{
    auto& source = Source("Loop", Clip("Hum", 0.23f), [](AudioSource& s) { s.loop = true; });
    source.Play();
    source.PlayOneShot(Clip("Blip", 0.23f));
    EXPECT_FALSE(Last().params.loop);
    scene.StepFrames(10, 0.1);
    EXPECT_TRUE(source.IsPlaying());
    // Ten frames make 1.0 s, which is four full rounds of 0.23 s and 0.08 s into the fifth.
    EXPECT_NEAR(source.GetTime(), 1.0f - 4 * 0.23f, 1e-4f);
    EXPECT_EQ(recorder->Sounds()[1].state, State::Finished);

    // The flag is read while the clip plays, not just at its start. From 0.08 s the next step
    // reaches 0.18 and plays on; the one after would reach 0.28, past the 0.23 s length, and ends
    // it.
    source.loop = false;
    scene.Step(0.1);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_FALSE(recorder->Sounds()[0].current.loop);
    scene.Step(0.1);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(recorder->Sounds()[0].state, State::Finished);
}

TEST_F(AudioSourceTest, PauseHoldsTheClockResumeGoesOnAndStopRewinds)
{
    auto& source = Source("Source", Clip("Song", 1.0f));
    source.Play();
    source.PlayOneShot(Clip("Blip", 1.0f));
    scene.StepFrames(2, 0.1);
    source.Pause();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(recorder->Sounds()[1].state, State::Paused);
    // 2 s pass here, twice the clip's length, so a clock that ran on while paused would have ended
    // both voices.
    scene.StepFrames(20, 0.1);
    EXPECT_NEAR(source.GetTime(), 0.2f, 1e-4f);
    EXPECT_EQ(AudioSystem::Instance().VoiceCount(), 2u);

    source.Play(); // on a paused source: resumes, starts nothing new
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_EQ(recorder->Sounds().size(), 2u);
    scene.Step(0.1);
    EXPECT_NEAR(source.GetTime(), 0.3f, 1e-4f);

    source.Pause();
    source.UnPause();
    source.UnPause(); // nothing more to resume
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_FLOAT_EQ(source.GetTime(), 0.0f);
    using E = std::pair<Kind, std::string>;
    // Twelve events: two starts, then a pair, one per voice, for each pause, each resume and the
    // stop. The first resume pair comes from Play, and the second UnPause adds nothing.
    EXPECT_EQ(EventList(), (std::vector<E>{{Kind::Start, "Song"}, {Kind::Start, "Blip"}, {Kind::Pause, "Song"},
                                           {Kind::Pause, "Blip"}, {Kind::Resume, "Song"}, {Kind::Resume, "Blip"},
                                           {Kind::Pause, "Song"}, {Kind::Pause, "Blip"}, {Kind::Resume, "Song"},
                                           {Kind::Resume, "Blip"}, {Kind::Stop, "Song"}, {Kind::Stop, "Blip"}}));
}

TEST_F(AudioSourceTest, SetTimeChoosesWhereTheMainClipStartsOrMovesIt)
{
    auto& source = Source("Source", Clip("Song", 1.0f));
    // Set before a voice exists, so the time is held and used as the start offset of the next
    // Play.
    source.SetTime(0.4f);
    source.Play();
    EXPECT_FLOAT_EQ(Last().offset, 0.4f);
    scene.Step(0.1);
    EXPECT_NEAR(source.GetTime(), 0.5f, 1e-4f);
    source.SetTime(5.0f); // clamped to the clip
    EXPECT_FLOAT_EQ(Last().offset, 1.0f);
    scene.Step(0.1);
    EXPECT_FALSE(source.IsPlaying());
    source.Play();
    EXPECT_FLOAT_EQ(Last().offset, 0.0f); // a set time is used once
}

struct FalloffCase {
    float distance;
    float expected;
};

TEST_F(AudioSourceTest, SpatialVolumeFallsLinearlyWithDistanceToTheListenerAndIsZeroBeyondMaxDistance)
{
    Listener(Vector3(10.0f, 0.0f, 0.0f));
    // Between the two limits the volume is (10 - d) / (10 - 2): 5 units give 5 / 8 = 0.625 and 8
    // units give 2 / 8 = 0.25. Up to 2 units it stays full.
    const FalloffCase cases[] = {{0.0f, 1.0f}, {0.5f, 1.0f}, {2.0f, 1.0f}, {5.0f, 0.625f},
                                 {8.0f, 0.25f}, {10.0f, 0.0f}, {25.0f, 0.0f}};
    for (const FalloffCase& c : cases) {
        SCOPED_TRACE(c.distance);
        auto& source = Source("Placed", Clip("Hum", 1.0f), [](AudioSource& s) {
            s.spatialBlend = 1.0f;
            s.minDistance = 2.0f;
            s.maxDistance = 10.0f;
            s.volume = 0.8f;
        });
        // Shares the listener's x and moves off along z, so c.distance is the distance to the
        // listener. Measured from the origin it would be larger, and the expected values would not
        // come out.
        source.GetTransform().SetPosition(Vector3(10.0f, 0.0f, c.distance));
        source.Play();
        EXPECT_NEAR(Last().params.attenuation, c.expected, 1e-5f);
        EXPECT_NEAR(Last().params.Gain(), 0.8f * c.expected, 1e-5f);
        EXPECT_FLOAT_EQ(AudioSource::DistanceAttenuation(c.distance, 2.0f, 10.0f), c.expected);
    }
}

TEST_F(AudioSourceTest, PlacedVoicesFollowTheirSourceAndTheListenerEveryFrame)
{
    auto& listener = Listener(Vector3(0.0f));
    GameObject* carrier = scene.Create("Character");
    auto& source = Source("Footsteps", Clip("Step", 10.0f), [](AudioSource& s) {
        s.spatialBlend = 1.0f;
        s.maxDistance = 10.0f;
        s.loop = true;
    }, &carrier->GetTransform());
    auto& half = Source("Half", Clip("Wind", 10.0f), [](AudioSource& s) {
        s.spatialBlend = 0.5f;
        s.maxDistance = 10.0f;
    });
    auto& flat = Source("Music", Clip("Theme", 10.0f));
    // Far beyond the maximum of 10, so the spatial half is silent and 0.5 * 1 + 0.5 * 0 = 0.5 is
    // left.
    half.GetTransform().SetPosition(Vector3(0.0f, 0.0f, 40.0f));
    flat.GetTransform().SetPosition(Vector3(0.0f, 0.0f, 400.0f));
    source.Play();
    half.Play();
    flat.Play();
    EXPECT_FLOAT_EQ(recorder->Sounds()[0].params.attenuation, 1.0f);
    EXPECT_FLOAT_EQ(recorder->Sounds()[1].params.attenuation, 0.5f); // half 2D: never below half
    EXPECT_FLOAT_EQ(recorder->Sounds()[2].params.attenuation, 1.0f); // 2D ignores distance

    carrier->GetTransform().SetPosition(Vector3(0.0f, 0.0f, 12.0f)); // moved through its parent
    scene.Step();
    // The change shows in current, while params keeps the values from the start. At 12 units the
    // source is past its maximum of 10, so its attenuation drops to 0.
    EXPECT_EQ(recorder->Sounds()[0].current.position, Vector3(0.0f, 0.0f, 12.0f));
    EXPECT_FLOAT_EQ(recorder->Sounds()[0].current.attenuation, 0.0f);

    // 12 - 7 leaves 5 units between the two. This time it is the listener that moved, and the
    // volume must follow that as well.
    listener.GetTransform().SetPosition(Vector3(0.0f, 0.0f, 7.0f));
    listener.GetTransform().SetEulerAngles(Vector3(0.0f, 90.0f, 0.0f));
    scene.Step();
    EXPECT_NEAR(recorder->Sounds()[0].current.attenuation, (10.0f - 5.0f) / 9.0f, 1e-5f);
    EXPECT_EQ(recorder->ListenerPosition(), Vector3(0.0f, 0.0f, 7.0f));
    EXPECT_NEAR(Math::Angle(recorder->ListenerRotation(), Math::Euler(0.0f, 90.0f, 0.0f)), 0.0f, 1e-3f);
}

TEST_F(AudioSourceTest, WithoutListenerPlacedSoundsAreHeardFromTheOriginAndThatIsSaidOnce)
{
    LogCapture log;
    auto& source = Source("Placed", Clip("Hum", 1.0f), [](AudioSource& s) {
        s.spatialBlend = 1.0f;
        s.maxDistance = 10.0f;
        s.minDistance = 0.0f;
    });
    source.GetTransform().SetPosition(Vector3(0.0f, 4.0f, 0.0f));
    source.Play();
    // The second Play gives the message another chance to appear, and the count of 1 shows that it
    // is held back. With the listener taken at the origin, the volume is (10 - 4) / 10 = 0.6.
    source.Play();
    EXPECT_FLOAT_EQ(Last().params.attenuation, 0.6f);
    EXPECT_EQ(log.Count("no enabled AudioListener"), 1);
}

TEST_F(AudioSourceTest, DisablingStopsEverythingAndEnablingPlaysOnAwakeAgain)
{
    auto& source = Source("Source", Clip("Song", 1.0f), [](AudioSource& s) { s.playOnAwake = true; });
    EXPECT_TRUE(source.IsPlaying());
    source.PlayOneShot(Clip("Blip", 1.0f));
    source.GetGameObject().SetActive(false);
    EXPECT_EQ(recorder->ActiveCount(), 0u);
    EXPECT_EQ(AudioSystem::Instance().VoiceCount(), 0u);

    {
        LogCapture log;
        source.Play();
        source.PlayOneShot(Clip("Blip", 1.0f));
        // One refusal from Play and one from PlayOneShot. Neither may leave a recorded sound, so
        // the list stays at 2.
        EXPECT_EQ(log.Count("refused"), 2);
        EXPECT_EQ(recorder->Sounds().size(), 2u);
    }
    source.GetGameObject().SetActive(true);
    // The main clip starts again through playOnAwake; the one-shot that was cut is not brought
    // back.
    EXPECT_EQ(recorder->ClipNames(), (std::vector<std::string>{"Song", "Blip", "Song"}));

    source.SetEnabled(false);
    EXPECT_FALSE(source.IsPlaying());
    source.SetEnabled(true);
    Object::Destroy(&source.GetGameObject());
    scene.Step();
    EXPECT_EQ(recorder->ActiveCount(), 0u);
    EXPECT_EQ(AudioSystem::Instance().VoiceCount(), 0u);
}

TEST_F(AudioSourceTest, ANewClipStopsTheMainVoiceButLeavesOneShots)
{
    auto& source = Source("Music", Clip("Menu", 5.0f));
    source.Play();
    source.PlayOneShot(Clip("Click", 5.0f));
    source.SetClip(source.Clip()); // the same clip changes nothing
    EXPECT_EQ(recorder->Sounds()[0].state, State::Playing);
    source.SetClip(Clip("Level", 5.0f));
    EXPECT_EQ(recorder->Sounds()[0].state, State::Stopped);
    EXPECT_EQ(recorder->Sounds()[1].state, State::Playing);
    source.Play();
    EXPECT_EQ(Last().clip, "Level");

    LogCapture log;
    source.PlayOneShot(nullptr);
    EXPECT_EQ(log.Count("PlayOneShot without a clip"), 1);
}

TEST_F(AudioSourceTest, ContentFieldsAndClipPathsReadThroughTheTypeDescription)
{
    const TypeInfo* type = TypeRegistry::Find("AudioSource");
    ASSERT_NE(type, nullptr);
    std::vector<std::string> names;
    for (const FieldInfo& field : type->fields)
        names.push_back(field.name);
    // The comparison covers the order too, so adding, renaming or moving a described field means
    // changing this list.
    EXPECT_EQ(names, (std::vector<std::string>{"clip", "volume", "pitch", "loop", "playOnAwake", "spatialBlend",
                                               "maxDistance", "minDistance"}));

    auto theme = Clip("Theme", 1.0f);
    AudioSystem::Instance().SetClipResolver([&](const std::string& path, std::string& error) -> std::shared_ptr<const AudioClip> {
        if (path == "Sounds/Musics/Theme")
            return theme;
        error = "no such clip";
        return nullptr;
    });

    const nlohmann::json content = {{"clip", "Sounds/Musics/Theme"}, {"volume", 0.25},     {"pitch", 0.5},
                                    {"loop", true},                  {"playOnAwake", true}, {"spatialBlend", 1.0},
                                    {"maxDistance", 30.0},           {"minDistance", 3.0}};
    GameObject* object = scene.Create("Jukebox");
    object->SetActive(false);
    auto* source = object->AddComponent<AudioSource>();
    FieldReader reader("Prefabs/Jukebox.json");
    // A json object walks its keys in sorted order, so reading must not depend on the order
    // written above. Each key is one of the names just compared, so FindField has a field to
    // return.
    for (const auto& [key, value] : content.items())
        type->FindField(key)->read(*source, value, reader);
    ASSERT_FALSE(reader.HasError()) << reader.ErrorMessage();
    EXPECT_EQ(source->ClipPath(), "Sounds/Musics/Theme");
    EXPECT_EQ(source->Clip(), nullptr); // resolved at the creation step
    object->SetActive(true);
    EXPECT_EQ(source->Clip(), theme);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_FLOAT_EQ(Last().params.volume, 0.25f);
    EXPECT_FLOAT_EQ(Last().params.pitch, 0.5f);
    EXPECT_TRUE(Last().params.loop);
    EXPECT_TRUE(Last().params.spatial);
    EXPECT_FLOAT_EQ(source->minDistance, 3.0f);
    EXPECT_FLOAT_EQ(source->maxDistance, 30.0f);

    LogCapture log;
    // On a live source the path is resolved right away. Failure leaves it without a clip and ends
    // the playing voice, and the log line joins the object's name, the path and the resolver's own
    // text.
    source->SetClipPath("Sounds/Musics/Missing");
    EXPECT_EQ(source->Clip(), nullptr);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(log.Count("AudioSource on 'Jukebox': clip 'Sounds/Musics/Missing' not found: no such clip"), 1);
}

TEST_F(AudioSourceTest, WithoutResolverClipPathsNameWavFilesUnderTheResourceFolder)
{
    // With no resolver set, the path is looked up under this folder and .wav is added, so
    // audio/Beep is read from audio/Beep.wav. The error text for Cut shows the full name.
    AudioSystem::Instance().SetResourceFolder(RUNNER_TEST_FIXTURES_DIR);
    std::string error;
    auto beep = AudioSystem::Instance().ResolveClip("audio/Beep", error);
    ASSERT_NE(beep, nullptr) << error;
    EXPECT_EQ(beep->Name(), "Beep");
    EXPECT_EQ(AudioSystem::Instance().ResolveClip("audio/Beep", error), beep); // loaded once
    EXPECT_EQ(AudioSystem::Instance().ResolveClip("audio/Cut", error), nullptr);
    EXPECT_NE(error.find("audio/Cut.wav"), std::string::npos) << error;
}

TEST_F(AudioSourceTest, ApplicationPauseSilencesTheOutputThroughTheListener)
{
    Listener(Vector3(0.0f));
    auto& source = Source("Music", Clip("Theme", 10.0f));
    source.Play();
    Application::Instance().SetPaused(true);
    // The checks on the backend come after a step, both for the pause and for its end, to give the
    // change a frame to get there.
    scene.Step();
    EXPECT_TRUE(recorder->OutputPaused());
    EXPECT_TRUE(source.IsPlaying()); // the game's own state is untouched
    Application::Instance().SetPaused(false);
    scene.Step();
    EXPECT_FALSE(recorder->OutputPaused());
}

TEST_F(AudioSourceTest, ABackendChangeCarriesPlayingVoicesAndAResetForgetsThem)
{
    auto& source = Source("Music", Clip("Theme", 10.0f));
    source.Play();
    source.PlayOneShot(Clip("Blip", 10.0f));
    // Paused before the change, so the new backend has to receive the voices and their state as
    // well.
    source.Pause();
    scene.Step();

    AudioSystem::Instance().UseBackend(std::make_unique<RecordingAudioBackend>());
    RecordingAudioBackend* next = AudioSystem::Instance().Recorder();
    ASSERT_NE(next, recorder);
    EXPECT_EQ(next->ClipNames(), (std::vector<std::string>{"Theme", "Blip"}));
    EXPECT_EQ(next->Sounds()[0].state, State::Paused);
    EXPECT_EQ(next->Sounds()[1].state, State::Paused);

    // Null selects silence: a NullAudioBackend takes the place, and Recorder returns null because
    // the backend in use is not a recording one.
    AudioSystem::Instance().UseBackend(nullptr);
    EXPECT_NE(dynamic_cast<NullAudioBackend*>(&AudioSystem::Instance().Backend()), nullptr);
    EXPECT_EQ(AudioSystem::Instance().Recorder(), nullptr);
    source.UnPause();
    scene.Step();
    EXPECT_TRUE(source.IsPlaying());

    AudioSystem::Instance().UseBackend(std::make_unique<RecordingAudioBackend>());
    recorder = AudioSystem::Instance().Recorder();
    // The reset drops the voices and empties the record but keeps the backend, so recorder can
    // still be read afterwards.
    Application::Instance().ResetEngine();
    EXPECT_EQ(AudioSystem::Instance().VoiceCount(), 0u);
    EXPECT_TRUE(recorder->Sounds().empty());
    EXPECT_EQ(AudioSystem::Instance().Recorder(), recorder); // the chosen backend stays
}

} // namespace
