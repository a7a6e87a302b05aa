/*
 * Tests the OpenAL backend by measuring the sound it mixes. Most tests open a loopback device,
 * start voices on a generated tone, and compare the average level of rendered blocks with a silent
 * and a loud bound. Playback there advances only as frames are rendered, so a test controls device
 * time separately from the game time it steps through a scene. Two further tests cover a missing
 * device and the machine's default one, where the game must carry on after a single log line.
 * Tests that hand a backend to AudioSystem put a recording backend back at the end.
 */
#include "support/TestScene.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/base/Log.h"
#include "engine/platform/openal/OpenALAudioBackend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace Engine;

namespace {

// Clips and the loopback device share this rate, so one clip frame fills one rendered frame and a
// 1 s tone lasts 44100 of them.
constexpr int RATE = 44100;

std::shared_ptr<const AudioClip> Tone(const std::string& name, float seconds)
{
    std::vector<std::int16_t> samples(static_cast<size_t>(seconds * RATE));
    // A sine of amplitude 12000 has a mean absolute level of 12000 * 2 / pi, about 7600, before
    // the mixer applies any gain. That leaves a wide margin above LOUD.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(12000.0 * std::sin(2.0 * 3.14159265358979 * 440.0 * static_cast<double>(i) / RATE));
    std::string error;
    auto clip = AudioClip::FromSamples(name, 1, RATE, std::move(samples), error);
    EXPECT_NE(clip, nullptr) << error;
    return clip;
}

struct Loudness {
    double left = 0.0;
    double right = 0.0;
    double Total() const { return left + right; }
};

// Mean absolute level per channel of the next `frames` frames the loopback device mixes.
Loudness Render(OpenALAudioBackend& backend, int frames = 4096)
{
    // The output is interleaved stereo, two samples per frame: frame i has its left sample at 2 *
    // i and its right one at 2 * i + 1.
    std::vector<std::int16_t> out(static_cast<size_t>(frames) * 2);
    EXPECT_TRUE(backend.RenderLoopback(out.data(), frames));
    Loudness loudness;
    for (int i = 0; i < frames; ++i) {
        loudness.left += std::abs(out[2 * i]);
        loudness.right += std::abs(out[2 * i + 1]);
    }
    loudness.left /= frames;
    loudness.right /= frames;
    return loudness;
}

constexpr double SILENT = 20.0; // resampler tails leave a few units after a stop
constexpr double LOUD = 1000.0;

VoiceParams Flat(float volume = 1.0f)
{
    VoiceParams params;
    params.volume = volume;
    return params;
}

class OpenALLoopbackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        backend = OpenALAudioBackend::CreateLoopback(RATE);
        // A skip in SetUp keeps the test body from running, so the tests can use the device
        // without checking for it again.
        if (!backend->IsAvailable())
            GTEST_SKIP() << "this OpenAL has no loopback device";
    }
    std::unique_ptr<OpenALAudioBackend> backend;
    // Built with the fixture, before SetUp opens the device, so a test that expects an empty log
    // covers the opening as well.
    LogCapture log;
};

} // namespace

TEST(OpenALAudioBackend, WithoutADeviceItSaysSoOnceAndEverythingElseDoesNothing)
{
    LogCapture log;
    OpenALAudioBackend backend("no such device, for tests");
    EXPECT_FALSE(backend.IsAvailable());
    EXPECT_EQ(log.Count("no sound device named 'no such device, for tests'"), 1);

    auto clip = Tone("Tone", 0.1f);
    backend.SetListener(Vector3(1.0f), Math::Identity());
    backend.Start(1, clip, Flat(), 0.0f, false);
    backend.Update(1, Flat(0.5f));
    backend.Seek(1, 0.05f);
    backend.Pause(1);
    backend.Resume(1);
    backend.SetOutputPaused(true);
    backend.Finish(1);
    backend.EndFrame();
    backend.Stop(1);
    backend.Reset();
    std::int16_t out[8];
    EXPECT_FALSE(backend.RenderLoopback(out, 4));
    EXPECT_EQ(backend.DeviceVoiceCount(), 0u);
    // The one line is the constructor's. None of the calls above may add another, or a game on a
    // machine without sound would flood its log.
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST(OpenALAudioBackend, TheDefaultDeviceOpensOrTheGameGoesOnSilentlyAfterOneLine)
{
    TestScene scene;
    LogCapture log;
    {
        auto owned = std::make_unique<OpenALAudioBackend>();
        OpenALAudioBackend* backend = owned.get();
        // Either outcome passes, so the test also runs on machines with no sound hardware.
        if (backend->IsAvailable())
            EXPECT_FALSE(backend->DeviceName().empty());
        else
            EXPECT_EQ(log.Count("no sound device"), 1);
        AudioSystem::Instance().UseBackend(std::move(owned));

        GameObject* camera = scene.Create("Camera");
        camera->AddComponent<AudioListener>();
        auto* source = scene.Create("Speaker")->AddComponent<AudioSource>();
        source->volume = 0.0f; // a machine with speakers stays quiet during tests
        source->SetClip(Tone("Tone", 0.05f));
        source->Play();
        source->PlayOneShot(source->Clip());
        // Ten frames of 1/60 s are about 0.17 s, longer than the 0.05 s clip. IsPlaying must turn
        // false even where no device opened, so it cannot depend on the device finishing the tone.
        scene.StepFrames(10);
        EXPECT_FALSE(source->IsPlaying());
        EXPECT_EQ(log.Count("no sound device"), backend->IsAvailable() ? 0 : 1);
    }
    // The audio system is shared, so the real device is replaced before later tests run.
    AudioSystem::Instance().UseBackend(std::make_unique<RecordingAudioBackend>());
}

TEST_F(OpenALLoopbackTest, AStartedVoiceIsHeardUntilStopped)
{
    EXPECT_LT(Render(*backend).Total(), SILENT);
    auto clip = Tone("Tone", 1.0f);
    backend->Start(1, clip, Flat(), 0.0f, false);
    EXPECT_GT(Render(*backend).Total(), LOUD);
    backend->Stop(1);
    // These 256 frames, about 6 ms, are thrown away so that the tail of the stopped voice does not
    // count in the next measurement. The other short renders below do the same after a change.
    Render(*backend, 256);
    EXPECT_LT(Render(*backend).Total(), SILENT);
    EXPECT_EQ(backend->DeviceVoiceCount(), 0u);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(OpenALLoopbackTest, VolumeAttenuationPauseAndOutputPauseAreHeard)
{
    // Two seconds are 88200 frames and this test renders 42496, so neither voice can run out and
    // pass for a paused or stopped one.
    auto clip = Tone("Tone", 2.0f);
    backend->Start(1, clip, Flat(), 0.0f, false);
    // Used as the reference for a ratio, so the check at half attenuation does not depend on the
    // mixer's absolute gain.
    const double full = Render(*backend).Total();

    VoiceParams half = Flat();
    half.attenuation = 0.5f;
    backend->Update(1, half);
    Render(*backend, 256);
    EXPECT_NEAR(Render(*backend).Total() / full, 0.5, 0.05);

    VoiceParams far = Flat();
    far.attenuation = 0.0f;
    backend->Update(1, far);
    Render(*backend, 256);
    EXPECT_LT(Render(*backend).Total(), SILENT);
    // Full level is restored first, so the silence measured next can only come from the pause.
    backend->Update(1, Flat());

    backend->Pause(1);
    Render(*backend, 256);
    EXPECT_LT(Render(*backend).Total(), SILENT);
    backend->Resume(1);
    EXPECT_GT(Render(*backend).Total(), LOUD);

    backend->SetOutputPaused(true);
    backend->Start(2, clip, Flat(), 0.0f, true); // started while the output is paused: held too
    Render(*backend, 256);
    EXPECT_LT(Render(*backend).Total(), SILENT);
    backend->Resume(1); // not paused by the game: nothing to do, the output pause holds
    EXPECT_LT(Render(*backend).Total(), SILENT);
    backend->SetOutputPaused(false);
    EXPECT_GT(Render(*backend).Total(), LOUD);
    backend->Stop(1);
    Render(*backend, 256);
    EXPECT_GT(Render(*backend).Total(), LOUD); // the voice started during the pause came back too
    backend->Stop(2);
    Render(*backend, 256);
    EXPECT_LT(Render(*backend).Total(), SILENT);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(OpenALLoopbackTest, PlacedVoicesArePannedTowardTheListenersSide)
{
    auto clip = Tone("Tone", 2.0f);
    VoiceParams placed = Flat();
    placed.spatial = true;
    // With the listener at the origin and unrotated, +x is its right-hand side.
    placed.position = Vector3(5.0f, 0.0f, 0.0f);
    backend->SetListener(Vector3(0.0f), Math::Identity());
    backend->Start(1, clip, placed, 0.0f, false);
    Loudness toRight = Render(*backend);
    EXPECT_GT(toRight.right, 2.0 * toRight.left);

    // Turned to face +x, the listener has +z on its left: this catches a handedness mix-up.
    backend->SetListener(Vector3(0.0f), Math::Euler(0.0f, 90.0f, 0.0f));
    placed.position = Vector3(0.0f, 0.0f, 5.0f);
    backend->Update(1, placed);
    Render(*backend, 256);
    Loudness toLeft = Render(*backend);
    EXPECT_GT(toLeft.left, 2.0 * toLeft.right);

    // A 2D voice ignores placement and stays centred.
    backend->Update(1, Flat());
    Render(*backend, 256);
    Loudness centred = Render(*backend);
    // Complete silence would give 0 / 0, which EXPECT_NEAR rejects, so a voice that vanished
    // cannot pass as centred.
    EXPECT_NEAR(centred.left / centred.right, 1.0, 0.05);
}

TEST_F(OpenALLoopbackTest, FinishedVoicesPlayOutThenFreeTheirDeviceVoiceAndClipsAreSharedWhileHeld)
{
    auto clip = Tone("Tone", 0.02f);
    backend->Start(1, clip, Flat(), 0.0f, true);
    backend->Start(2, clip, Flat(), 0.0f, true);
    // Two voices play the same clip but share one upload.
    EXPECT_EQ(backend->CachedClipCount(), 1u);
    backend->Finish(1);
    backend->Finish(2);
    backend->EndFrame();
    EXPECT_EQ(backend->DeviceVoiceCount(), 2u); // still playing out
    // Each tone is 882 frames long, so both end within these 4096 and the following EndFrame can
    // free their device voices.
    Render(*backend);
    backend->EndFrame();
    EXPECT_EQ(backend->DeviceVoiceCount(), 0u);
    EXPECT_EQ(backend->CachedClipCount(), 1u); // the clip is still alive, its upload is kept
    // This drops the test's own reference. The upload must go at the next EndFrame, so neither the
    // cache nor a finished voice may keep the clip alive.
    clip.reset();
    backend->EndFrame();
    EXPECT_EQ(backend->CachedClipCount(), 0u);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(OpenALLoopbackTest, TheAudioSystemDrivesTheDevice)
{
    TestScene scene;
    // Taken before ownership moves to the audio system, which leaves the fixture's own pointer
    // null. It is valid only until the backend is replaced at the end of the test.
    OpenALAudioBackend* device = backend.get();
    AudioSystem::Instance().UseBackend(std::move(backend));
    scene.Create("Camera")->AddComponent<AudioListener>();
    auto* source = scene.Create("Speaker")->AddComponent<AudioSource>();
    source->SetClip(Tone("Tone", 0.5f));
    source->Play();
    scene.Step();
    EXPECT_GT(Render(*device).Total(), LOUD);
    source->Pause();
    Render(*device, 256);
    EXPECT_LT(Render(*device).Total(), SILENT);
    source->UnPause();
    // Forty frames of 1/60 s are about 0.67 s against a clip of 0.5 s. The device has not rendered
    // meanwhile, so it still has most of the tone to play.
    scene.StepFrames(40); // past the clip's end in game time
    EXPECT_FALSE(source->IsPlaying());
    // One second of output lets the device catch up and finish the tone; the scene step after it
    // gives the backend its chance to free the voice.
    Render(*device, RATE);
    scene.Step();
    EXPECT_EQ(device->DeviceVoiceCount(), 0u);
    EXPECT_TRUE(log.Lines().empty());
    AudioSystem::Instance().UseBackend(std::make_unique<RecordingAudioBackend>());
}
