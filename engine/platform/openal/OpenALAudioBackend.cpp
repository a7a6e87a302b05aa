/*
 * Plays voices by pairing an OpenAL source with a buffer that holds the clip's samples. Both
 * constructors end in CreateContext, and a failure on the way goes through GoSilent, after which
 * Ready() turns the playback calls into no-ops. Start takes a buffer from the clip cache and a
 * source from the pool, and Stop, Reset or EndFrame hands the source back through Release. Finish
 * only marks a voice, so EndFrame must run regularly: it collects what has played out, drops
 * unused buffers and notices a lost device.
 */
#include "engine/platform/openal/OpenALAudioBackend.h"

#include "engine/audio/AudioClip.h"
#include "engine/base/Log.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// Loopback devices (ALC_SOFT_loopback) and disconnect detection (ALC_EXT_disconnect), declared here so
// the file does not depend on which extension headers an OpenAL flavour ships.
#ifndef ALC_FORMAT_CHANNELS_SOFT
#define ALC_FORMAT_CHANNELS_SOFT 0x1990
#define ALC_FORMAT_TYPE_SOFT 0x1991
#define ALC_STEREO_SOFT 0x1501
#define ALC_SHORT_SOFT 0x1402
#endif
#ifndef ALC_CONNECTED
#define ALC_CONNECTED 0x313
#endif
// The web toolchain's OpenAL headers have no calling-convention macro.
#ifndef ALC_APIENTRY
#define ALC_APIENTRY
#endif

namespace Engine {
namespace {

using LoopbackOpenFn = ALCdevice*(ALC_APIENTRY*)(const ALCchar*);
using FormatSupportedFn = ALCboolean(ALC_APIENTRY*)(ALCdevice*, ALCsizei, ALCenum, ALCenum);
using RenderSamplesFn = void(ALC_APIENTRY*)(ALCdevice*, ALCvoid*, ALCsizei);

// OpenAL Soft's default limit is 256 sources; staying well below leaves room for other users of the device.
constexpr std::size_t MAX_DEVICE_VOICES = 128;

// The two pause flags are separate because either the game or the output can hold a voice, and
// lifting one hold must not start a voice the other still holds.
struct DeviceVoice {
    ALuint source = 0;
    std::uint64_t clipId = 0;
    bool finishing = false;    // ended in game time; freed once the device has played it out
    bool paused = false;       // paused by the game
    bool heldByOutput = false; // paused because the whole output is
};

// The weak pointer lets the cache see that a clip is gone without keeping it alive. An entry with
// buffer 0 is kept on purpose: it stops a refused clip from being uploaded, and logged, again at
// the next Start.
struct CachedClip {
    ALuint buffer = 0; // 0 when the device refused the clip
    std::weak_ptr<const AudioClip> clip;
    int users = 0;     // voices whose source holds the buffer
};

// Pads to at least four digits, so 40963 becomes "0xA003". The longest result, eight digits, fits
// the 16 characters with its prefix and terminator.
std::string Hex(unsigned value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", value);
    return text;
}

// Our world is left-handed (+z forward); OpenAL's is right-handed (-z forward).
void ToAl(const Vector3& v, ALfloat* out)
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}

} // namespace

// Holds the OpenAL handles and the bookkeeping around them. `sourceCount` counts the sources
// generated since the device opened, not those playing: parking one in `freeSources` does not
// lower it. A clip's `users` rises in Start and falls in Release, which is what tells EndFrame
// when its buffer may go.
struct OpenALAudioBackend::Impl {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool available = false;
    bool loopback = false;
    bool canCheckConnected = false;
    bool outputPaused = false;
    bool warnedVoices = false;
    std::string deviceName;
    RenderSamplesFn render = nullptr;
    std::unordered_map<VoiceId, DeviceVoice> voices;
    std::unordered_map<std::uint64_t, CachedClip> clips;
    std::vector<ALuint> freeSources;
    std::size_t sourceCount = 0;
    std::unordered_set<std::string> reportedErrors;

    ~Impl() { Close(); }

    // Says once why there is no sound, then lets go of the device: every later call does nothing.
    void GoSilent(const std::string& message)
    {
        // Also covers a half-opened device, where `available` is still false but a device or
        // context already exists.
        if (available || device || context)
            Close();
        available = false;
        Log::Warning("Audio: " + message + "; the game goes on without sound");
    }

    void Close()
    {
        // The al* calls act on whichever context is current, so the deletes run only once ours is.
        // Sources go before buffers, because OpenAL refuses to delete a buffer that a source still
        // holds.
        if (context && MakeCurrent()) {
            for (auto& [id, voice] : voices)
                alDeleteSources(1, &voice.source);
            if (!freeSources.empty())
                alDeleteSources(static_cast<ALsizei>(freeSources.size()), freeSources.data());
            for (auto& [id, clip] : clips)
                if (clip.buffer)
                    alDeleteBuffers(1, &clip.buffer);
        }
        voices.clear();
        clips.clear();
        freeSources.clear();
        sourceCount = 0;
        if (context) {
            // A context must not be current when it is destroyed, and the device can only be
            // closed after its context is gone.
            if (alcGetCurrentContext() == context)
                alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
            context = nullptr;
        }
        if (device) {
            alcCloseDevice(device);
            device = nullptr;
        }
        available = false;
    }

    // Another user of OpenAL in the process may have switched contexts, so this is checked before
    // each batch of calls. The comparison skips the switch in the usual case.
    bool MakeCurrent()
    {
        return alcGetCurrentContext() == context || alcMakeContextCurrent(context) == ALC_TRUE;
    }

    // Finishes opening once `device` is set: a context, made current, with our distance handling.
    void CreateContext(const ALCint* attributes)
    {
        context = alcCreateContext(device, attributes);
        if (!context || !MakeCurrent()) {
            // The error code is read while building the message, before GoSilent closes the device
            // it belongs to.
            GoSilent("the sound device refused a context (ALC error " + Hex(alcGetError(device)) + ")");
            return;
        }
        // The audio system computes distance fading itself; the device only pans.
        alDistanceModel(AL_NONE);
        alDopplerFactor(0.0f);
        canCheckConnected = alcIsExtensionPresent(device, "ALC_EXT_disconnect") == ALC_TRUE;
        const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
        deviceName = name ? name : "";
        available = true;
        Check("opening the device");
    }

    // Reading the error also clears it. `what` is the key for reporting, so an action that fails
    // every frame is logged once, while a different action can still report its own error.
    void Check(const char* what)
    {
        const ALenum error = alGetError();
        if (error != AL_NO_ERROR && reportedErrors.insert(what).second)
            Log::Error("Audio: OpenAL error " + Hex(static_cast<unsigned>(error)) + " while " + what);
    }

    bool Ready() { return available && MakeCurrent(); }

    // Returns the cached buffer or uploads the clip on first use. The entry is added before
    // anything can fail, so the early returns leave it behind with buffer 0 and later calls get
    // that 0 straight away.
    ALuint BufferFor(const std::shared_ptr<const AudioClip>& clip)
    {
        auto it = clips.find(clip->Id());
        if (it != clips.end())
            return it->second.buffer;
        CachedClip& cached = clips[clip->Id()];
        cached.clip = clip;
        // alBufferData takes its size as a signed 32-bit number. Stereo at 44100 Hz needs 176400
        // bytes a second, so the limit of 2147483647 bytes is reached after about 3 hours 22
        // minutes.
        const std::size_t bytes = clip->Data().size() * sizeof(std::int16_t);
        if (bytes > static_cast<std::size_t>(INT_MAX)) {
            Log::Error("Audio: clip '" + clip->Name() + "' is too long for the sound device");
            return 0;
        }
        // Clears an older error, so that the check after the upload speaks only of this clip.
        alGetError();
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        alBufferData(buffer, clip->Channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, clip->Data().data(),
                     static_cast<ALsizei>(bytes), clip->Frequency());
        const ALenum error = alGetError();
        if (error != AL_NO_ERROR) {
            alDeleteBuffers(1, &buffer);
            alGetError();
            Log::Error("Audio: the sound device refused clip '" + clip->Name() + "' (" +
                       std::to_string(clip->Frequency()) + " Hz, OpenAL error " + Hex(static_cast<unsigned>(error)) +
                       ")");
            return 0;
        }
        cached.buffer = buffer;
        return buffer;
    }

    // Reuses a parked source before generating one, so the device's count grows only to the
    // highest number needed at once. With 128 generated and none parked, the next request gets 0
    // and Start drops the sound; the warning appears only the first time.
    ALuint AcquireSource()
    {
        if (!freeSources.empty()) {
            const ALuint source = freeSources.back();
            freeSources.pop_back();
            return source;
        }
        ALuint source = 0;
        if (sourceCount < MAX_DEVICE_VOICES) {
            alGetError();
            alGenSources(1, &source);
            if (alGetError() != AL_NO_ERROR)
                source = 0;
        }
        if (!source) {
            if (!warnedVoices)
                Log::Warning("Audio: the sound device has no free voice; sounds beyond " +
                             std::to_string(sourceCount) + " at once are not heard");
            warnedVoices = true;
            return 0;
        }
        ++sourceCount;
        return source;
    }

    // Returns the source to the pool but leaves the voice in `voices`: the caller must erase it,
    // or two voices could end up driving one source. The source is stopped first because a buffer
    // cannot be changed while playing or paused, and detached so that EndFrame can delete the
    // buffer.
    void Release(DeviceVoice& voice)
    {
        alSourceStop(voice.source);
        alSourceRewind(voice.source);
        alSourcei(voice.source, AL_BUFFER, 0);
        freeSources.push_back(voice.source);
        if (auto it = clips.find(voice.clipId); it != clips.end())
            --it->second.users;
    }

    static void Apply(ALuint source, const VoiceParams& params, bool loop)
    {
        alSourcef(source, AL_GAIN, std::max(0.0f, params.Gain()));
        // OpenAL refuses a pitch of 0; the slowest it takes is as good as still.
        alSourcef(source, AL_PITCH, std::max(params.pitch, 0.001f));
        alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        // A sound that is not spatial sits at the origin relative to the listener, so it stays
        // centred wherever the listener moves. A spatial one uses world coordinates. Both settings
        // are written each time because a reused source keeps its former ones.
        ALfloat position[3] = {0.0f, 0.0f, 0.0f};
        if (params.spatial)
            ToAl(params.position, position);
        alSourcei(source, AL_SOURCE_RELATIVE, params.spatial ? AL_FALSE : AL_TRUE);
        alSourcefv(source, AL_POSITION, position);
    }

    // Starts from AL_STOPPED so that a failed query, which leaves the value alone, reads as an
    // ended sound and not as one that plays forever.
    ALint State(ALuint source) const
    {
        ALint state = AL_STOPPED;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        return state;
    }

    // Null is an ordinary result: Start may have dropped the sound for want of a buffer or source,
    // and the caller's id then has no device voice. The pointer holds until that voice is erased.
    DeviceVoice* Find(VoiceId id)
    {
        auto it = voices.find(id);
        return it == voices.end() ? nullptr : &it->second;
    }
};

OpenALAudioBackend::OpenALAudioBackend(const std::string& deviceName) : _impl(std::make_unique<Impl>())
{
    _impl->device = alcOpenDevice(deviceName.empty() ? nullptr : deviceName.c_str());
    if (!_impl->device) {
        _impl->GoSilent(deviceName.empty() ? std::string("no sound device")
                                           : "no sound device named '" + deviceName + "'");
        return;
    }
    _impl->CreateContext(nullptr);
}

OpenALAudioBackend::OpenALAudioBackend(LoopbackTag, int frequency) : _impl(std::make_unique<Impl>())
{
    _impl->loopback = true;
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) {
        _impl->GoSilent("no loopback sound device in this OpenAL");
        return;
    }
    auto open = reinterpret_cast<LoopbackOpenFn>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto supported = reinterpret_cast<FormatSupportedFn>(alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    _impl->render = reinterpret_cast<RenderSamplesFn>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    // Both entry points are needed, since a loopback device without the render function could
    // never produce sound. The format query is optional and is skipped when absent.
    _impl->device = open && _impl->render ? open(nullptr) : nullptr;
    if (!_impl->device) {
        _impl->GoSilent("no loopback sound device");
        return;
    }
    if (supported && supported(_impl->device, frequency, ALC_STEREO_SOFT, ALC_SHORT_SOFT) != ALC_TRUE) {
        _impl->GoSilent("the loopback sound device cannot mix 16-bit stereo at " + std::to_string(frequency) + " Hz");
        return;
    }
    // Key and value pairs ended by a 0. They must match what RenderLoopback's callers expect in
    // their buffer: interleaved 16-bit stereo.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                                 ALC_FREQUENCY, frequency, 0};
    _impl->CreateContext(attributes);
}

std::unique_ptr<OpenALAudioBackend> OpenALAudioBackend::CreateLoopback(int frequency)
{
    // The constructor is private, which puts it out of reach of std::make_unique.
    return std::unique_ptr<OpenALAudioBackend>(new OpenALAudioBackend(LoopbackTag{}, frequency));
}

// Defined here because destroying the unique_ptr needs the complete Impl, which the header only
// declares.
OpenALAudioBackend::~OpenALAudioBackend() = default;

bool OpenALAudioBackend::IsAvailable() const { return _impl->available; }

const std::string& OpenALAudioBackend::DeviceName() const { return _impl->deviceName; }

bool OpenALAudioBackend::RenderLoopback(std::int16_t* out, int frames)
{
    if (!_impl->available || !_impl->loopback || !_impl->render || frames < 0)
        return false;
    // `out` must hold two samples per frame: one second at 44100 Hz is 88200 values. Device time
    // advances only by the frames rendered here.
    _impl->render(_impl->device, out, frames);
    return true;
}

std::size_t OpenALAudioBackend::DeviceVoiceCount() const { return _impl->voices.size(); }

std::size_t OpenALAudioBackend::CachedClipCount() const
{
    // Entries of refused clips stay in the map with buffer 0 and are not counted.
    return static_cast<std::size_t>(
        std::count_if(_impl->clips.begin(), _impl->clips.end(), [](const auto& entry) { return entry.second.buffer != 0; }));
}

// Gets the buffer before the source, so a refused clip does not use up a voice. Gain, pitch,
// position and offset are set before playing, so that the first samples are heard correctly. A
// one-shot does not loop here, whatever its parameters say.
void OpenALAudioBackend::Start(VoiceId id, const std::shared_ptr<const AudioClip>& clip, const VoiceParams& params,
                               float offset, bool oneShot)
{
    Impl& impl = *_impl;
    if (!clip || !impl.Ready())
        return;
    const ALuint buffer = impl.BufferFor(clip);
    if (!buffer)
        return;
    const ALuint source = impl.AcquireSource();
    if (!source)
        return;
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    Impl::Apply(source, params, params.loop && !oneShot);
    if (offset > 0.0f)
        alSourcef(source, AL_SEC_OFFSET, offset);
    alSourcePlay(source);
    DeviceVoice voice;
    voice.source = source;
    voice.clipId = clip->Id();
    // Played and then paused, because pausing a source that never played has no effect. It now
    // stands at AL_PAUSED, the state SetOutputPaused looks for when it lets sounds go on.
    if (impl.outputPaused) {
        alSourcePause(source);
        voice.heldByOutput = true;
    }
    ++impl.clips[clip->Id()].users;
    impl.voices[id] = voice;
    impl.Check("starting a sound");
}

void OpenALAudioBackend::Update(VoiceId id, const VoiceParams& params)
{
    Impl& impl = *_impl;
    if (!impl.Ready())
        return;
    // A finishing voice is left alone, as Apply could switch its looping back on and it would
    // never end.
    if (DeviceVoice* voice = impl.Find(id); voice && !voice->finishing) {
        Impl::Apply(voice->source, params, params.loop);
        impl.Check("updating a sound");
    }
}

void OpenALAudioBackend::Seek(VoiceId id, float offset)
{
    Impl& impl = *_impl;
    if (!impl.Ready())
        return;
    DeviceVoice* voice = impl.Find(id);
    if (!voice || voice->finishing)
        return;
    // The device may have played a clip out before the game's clock did (slow time): seeking brings it back.
    if (impl.State(voice->source) == AL_STOPPED && !voice->paused && !voice->heldByOutput)
        alSourcePlay(voice->source);
    alSourcef(voice->source, AL_SEC_OFFSET, std::max(0.0f, offset));
    impl.Check("moving a sound");
}

// The flag is set even when the source is not playing, for instance while the output holds it, so
// the voice stays silent once the output resumes.
void OpenALAudioBackend::Pause(VoiceId id)
{
    Impl& impl = *_impl;
    if (!impl.Ready())
        return;
    if (DeviceVoice* voice = impl.Find(id); voice && !voice->paused) {
        voice->paused = true;
        if (impl.State(voice->source) == AL_PLAYING)
            alSourcePause(voice->source);
        impl.Check("pausing a sound");
    }
}

void OpenALAudioBackend::Resume(VoiceId id)
{
    Impl& impl = *_impl;
    if (!impl.Ready())
        return;
    DeviceVoice* voice = impl.Find(id);
    if (!voice || !voice->paused)
        return;
    voice->paused = false;
    // With the output still paused, the voice only changes hands: SetOutputPaused(false) will
    // start it.
    if (impl.outputPaused)
        voice->heldByOutput = true;
    else if (impl.State(voice->source) == AL_PAUSED)
        alSourcePlay(voice->source);
    impl.Check("resuming a sound");
}

// Cuts the sound at once, unlike Finish, and also ends a voice that is still finishing.
void OpenALAudioBackend::Stop(VoiceId id)
{
    Impl& impl = *_impl;
    if (!impl.Ready())
        return;
    auto it = impl.voices.find(id);
    if (it == impl.voices.end())
        return;
    impl.Release(it->second);
    impl.voices.erase(it);
    impl.Check("stopping a sound");
}

void OpenALAudioBackend::Finish(VoiceId id)
{
    Impl& impl = *_impl;
    if (!impl.Ready())
        return;
    if (DeviceVoice* voice = impl.Find(id)) {
        voice->finishing = true;
        // A loop switched off in its last frame must still come to an end on the device.
        alSourcei(voice->source, AL_LOOPING, AL_FALSE);
        impl.Check("ending a sound");
    }
}

void OpenALAudioBackend::SetListener(const Vector3& position, const Quaternion& rotation)
{
    Impl& impl = *_impl;
    if (!impl.Ready())
        return;
    // OpenAL takes the orientation as six numbers, forward and then up. Without rotation, forward
    // (0, 0, 1) becomes (0, 0, -1), OpenAL's own default direction.
    ALfloat at[3], orientation[6];
    ToAl(position, at);
    alListenerfv(AL_POSITION, at);
    ToAl(rotation * Vector3(0.0f, 0.0f, 1.0f), orientation);
    ToAl(rotation * Vector3(0.0f, 1.0f, 0.0f), orientation + 3);
    alListenerfv(AL_ORIENTATION, orientation);
    impl.Check("placing the listener");
}

// Holds only voices that are playing now, so one the game paused earlier is not marked. If the
// game pauses a held voice, resuming the output clears the hold but leaves it silent until Resume.
void OpenALAudioBackend::SetOutputPaused(bool paused)
{
    Impl& impl = *_impl;
    if (!impl.Ready() || paused == impl.outputPaused)
        return;
    impl.outputPaused = paused;
    for (auto& [id, voice] : impl.voices) {
        if (paused && impl.State(voice.source) == AL_PLAYING) {
            alSourcePause(voice.source);
            voice.heldByOutput = true;
        } else if (!paused && voice.heldByOutput) {
            voice.heldByOutput = false;
            if (!voice.paused && impl.State(voice.source) == AL_PAUSED)
                alSourcePlay(voice.source);
        }
    }
    impl.Check(paused ? "pausing the output" : "resuming the output");
}

void OpenALAudioBackend::EndFrame()
{
    Impl& impl = *_impl;
    if (!impl.Ready())
        return;
    if (impl.canCheckConnected) {
        ALCint connected = ALC_TRUE;
        alcGetIntegerv(impl.device, ALC_CONNECTED, 1, &connected);
        if (!connected) {
            impl.GoSilent("the sound device was disconnected");
            return;
        }
    }
    for (auto it = impl.voices.begin(); it != impl.voices.end();) {
        // Only finishing voices are asked for their state. Others count as playing even if the
        // device has run out, because the game's clock has not ended them and Seek may restart
        // them. A finishing voice that is paused stays until it has played out.
        const ALint state = it->second.finishing ? impl.State(it->second.source) : AL_PLAYING;
        if (state == AL_STOPPED || state == AL_INITIAL) {
            impl.Release(it->second);
            it = impl.voices.erase(it);
        } else {
            ++it;
        }
    }
    // Buffers of clips nobody holds any more go once no voice uses them.
    for (auto it = impl.clips.begin(); it != impl.clips.end();) {
        // Runs after the voices are collected, so a clip whose last voice ended this frame can
        // lose its buffer in the same pass.
        if (it->second.users <= 0 && it->second.clip.expired()) {
            if (it->second.buffer)
                alDeleteBuffers(1, &it->second.buffer);
            it = impl.clips.erase(it);
        } else {
            ++it;
        }
    }
    impl.Check("updating sounds");
}

// Sources go back to the pool and buffers stay cached, so the next sounds start without new
// uploads. The output pause is lifted too.
void OpenALAudioBackend::Reset()
{
    Impl& impl = *_impl;
    if (!impl.Ready())
        return;
    for (auto& [id, voice] : impl.voices)
        impl.Release(voice);
    impl.voices.clear();
    impl.outputPaused = false;
    impl.Check("stopping every sound");
}

} // namespace Engine
