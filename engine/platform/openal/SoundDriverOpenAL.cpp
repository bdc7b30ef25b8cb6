/*
 * Plays engine sounds and musics through OpenAL, each backed by a handle that Impl tracks through
 * raw pointers. A sound is decoded whole into one buffer on one source; a music keeps its decoder
 * and streams through a fixed set of buffers that Update refills. Public calls lock Impl's mutex,
 * and each handle keeps its own play state apart from OpenAL. While the output device is lost,
 * calls only change that state, and TryReopen later restarts whatever is marked Playing. PauseAll
 * and StopAll mark what they interrupt so that ResumeAll can bring it back.
 */
#include "engine/platform/openal/SoundDriverOpenAL.h"

#include "engine/core/Clock.h"
#include "engine/core/File.h"
#include "engine/core/Log.h"
#include "engine/core/Mutex.h"
#include "engine/core/Strings.h"
#include "engine/sound/SoundSystem.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <array>
#include <vector>

namespace LLF {

namespace {

// A handle's own play state. It stays meaningful while no OpenAL source exists, for example during
// device loss.
enum class State { Stopped, Playing, Paused };
// What the last PauseAll or StopAll did; decides what ResumeAll does.
enum class GlobalMode { None, Paused, Stopped };

void Print(const char16_t* line) {
    Log::GetInstance().PrintLine(WString(line));
}

// Maps volumes on the 0-100 scale to OpenAL gains: 50 gives 0.5, and 150 is held at 1.
float ToGain(float computedVolume) {
    return std::clamp(computedVolume / 100.0f, 0.0f, 1.0f);
}

} // namespace

struct ALSoundHandle;
struct ALMusicHandle;

// Shared by the public calls and the handle destructors. The mutex is mutable so the const queries
// can lock it.
struct SoundDriverOpenAL::Impl {
    explicit Impl(SoundDriverOpenAL& d) : driver(d) {}

    SoundDriverOpenAL& driver;
    mutable Mutex mutex;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool initialized = false;
    // Set when the device was disconnected and closed. initialized stays true, so Update keeps
    // trying to reopen.
    bool lost = false;
    // Set only when the device offers ALC_EXT_disconnect; without it Update never checks for loss.
    bool canDetectLoss = false;
    bool directChannels = false;
    // Tick time of the next reopen attempt, compared by wrapping difference in Update.
    uint32_t nextReopenMs = 0;
    std::string deviceName;
    // Registered handles. They belong to their Sound and Music objects, whose destructors remove
    // them through Forget.
    std::vector<ALSoundHandle*> sounds;
    std::vector<ALMusicHandle*> musics;
    GlobalMode mode = GlobalMode::None;
    std::vector<int16_t> chunk; // music decoding scratch

    // Everything below runs with the mutex held.
    bool Live() const { return initialized && !lost && device; }
    bool OpenDevice();
    void CloseDevice();
    void DropALObjects();
    void DetachAll();
    bool NewSource(ALuint& source, const ALSoundHandle* except);

    ALSoundHandle* Own(Sound* sound) const;
    ALMusicHandle* Own(Music* music) const;
    // The frame of the play, pause, resume and stop calls (takes the mutex): a null sound or music,
    // one that has no handle of this driver, or a step that fails is refused with a warning naming
    // the operation ("play", "pause", ...) and the kind ("Sound", "Music").
    template <class Item, class Step>
    bool Operate(const char* operation, const char* kind, Item* item, Step step);

    void Forget(ALSoundHandle* h);
    void Forget(ALMusicHandle* h);
    void DeleteAL(ALSoundHandle* h);
    void DeleteAL(ALMusicHandle* h);

    void Refresh(ALSoundHandle* h);
    bool Upload(ALSoundHandle* h, const std::vector<int16_t>& pcm, int rate);
    bool EnsureBuffer(ALSoundHandle* h);
    bool EnsureSource(ALSoundHandle* h);
    void Apply(ALSoundHandle* h);
    bool StartSound(ALSoundHandle* h);
    void PauseSoundH(ALSoundHandle* h);
    bool ResumeSoundH(ALSoundHandle* h);
    void StopSoundH(ALSoundHandle* h);

    bool EnsureAL(ALMusicHandle* h);
    void Apply(ALMusicHandle* h);
    bool Fill(ALMusicHandle* h, ALuint buffer);
    bool StartStream(ALMusicHandle* h, bool rewind);
    void Stream(ALMusicHandle* h);
    void PauseMusicH(ALMusicHandle* h);
    bool ResumeMusicH(ALMusicHandle* h);
    void StopMusicH(ALMusicHandle* h);

    void MarkAll(GlobalMode newMode);
    void HandleLoss();
    void TryReopen();
};

// Handle of a whole-decoded sound. owner is cleared when the driver detaches it, so a later
// destructor does not reach into the Impl. mark records that PauseAll or StopAll interrupted it.
struct ALSoundHandle : SoundHandle {
    SoundDriverOpenAL::Impl* owner = nullptr;
    Sound* sound = nullptr;
    std::shared_ptr<const SoundBytes> bytes; // kept to rebuild the buffer for a new device
    ALuint buffer = 0;
    ALuint source = 0;
    State state = State::Stopped;
    bool mark = false;
    ~ALSoundHandle() override {
        if (owner)
            owner->Forget(this);
    }
};

// Handle of a streamed music. The buffers are generated and deleted as one set, so a nonzero
// buffers[0] stands for all of them. eof means the decoder reached the end and nothing more will
// be queued. warned limits a decoding failure to a single log line.
struct ALMusicHandle : SoundHandle {
    SoundDriverOpenAL::Impl* owner = nullptr;
    Music* music = nullptr;
    SoundDecoder decoder;
    ALuint source = 0;
    std::array<ALuint, SoundDriverOpenAL::kMusicBuffers> buffers{};
    State state = State::Stopped;
    bool mark = false;
    bool eof = false;
    bool warned = false;
    ~ALMusicHandle() override {
        if (owner)
            owner->Forget(this);
    }
};

// ---- device ----

bool SoundDriverOpenAL::Impl::OpenDevice() {
    device = alcOpenDevice(nullptr);
    if (!device)
        return false;
    // A requested frequency outside 8000-192000 Hz falls back to 44100; for example, 0 or 400000
    // both give 44100.
    const int frequency = driver.settings_.frequency >= 8000 && driver.settings_.frequency <= 192000
                              ? driver.settings_.frequency
                              : 44100;
    const ALCint attributes[] = {ALC_FREQUENCY, frequency, 0};
    context = alcCreateContext(device, attributes);
    // On failure both device and context are left null, so Live stays false.
    if (!context || !alcMakeContextCurrent(context)) {
        if (context)
            alcDestroyContext(context);
        alcCloseDevice(device);
        context = nullptr;
        device = nullptr;
        return false;
    }
    // Extensions are queried only after the context is made current, since alIsExtensionPresent
    // acts on the current context.
    canDetectLoss = alcIsExtensionPresent(device, "ALC_EXT_disconnect");
    directChannels = alIsExtensionPresent("AL_SOFT_direct_channels");
    // Turns off distance attenuation. Together with the relative, zero-rolloff sources from
    // NewSource, each source plays at the gain Apply sets.
    alDistanceModel(AL_NONE);
    const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
    deviceName = name ? name : "";
    return true;
}

void SoundDriverOpenAL::Impl::CloseDevice() {
    // The context is released from being current before it is destroyed.
    alcMakeContextCurrent(nullptr);
    if (context)
        alcDestroyContext(context);
    if (device)
        alcCloseDevice(device);
    context = nullptr;
    device = nullptr;
}

void SoundDriverOpenAL::Impl::DropALObjects() {
    for (ALSoundHandle* h : sounds)
        DeleteAL(h);
    for (ALMusicHandle* h : musics)
        DeleteAL(h);
}

// OpenAL objects can only be deleted while a device exists. The handles are then orphaned, so Own
// no longer accepts them and their destructors skip Forget.
void SoundDriverOpenAL::Impl::DetachAll() {
    if (device)
        DropALObjects();
    for (ALSoundHandle* h : sounds)
        h->owner = nullptr;
    for (ALMusicHandle* h : musics)
        h->owner = nullptr;
    sounds.clear();
    musics.clear();
}

bool SoundDriverOpenAL::Impl::NewSource(ALuint& source, const ALSoundHandle* except) {
    // Clears any stale error so the check below sees only alGenSources' result.
    alGetError();
    source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR || source == 0) {
        // Out of sources: take one from a sound that has finished.
        source = 0;
        // Only sounds give up sources, never musics, and the caller's own handle is skipped.
        // Refresh first turns a sound that has played out into Stopped, so its source can be
        // reused.
        for (ALSoundHandle* other : sounds) {
            if (other == except || !other->source)
                continue;
            Refresh(other);
            if (other->state != State::Stopped)
                continue;
            source = other->source;
            other->source = 0;
            // The borrowed source is stopped and unbound before its new owner attaches a buffer.
            alSourceStop(source);
            alSourcei(source, AL_BUFFER, 0);
            break;
        }
        if (!source)
            return false;
    }
    // Applied to new and reused sources alike, resetting whatever the previous owner left.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    alSourcei(source, AL_LOOPING, AL_FALSE);
    // Stereo data goes straight to the left and right speakers, at full level.
    if (directChannels)
        alSourcei(source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    return true;
}

// ---- handles ----

ALSoundHandle* SoundDriverOpenAL::Impl::Own(Sound* sound) const {
    // dynamic_cast refuses another driver's handle type. The owner test refuses handles detached
    // by Release or belonging to another driver instance.
    auto* h = sound ? dynamic_cast<ALSoundHandle*>(sound->GetHandle()) : nullptr;
    return h && h->owner == this ? h : nullptr;
}

ALMusicHandle* SoundDriverOpenAL::Impl::Own(Music* music) const {
    auto* h = music ? dynamic_cast<ALMusicHandle*>(music->GetHandle()) : nullptr;
    return h && h->owner == this ? h : nullptr;
}

template <class Item, class Step>
bool SoundDriverOpenAL::Impl::Operate(const char* operation, const char* kind, Item* item, Step step) {
    // The mutex stays held while step runs, so the handle cannot be forgotten during the step.
    MutexLock guard(mutex);
    if (!item) {
        Log::GetInstance().Print("Warning: Trying to %s a NULL pointer %s!", operation, kind);
        return false;
    }
    auto* h = Own(item);
    // A step that returns false gets the same warning as a missing handle.
    if (!h || !step(h)) {
        Log::GetInstance().Print("Warning: Trying to %s a %s that doesn't have valid channel.", operation,
                                 kind);
        return false;
    }
    return true;
}

void SoundDriverOpenAL::Impl::Forget(ALSoundHandle* h) {
    MutexLock guard(mutex);
    auto it = std::find(sounds.begin(), sounds.end(), h);
    if (it != sounds.end())
        sounds.erase(it);
    // OpenAL objects are deleted only while a device is open; after loss they were already
    // dropped.
    if (device)
        DeleteAL(h);
    h->owner = nullptr;
}

void SoundDriverOpenAL::Impl::Forget(ALMusicHandle* h) {
    MutexLock guard(mutex);
    auto it = std::find(musics.begin(), musics.end(), h);
    if (it != musics.end())
        musics.erase(it);
    if (device)
        DeleteAL(h);
    h->owner = nullptr;
}

void SoundDriverOpenAL::Impl::DeleteAL(ALSoundHandle* h) {
    if (h->source) {
        alSourceStop(h->source);
        alDeleteSources(1, &h->source);
    }
    if (h->buffer)
        alDeleteBuffers(1, &h->buffer);
    h->source = 0;
    h->buffer = 0;
}

void SoundDriverOpenAL::Impl::DeleteAL(ALMusicHandle* h) {
    if (h->source) {
        alSourceStop(h->source);
        // Buffers queued on the source are detached before they are deleted.
        alSourcei(h->source, AL_BUFFER, 0);
        alDeleteSources(1, &h->source);
    }
    if (h->buffers[0])
        alDeleteBuffers(ALsizei(h->buffers.size()), h->buffers.data());
    h->source = 0;
    h->buffers.fill(0);
}

// ---- sounds ----

// A sound that played to its end is stopped.
void SoundDriverOpenAL::Impl::Refresh(ALSoundHandle* h) {
    // Only a Playing handle with a source on a live device is checked. AL_INITIAL also counts as
    // finished.
    if (h->state != State::Playing || !Live() || !h->source)
        return;
    ALint st = AL_STOPPED;
    alGetSourcei(h->source, AL_SOURCE_STATE, &st);
    if (st == AL_STOPPED || st == AL_INITIAL)
        h->state = State::Stopped;
}

bool SoundDriverOpenAL::Impl::Upload(ALSoundHandle* h, const std::vector<int16_t>& pcm, int rate) {
    // Clears earlier errors so the checks below see only this upload. On failure, h->buffer stays
    // 0.
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR)
        return false;
    // The size is in bytes: samples × 2.
    alBufferData(buffer, AL_FORMAT_STEREO16, pcm.data(), ALsizei(pcm.size() * sizeof(int16_t)), rate);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        return false;
    }
    h->buffer = buffer;
    return true;
}

bool SoundDriverOpenAL::Impl::EnsureBuffer(ALSoundHandle* h) {
    // After device loss the buffer is 0, and it is rebuilt here by decoding the kept bytes again.
    if (h->buffer)
        return true;
    std::vector<int16_t> pcm;
    int rate = 0;
    std::string error;
    return DecodeSound(h->bytes, pcm, rate, error) && Upload(h, pcm, rate);
}

bool SoundDriverOpenAL::Impl::EnsureSource(ALSoundHandle* h) {
    if (h->source)
        return true;
    ALuint source = 0;
    if (!NewSource(source, h))
        return false;
    alSourcei(source, AL_BUFFER, ALint(h->buffer));
    h->source = source;
    return true;
}

void SoundDriverOpenAL::Impl::Apply(ALSoundHandle* h) {
    if (!Live() || !h->source)
        return;
    const Sound& s = *h->sound;
    // Gain and looping are reapplied on every start and every volume change, because the source
    // may have been reused or recreated.
    alSourcef(h->source, AL_GAIN, ToGain(driver.ComputeSoundVolume(s.GetVolume(), s.GetVolumeKoeff())));
    alSourcei(h->source, AL_LOOPING, s.IsLooped() ? AL_TRUE : AL_FALSE);
}

// From the beginning; while the device is lost only the state changes.
bool SoundDriverOpenAL::Impl::StartSound(ALSoundHandle* h) {
    // The state is set before the live check, so a start during device loss is remembered and
    // replayed by TryReopen.
    h->state = State::Playing;
    if (!Live())
        return true;
    if (!EnsureBuffer(h) || !EnsureSource(h)) {
        // Falls back to Stopped so IsSoundPlaying does not report a sound that could not start.
        h->state = State::Stopped;
        return false;
    }
    Apply(h);
    // Rewinds so that a paused or finished source starts from the first frame.
    alSourceRewind(h->source);
    alSourcePlay(h->source);
    return true;
}

void SoundDriverOpenAL::Impl::PauseSoundH(ALSoundHandle* h) {
    Refresh(h);
    if (h->state != State::Playing)
        return;
    h->state = State::Paused;
    if (Live() && h->source)
        alSourcePause(h->source);
}

bool SoundDriverOpenAL::Impl::ResumeSoundH(ALSoundHandle* h) {
    Refresh(h);
    if (h->state == State::Playing)
        return true;
    // Continues in place only when OpenAL agrees the source is paused. A source that was taken,
    // recreated after a reopen or never started falls through to a restart from the beginning.
    if (h->state == State::Paused && Live() && h->source) {
        ALint st = AL_STOPPED;
        alGetSourcei(h->source, AL_SOURCE_STATE, &st);
        if (st == AL_PAUSED) {
            alSourcePlay(h->source);
            h->state = State::Playing;
            return true;
        }
    }
    return StartSound(h);
}

void SoundDriverOpenAL::Impl::StopSoundH(ALSoundHandle* h) {
    h->state = State::Stopped;
    if (Live() && h->source)
        alSourceStop(h->source);
}

// ---- musics ----

bool SoundDriverOpenAL::Impl::EnsureAL(ALMusicHandle* h) {
    // Makes the source first, then the buffer set. A failed buffer generation leaves the set
    // zeroed, so the next call tries again.
    if (!h->source && !NewSource(h->source, nullptr))
        return false;
    if (!h->buffers[0]) {
        alGetError();
        alGenBuffers(ALsizei(h->buffers.size()), h->buffers.data());
        if (alGetError() != AL_NO_ERROR) {
            h->buffers.fill(0);
            return false;
        }
    }
    return true;
}

void SoundDriverOpenAL::Impl::Apply(ALMusicHandle* h) {
    if (!Live() || !h->source)
        return;
    const Music& m = *h->music;
    alSourcef(h->source, AL_GAIN, ToGain(driver.ComputeMusicVolume(m.GetVolume(), m.GetVolumeKoeff())));
}

// Decodes the next chunk into `buffer`; a looped music wraps around to its start within the
// chunk, so the loop has no gap. False when nothing more could be decoded.
bool SoundDriverOpenAL::Impl::Fill(ALMusicHandle* h, ALuint buffer) {
    const int rate = h->decoder.GetSampleRate();
    // Frames per buffer grow with the rate: at 48000 Hz, each 100 ms of kMusicBufferMs adds 4800
    // frames. The max keeps at least one frame.
    const size_t frames = size_t(std::max(1, rate * kMusicBufferMs / 1000));
    chunk.resize(frames * 2);
    size_t total = 0;
    bool rewound = false;
    while (total < frames) {
        const size_t got = h->decoder.ReadStereo16(chunk.data() + total * 2, frames - total);
        total += got;
        // Any frames read clear rewound, so a loop that produced audio may wrap again later.
        if (got > 0) {
            rewound = false;
            continue;
        }
        if (!h->decoder.GetError().empty()) {
            if (!h->warned)
                Log::GetInstance().Print("Warning: SoundDriverOpenAL: a music stopped decoding: %s",
                                         h->decoder.GetError().c_str());
            h->warned = true;
            h->eof = true;
            break;
        }
        // Ends the stream when there is no more data for a non-looped music, when a read comes
        // back empty straight after a rewind (a file yielding nothing), or when the rewind fails.
        if (!h->music->IsLooped() || rewound || !h->decoder.Rewind()) {
            h->eof = true;
            break;
        }
        rewound = true;
    }
    if (total == 0)
        return false;
    // The byte count is total frames × 2 channels × 2 bytes.
    alBufferData(buffer, AL_FORMAT_STEREO16, chunk.data(), ALsizei(total * 4), rate);
    return true;
}

bool SoundDriverOpenAL::Impl::StartStream(ALMusicHandle* h, bool rewind) {
    // Unless asked to rewind, or already past the end, the decoder keeps its position, so a
    // restart after a reopen carries on where it was.
    if (rewind || h->eof) {
        h->decoder.Rewind();
        h->eof = false;
    }
    h->state = State::Playing;
    if (!Live())
        return true;
    if (!EnsureAL(h)) {
        h->state = State::Stopped;
        return false;
    }
    // Stops and unbinds the source so no old buffer stays queued ahead of the fresh fill.
    alSourceStop(h->source);
    alSourcei(h->source, AL_BUFFER, 0);
    Apply(h);
    int queued = 0;
    // Queues as many buffers as decoding fills; a short music may queue fewer than the whole set.
    for (ALuint buffer : h->buffers) {
        if (h->eof || !Fill(h, buffer))
            break;
        alSourceQueueBuffers(h->source, 1, &buffer);
        ++queued;
    }
    // Nothing was decoded, so the music cannot play.
    if (queued == 0) {
        h->state = State::Stopped;
        return false;
    }
    alSourcePlay(h->source);
    return true;
}

// Refills the buffers the source has played and restarts a source that ran dry.
void SoundDriverOpenAL::Impl::Stream(ALMusicHandle* h) {
    ALint processed = 0;
    alGetSourcei(h->source, AL_BUFFERS_PROCESSED, &processed);
    // Each played buffer is unqueued and refilled. Once eof is set it stays unqueued, so the queue
    // drains toward the end.
    for (; processed > 0; --processed) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(h->source, 1, &buffer);
        if (!h->eof && Fill(h, buffer))
            alSourceQueueBuffers(h->source, 1, &buffer);
    }
    ALint st = AL_STOPPED, queued = 0;
    alGetSourcei(h->source, AL_SOURCE_STATE, &st);
    alGetSourcei(h->source, AL_BUFFERS_QUEUED, &queued);
    if (st == AL_PLAYING)
        return;
    // Stopped with buffers still queued means the source ran dry before the refill, so it is
    // started again.
    if (queued > 0) {
        alSourcePlay(h->source);
        return;
    }
    // Played to its end.
    h->state = State::Stopped;
    // Rewinding here readies the decoder for the next play.
    h->decoder.Rewind();
    h->eof = false;
}

void SoundDriverOpenAL::Impl::PauseMusicH(ALMusicHandle* h) {
    // No Refresh here: Stream, run from Update, keeps a music's state current.
    if (h->state != State::Playing)
        return;
    h->state = State::Paused;
    if (Live() && h->source)
        alSourcePause(h->source);
}

bool SoundDriverOpenAL::Impl::ResumeMusicH(ALMusicHandle* h) {
    if (h->state == State::Playing)
        return true;
    if (h->state == State::Paused && Live() && h->source) {
        ALint st = AL_STOPPED, queued = 0;
        alGetSourcei(h->source, AL_SOURCE_STATE, &st);
        alGetSourcei(h->source, AL_BUFFERS_QUEUED, &queued);
        // Resumes in place only if OpenAL still holds the paused source with queued buffers.
        // Otherwise StartStream refills from the decoder's current position.
        if (st == AL_PAUSED && queued > 0) {
            alSourcePlay(h->source);
            h->state = State::Playing;
            return true;
        }
    }
    return StartStream(h, false);
}

void SoundDriverOpenAL::Impl::StopMusicH(ALMusicHandle* h) {
    h->state = State::Stopped;
    if (Live() && h->source) {
        alSourceStop(h->source);
        alSourcei(h->source, AL_BUFFER, 0);
    }
    // Stopping rewinds, so the next play or resume starts from the first frame.
    h->decoder.Rewind();
    h->eof = false;
}

// ---- global ----

// Pauses or stops everything that plays and marks it for ResumeAll. A second PauseAll keeps the
// marks of the first, so ResumeAll still brings everything back.
void SoundDriverOpenAL::Impl::MarkAll(GlobalMode newMode) {
    // A fresh round (no earlier PauseAll or StopAll) first clears old marks. For example, after a
    // second PauseAll, nothing is Playing and fresh is false, so the first marks survive. PauseAll
    // followed by StopAll also keeps them, but switches ResumeAll to restarting from the start.
    const bool fresh = mode == GlobalMode::None;
    mode = newMode;
    for (ALMusicHandle* h : musics) {
        if (h->state == State::Playing) {
            h->mark = true;
            newMode == GlobalMode::Paused ? PauseMusicH(h) : StopMusicH(h);
        } else if (fresh) {
            h->mark = false;
        }
    }
    for (ALSoundHandle* h : sounds) {
        // Refreshes first so that a sound which already played out is not marked.
        Refresh(h);
        if (h->state == State::Playing) {
            h->mark = true;
            newMode == GlobalMode::Paused ? PauseSoundH(h) : StopSoundH(h);
        } else if (fresh) {
            h->mark = false;
        }
    }
}

// Musics keep their Playing state and continue from their decoder position once TryReopen
// succeeds.
void SoundDriverOpenAL::Impl::HandleLoss() {
    Print(u"Warning: SoundDriverOpenAL lost its audio output device. Sound is silent until a device can be "
          u"opened again.");
    // OpenAL objects are deleted while the context still exists, that is, before the device is
    // closed.
    DropALObjects();
    CloseDevice();
    lost = true;
    nextReopenMs = GetTickMs() + kReopenIntervalMs;
    // Sounds that were not looping would have ended by the time a device is back.
    for (ALSoundHandle* h : sounds)
        if (h->state == State::Playing && !h->sound->IsLooped())
            h->state = State::Stopped;
}

void SoundDriverOpenAL::Impl::TryReopen() {
    // The next attempt is scheduled before this one, so a failure waits a full interval.
    nextReopenMs = GetTickMs() + kReopenIntervalMs;
    if (!OpenDevice())
        return;
    lost = false;
    Log::GetInstance().Print("SoundDriverOpenAL: audio output device opened again. Device: %s",
                             deviceName.c_str());
    // Everything still Playing is restarted, with the sound buffers rebuilt from their kept bytes.
    for (ALMusicHandle* h : musics)
        if (h->state == State::Playing)
            StartStream(h, false);
    for (ALSoundHandle* h : sounds)
        if (h->state == State::Playing)
            StartSound(h);
}

// ---- driver ----

SoundDriverOpenAL::SoundDriverOpenAL() : impl_(std::make_unique<Impl>(*this)) {}

SoundDriverOpenAL::~SoundDriverOpenAL() {
    // The driver is withdrawn from the sound system before its handles are detached and the device
    // closed.
    SoundSystem::ForgetDriver(this);
    MutexLock guard(impl_->mutex);
    impl_->DetachAll();
    if (impl_->device)
        impl_->CloseDevice();
}

WString SoundDriverOpenAL::Dump() const {
    return u"SoundDriverOpenAL. Sound API: OpenAL Soft";
}

bool SoundDriverOpenAL::Init(const SoundSettings& settings) {
    MutexLock guard(impl_->mutex);
    // Already initialised: returns true and leaves the settings unchanged.
    if (impl_->initialized)
        return true;
    Log& log = Log::GetInstance();
    log.Print("Initializing SoundDriverOpenAL( frequency: %d, 16bit: %s, channels: %d )...",
              settings.frequency, settings.use16Bit ? "yes" : "no", settings.channels);
    // Stored before OpenDevice, which reads the frequency from settings_.
    settings_ = settings;
    if (!impl_->OpenDevice()) {
        log.Print(
            "Warning: Can't initialize SoundDriverOpenAL. No audio output device can be opened. Parameters: "
            "Frequency - %d, 16 bit - %s, channels - %d",
            settings.frequency, settings.use16Bit ? "yes" : "no", settings.channels);
        return false;
    }
    impl_->initialized = true;
    impl_->lost = false;
    impl_->mode = GlobalMode::None;
    log.Print("SoundDriverOpenAL initialized successfully. Device: %s", impl_->deviceName.c_str());
    return true;
}

void SoundDriverOpenAL::Release() {
    MutexLock guard(impl_->mutex);
    if (!impl_->initialized)
        return;
    // Handles are orphaned, not deleted. Their Sound and Music objects keep them, but Own no
    // longer accepts them, so later calls on those objects warn and fail.
    impl_->DetachAll();
    if (impl_->device)
        impl_->CloseDevice();
    impl_->initialized = false;
    impl_->lost = false;
    impl_->mode = GlobalMode::None;
    Print(u"SoundDriverOpenAL destroyed successfully.");
}

void SoundDriverOpenAL::Update() {
    MutexLock guard(impl_->mutex);
    Impl& d = *impl_;
    if (!d.initialized)
        return;
    if (d.lost) {
        // Wrap-safe time test. With nextReopenMs at 0xFFFFFF00 and the tick counter wrapped to
        // 0x10, the difference is 272, so the attempt is due.
        if (int32_t(GetTickMs() - d.nextReopenMs) >= 0)
            d.TryReopen();
        return;
    }
    if (d.canDetectLoss) {
        // Starts at true, so a query that writes nothing is not taken as loss.
        ALCint connected = ALC_TRUE;
        alcGetIntegerv(d.device, ALC_CONNECTED, 1, &connected);
        if (!connected) {
            d.HandleLoss();
            return;
        }
    }
    // Only musics need polling; each sound plays from a single buffer on its own.
    for (ALMusicHandle* h : d.musics)
        if (h->state == State::Playing && h->source)
            d.Stream(h);
}

bool SoundDriverOpenAL::PauseAll() {
    MutexLock guard(impl_->mutex);
    impl_->MarkAll(GlobalMode::Paused);
    return true;
}

bool SoundDriverOpenAL::StopAll() {
    MutexLock guard(impl_->mutex);
    impl_->MarkAll(GlobalMode::Stopped);
    return true;
}

bool SoundDriverOpenAL::ResumeAll() {
    MutexLock guard(impl_->mutex);
    Impl& d = *impl_;
    // After PauseAll, marked handles resume in place; after StopAll, they start again from the
    // beginning. Every mark is cleared either way.
    const bool paused = d.mode == GlobalMode::Paused;
    for (ALMusicHandle* h : d.musics) {
        if (h->mark)
            paused ? d.ResumeMusicH(h) : d.StartStream(h, true);
        h->mark = false;
    }
    for (ALSoundHandle* h : d.sounds) {
        if (h->mark)
            paused ? d.ResumeSoundH(h) : d.StartSound(h);
        h->mark = false;
    }
    d.mode = GlobalMode::None;
    return true;
}

bool SoundDriverOpenAL::PlaySound(Sound* sound) {
    // Play always restarts a sound from its first frame. A failed decode, upload or source
    // allocation is logged by Operate.
    return impl_->Operate("play", "Sound", sound, [this](ALSoundHandle* h) { return impl_->StartSound(h); });
}

bool SoundDriverOpenAL::PauseSound(Sound* sound) {
    return impl_->Operate("pause", "Sound", sound, [this](ALSoundHandle* h) {
        // Pausing and stopping cannot fail once the handle is found.
        impl_->PauseSoundH(h);
        return true;
    });
}

bool SoundDriverOpenAL::ResumeSound(Sound* sound) {
    return impl_->Operate("resume", "Sound", sound,
                          [this](ALSoundHandle* h) { return impl_->ResumeSoundH(h); });
}

bool SoundDriverOpenAL::StopSound(Sound* sound) {
    return impl_->Operate("stop", "Sound", sound, [this](ALSoundHandle* h) {
        impl_->StopSoundH(h);
        return true;
    });
}

bool SoundDriverOpenAL::PlayMusic(Music* music) {
    // Playing a music always rewinds it; ResumeMusic continues from the current position instead.
    return impl_->Operate("play", "Music", music,
                          [this](ALMusicHandle* h) { return impl_->StartStream(h, true); });
}

bool SoundDriverOpenAL::PauseMusic(Music* music) {
    return impl_->Operate("pause", "Music", music, [this](ALMusicHandle* h) {
        impl_->PauseMusicH(h);
        return true;
    });
}

bool SoundDriverOpenAL::ResumeMusic(Music* music) {
    return impl_->Operate("resume", "Music", music,
                          [this](ALMusicHandle* h) { return impl_->ResumeMusicH(h); });
}

bool SoundDriverOpenAL::StopMusic(Music* music) {
    return impl_->Operate("stop", "Music", music, [this](ALMusicHandle* h) {
        impl_->StopMusicH(h);
        return true;
    });
}

// Forget deletes the OpenAL objects and detaches the handle; the handle object itself stays with
// the Sound.
void SoundDriverOpenAL::FreeSoundHandle(Sound* sound) {
    MutexLock guard(impl_->mutex);
    if (ALSoundHandle* h = impl_->Own(sound))
        impl_->Forget(h);
}

void SoundDriverOpenAL::FreeMusicHandle(Music* music) {
    MutexLock guard(impl_->mutex);
    if (ALMusicHandle* h = impl_->Own(music))
        impl_->Forget(h);
}

void SoundDriverOpenAL::UpdateSound(Sound* sound) {
    MutexLock guard(impl_->mutex);
    if (!sound) {
        Print(u"Warning: Trying to update sound status that have a NULL pointer!");
        return;
    }
    if (ALSoundHandle* h = impl_->Own(sound))
        impl_->Apply(h);
}

void SoundDriverOpenAL::UpdateMusic(Music* music) {
    MutexLock guard(impl_->mutex);
    if (!music) {
        Print(u"Warning: Trying to update music status that have a NULL pointer!");
        return;
    }
    ALMusicHandle* h = impl_->Own(music);
    if (!h)
        return;
    // Looping switched on after the end was decoded: carry on from the start.
    if (h->eof && music->IsLooped() && h->state == State::Playing) {
        h->decoder.Rewind();
        h->eof = false;
    }
    impl_->Apply(h);
}

bool SoundDriverOpenAL::IsSoundPlaying(const Sound* sound) const {
    MutexLock guard(impl_->mutex);
    // Refreshes first, so a sound that played out reads as stopped.
    ALSoundHandle* h = impl_->Own(const_cast<Sound*>(sound));
    if (!h)
        return false;
    impl_->Refresh(h);
    return h->state == State::Playing;
}

bool SoundDriverOpenAL::IsMusicPlaying(const Music* music) const {
    MutexLock guard(impl_->mutex);
    ALMusicHandle* h = impl_->Own(const_cast<Music*>(music));
    // Music state is brought up to date by Update's streaming, not here.
    return h && h->state == State::Playing;
}

void SoundDriverOpenAL::OnMasterVolumeChanged() {
    MutexLock guard(impl_->mutex);
    // Pushes the new master volume to each registered handle; Apply skips handles without a
    // source.
    for (ALSoundHandle* h : impl_->sounds)
        impl_->Apply(h);
    for (ALMusicHandle* h : impl_->musics)
        impl_->Apply(h);
}

bool SoundDriverOpenAL::AttachSound(Sound& sound, std::shared_ptr<const SoundBytes> bytes,
                                    std::string& error) {
    // Decoding takes the time; it runs without the lock (the asset loader calls this from its
    // worker thread while the main thread plays).
    std::vector<int16_t> pcm;
    int rate = 0;
    // Decoding here refuses bad files early; the PCM is used only for the first upload and is not
    // kept.
    if (!DecodeSound(bytes, pcm, rate, error))
        return false;
    MutexLock guard(impl_->mutex);
    if (!impl_->initialized) {
        error = "SoundDriverOpenAL is not initialized";
        return false;
    }
    auto h = std::make_unique<ALSoundHandle>();
    h->owner = impl_.get();
    h->sound = &sound;
    h->bytes = std::move(bytes);
    // While the device is lost no buffer is made; EnsureBuffer decodes the kept bytes at the first
    // play on a live device.
    if (impl_->Live() && !impl_->Upload(h.get(), pcm, rate)) {
        error = "OpenAL refused the sound data";
        return false;
    }
    impl_->sounds.push_back(h.get());
    sound.SetHandle(h.release());
    return true;
}

bool SoundDriverOpenAL::AttachMusic(Music& music, std::shared_ptr<const SoundBytes> bytes,
                                    std::string& error) {
    auto h = std::make_unique<ALMusicHandle>();
    // The decoder keeps the bytes alive for the music's whole life. No OpenAL objects are made
    // until the first play.
    if (!h->decoder.Open(std::move(bytes), error))
        return false;
    // Decode a little to be sure the stream plays, then go back to the start.
    std::vector<int16_t> probe(4096 * 2);
    // Probes 4096 frames to catch files that open but do not decode.
    if (h->decoder.ReadStereo16(probe.data(), 4096) == 0) {
        error = h->decoder.GetError().empty() ? "the file holds no audio"
                                              : "decoding failed: " + h->decoder.GetError();
        return false;
    }
    if (!h->decoder.Rewind()) {
        error = "the stream cannot go back to its start: " + h->decoder.GetError();
        return false;
    }
    // The lock is taken only for registration, after the slow probe.
    MutexLock guard(impl_->mutex);
    if (!impl_->initialized) {
        error = "SoundDriverOpenAL is not initialized";
        return false;
    }
    h->owner = impl_.get();
    h->music = &music;
    impl_->musics.push_back(h.get());
    music.SetHandle(h.release());
    return true;
}

bool SoundDriverOpenAL::IsInitialized() const {
    MutexLock guard(impl_->mutex);
    return impl_->initialized;
}

bool SoundDriverOpenAL::IsDeviceLost() const {
    MutexLock guard(impl_->mutex);
    return impl_->initialized && impl_->lost;
}

WString SoundDriverOpenAL::GetDeviceName() const {
    MutexLock guard(impl_->mutex);
    // Empty while the device is lost or closed.
    return impl_->device ? FromUtf8(impl_->deviceName) : WString();
}

// ---- codec ----

SoundCodecOpenAL::SoundCodecOpenAL() {
    author_ = u"Quillfen Games";
    version_ = u"1.0";
    description_ = u"Sound codecs for SoundDriverOpenAL";
    shortDescription_ = u"OpenAL sound codecs";
    extensions_ = u"wav wave ogg oga opus flac mp3 mp2 mp1 aiff aif aifc au snd caf w64";
}

namespace {

SoundDriverOpenAL* CurrentOpenAL() {
    ISoundDriver* driver = SoundSystem::CurrentDriver();
    // IsKindOf is checked before the static_cast, so any other driver yields null.
    return driver && driver->IsKindOf("SoundDriverOpenAL") ? static_cast<SoundDriverOpenAL*>(driver)
                                                           : nullptr;
}

// Reads the whole file into memory; the shared bytes then live with the decoder or the handle.
std::shared_ptr<SoundBytes> ReadBytes(File& file) {
    auto bytes = std::make_shared<SoundBytes>();
    file.ReadAll(*bytes);
    return bytes;
}

} // namespace

Sound* SoundCodecOpenAL::LoadSound(File& file) {
    // The last error is cleared first, so a null result with no current OpenAL driver leaves it
    // empty.
    SetLastError({});
    SoundDriverOpenAL* driver = CurrentOpenAL();
    if (!driver)
        return nullptr;
    auto sound = std::make_unique<Sound>();
    std::string error;
    // The new Sound passes to the caller only on success; on failure unique_ptr deletes it.
    if (!driver->AttachSound(*sound, ReadBytes(file), error)) {
        SetLastError(FromUtf8(error));
        return nullptr;
    }
    return sound.release();
}

Music* SoundCodecOpenAL::LoadMusic(File& file) {
    SetLastError({});
    SoundDriverOpenAL* driver = CurrentOpenAL();
    if (!driver)
        return nullptr;
    auto music = std::make_unique<Music>();
    std::string error;
    if (!driver->AttachMusic(*music, ReadBytes(file), error)) {
        SetLastError(FromUtf8(error));
        return nullptr;
    }
    return music.release();
}

} // namespace LLF
