/*
 * Plays sound buffers in the DirectSound manner through OpenAL. A static buffer keeps its PCM in
 * sample data shared with its duplicates, each with a voice of its own; a streaming buffer keeps a
 * ring that is copied chunk by chunk into its voice's queue. No thread feeds that queue: it
 * advances when Play, Lock, Unlock, GetStatus or GetCurrentPosition calls Service, so a playing
 * stream must be touched regularly. Listener and 3D settings are stored first and reach OpenAL at
 * once or at the commit, under the context's mutex. Buffers share ownership of the context, which
 * closes the device when its last holder goes.
 */
#include "platform/dsound/DirectSound.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

namespace Platform
{
namespace
{
// One device at a time: OpenAL's current context is process-wide.
std::atomic<bool> s_deviceOpen{false};
// Read when the device is created, so a later change has no effect on a device already open.
std::atomic<bool> s_useLoopback{false};

constexpr int32_t kLoopbackRate = 44100;
// Voices enough for every instance the game keeps alive at once.
constexpr ALCint kMonoSources = 1000;
constexpr ALCint kStereoSources = 24;
// The upper limit accepted for the Doppler and rolloff factors.
constexpr float kMaxFactor = 10.0f;

// A streaming buffer is played in chunks of at most this many frames, kept this far ahead.
constexpr uint32_t kMaxChunkFrames = 4096;
constexpr uint32_t kMinChunkFrames = 64;
// The look-ahead counted in full chunks; each stream gets two chunk buffers more than this.
constexpr uint32_t kChunksAhead = 6;

// Volumes are hundredths of a decibel, and 20 dB is a factor of ten in amplitude: 0 gives 1.0 and
// -2000 gives 10^-1 = 0.1. The minimum is made true silence instead of a very small gain.
float SoundVolumeGain(int32_t volume)
{
    return volume <= DSBVOLUME_MIN ? 0.0f : std::pow(10.0f, static_cast<float>(volume) / 2000.0f);
}

// Expects a format that passed IsPlainPCM: whatever is not mono counts as stereo, and whatever is
// not 8-bit as 16-bit.
ALenum ALFormat(const WaveFormat& format)
{
    if (format.channels == 1)
        return format.bitsPerSample == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    return format.bitsPerSample == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

// Checks that the block size agrees with the other fields, since sizes and cursors are divided by
// it: 16-bit stereo must give 2 * 16 / 8 = 4 bytes. A block size or sample rate of zero is refused
// with the rest.
bool IsPlainPCM(const WaveFormat& format)
{
    return format.formatTag == WAVE_FORMAT_PCM && (format.channels == 1 || format.channels == 2) &&
           (format.bitsPerSample == 8 || format.bitsPerSample == 16) && format.samplesPerSec > 0 &&
           format.blockAlign == format.channels * format.bitsPerSample / 8;
}

// Left-handed scene coordinates to OpenAL's right-handed ones.
void ToALVector(const DSVector& v, float out[3])
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}

float SoundDistance(const DSVector& a, const DSVector& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// NaN fails both comparisons and is refused as well.
bool IsValid3DFactor(float factor)
{
    return factor >= 0.0f && factor <= kMaxFactor;
}
} // namespace

// The PCM of a sample, shared by a buffer and its duplicates, each playing it on its own voice.
struct SampleData
{
    WaveFormat format;
    std::vector<uint8_t> bytes;
    // OpenAL's copy of the bytes. It follows a write only after Unlock has uploaded it.
    ALuint alBuffer = 0;
    // The voices of the buffers sharing it, which hold the OpenAL buffer while it is refilled.
    std::mutex mutex;
    std::vector<ALuint> sources;

    ~SampleData()
    {
        // OpenAL refuses to delete a buffer that a voice still holds. Each buffer state detaches
        // its voice before letting go of this data, so the last owner finds it free.
        if (alBuffer != 0)
            alDeleteBuffers(1, &alBuffer);
    }
};

// The open device with its context, and the listener with the 3D buffers that depend on it. Both
// DirectSound8 and the buffers hold it by shared pointer, so a buffer can outlive the DirectSound8
// that made it.
struct SoundContext
{
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    // Set only in loopback mode; RenderLoopback refuses to work without it.
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;

    // Guards the listener and the list of 3D buffers; the main thread and the music thread
    // both make buffers.
    std::mutex mutex;
    // The listener as last set, and below it the one OpenAL currently has. They differ while
    // deferred changes wait for the commit.
    DS3DListenerParams listener;
    DS3DListenerParams appliedListener;
    bool listenerDirty = false;
    // Plain pointers: a state enters in MakeSource and removes itself in its destructor.
    std::vector<DirectSoundBuffer::State*> buffers3D;
    DirectSound3DListener listenerInterface{*this};

    ~SoundContext()
    {
        // A context must not be current while it is destroyed, and the device can close only after
        // its context is gone. The members may still be null here, as this also cleans up after a
        // failed DirectSoundCreate8.
        alcMakeContextCurrent(nullptr);
        if (context)
            alcDestroyContext(context);
        if (device)
            alcCloseDevice(device);
        // Cleared last, so that a new device can be opened only when this one is fully closed.
        s_deviceOpen = false;
    }

    void ApplyListener();
    void Apply3D(DirectSoundBuffer::State& state);
    void ApplyGain(DirectSoundBuffer::State& state) const;
};

// Everything behind one buffer of any kind: primary (no voice), static (shared sample data) or
// streaming (ring and queue). The flags decide the kind and with it which fields are in use.
struct DirectSoundBuffer::State
{
    // A piece of the ring now in the voice's queue. Its length is kept because the last piece
    // before the ring's end can be shorter than the others.
    struct Chunk
    {
        ALuint buffer;
        uint32_t frames;
    };

    // Declared first and so destroyed last: the sample data below may delete its OpenAL buffer,
    // which needs the context still current.
    std::shared_ptr<SoundContext> context;
    uint32_t flags = 0;
    WaveFormat format;
    uint32_t size = 0;
    ALuint source = 0;
    int32_t volume = 0;
    // Where a stopped static buffer starts playing; OpenAL keeps only a playing voice's place.
    uint32_t cursor = 0;

    // Static buffers.
    std::shared_ptr<SampleData> data;

    // 3D buffers: the parameters as set, and as applied to the voice.
    DS3DBufferParams params;
    DS3DBufferParams applied;
    bool dirty3D = false;

    // Streaming buffers: the ring, the voice's queue of chunks, cursors in frames.
    std::vector<uint8_t> ring;
    std::vector<ALuint> chunkBuffers;
    std::vector<ALuint> freeChunks;
    std::deque<Chunk> queued;
    uint32_t ringFrames = 0;
    // The usual length of one chunk, and next the amount to keep queued; both are fixed when the
    // buffer is created.
    uint32_t chunkFrames = 0;
    uint32_t aheadFrames = 0;
    // The sum of the frames in the queue, which QueueAhead compares with aheadFrames.
    uint32_t queuedFrames = 0;
    // The ring position where the oldest queued chunk begins; the voice's own offset counts from
    // there.
    uint32_t playBase = 0;
    // The ring position of the next frame to copy into the queue. While the stream is stopped it
    // equals playBase.
    uint32_t queuePos = 0;
    bool playing = false;
    bool looping = false;
    // Set once the ring's last frame has been queued for a play without looping; nothing more is
    // queued after that.
    bool queueEnded = false;

    ~State()
    {
        if (Is3D() && context)
        {
            // Taken so that a listener change on another thread is not walking the list while this
            // entry is removed.
            std::lock_guard<std::mutex> lock(context->mutex);
            auto& list = context->buffers3D;
            list.erase(std::remove(list.begin(), list.end(), this), list.end());
        }
        if (source != 0)
        {
            // The voice is stopped and detached before it is deleted, and its name leaves the
            // shared list so that Unlock does not touch a voice that no longer exists.
            alSourceStop(source);
            alSourcei(source, AL_BUFFER, 0);
            if (data)
            {
                std::lock_guard<std::mutex> lock(data->mutex);
                auto& list = data->sources;
                list.erase(std::remove(list.begin(), list.end(), source), list.end());
            }
            alDeleteSources(1, &source);
        }
        // Chunk buffers go after the voice, since OpenAL does not delete buffers still queued on
        // one.
        if (!chunkBuffers.empty())
            alDeleteBuffers(static_cast<ALsizei>(chunkBuffers.size()), chunkBuffers.data());
    }

    bool IsPrimary() const { return (flags & DSBCAPS_PRIMARYBUFFER) != 0; }
    bool Is3D() const { return !IsPrimary() && (flags & DSBCAPS_CTRL3D) != 0; }
    bool IsStreaming() const { return (flags & DSBCAPS_GETCURRENTPOSITION2) != 0; }
    uint8_t* Memory() { return IsStreaming() ? ring.data() : data->bytes.data(); }

    // A voice of its own, set up as a 2D or a 3D voice; false when none is left.
    bool MakeSource();
    uint32_t StreamCursor() const;
    void QueueAhead();
    // Takes back the chunks played, queues more and keeps the voice going.
    void Service();
    void StopStream();
    void StartStream();
};

bool DirectSoundBuffer::State::MakeSource()
{
    // Clears an older error, so that the check below speaks only of the voice made here.
    alGetError();
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR)
    {
        // Zero marks the absence of a voice; the destructor and the playing methods test for it.
        source = 0;
        return false;
    }
    if (Is3D())
    {
        // The parameters are applied and the buffer listed under one lock, so no listener change
        // can fall between the two and miss this voice.
        std::lock_guard<std::mutex> lock(context->mutex);
        context->Apply3D(*this);
        context->buffers3D.push_back(this);
    }
    else
    {
        // A 2D voice sits on the listener without distance.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    }
    if (data)
    {
        // Registering the voice lets Unlock find and detach it when the shared sample is refilled.
        std::lock_guard<std::mutex> lock(data->mutex);
        alSourcei(source, AL_BUFFER, static_cast<ALint>(data->alBuffer));
        data->sources.push_back(source);
    }
    return true;
}

// The offset OpenAL gives counts from the start of the queue, including chunks already played but
// not yet taken back, so it is added to playBase. In a ring of 1000 frames, playBase 900 and
// offset 150 give position 50.
uint32_t DirectSoundBuffer::State::StreamCursor() const
{
    if (!playing)
        return playBase;
    ALint offset = 0;
    alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
    return (playBase + static_cast<uint32_t>(std::max(offset, 0))) % ringFrames;
}

// Copies chunks from the ring until enough is queued, no chunk buffer is free, or a play without
// looping has reached the ring's end. Data written to the ring after its part was copied is not
// heard until the next pass.
void DirectSoundBuffer::State::QueueAhead()
{
    const ALenum alFormat = ALFormat(format);
    while (!freeChunks.empty() && queuedFrames < aheadFrames && !queueEnded)
    {
        // A chunk does not cross the ring's end. With 44100 frames and chunks of 2756, sixteen
        // whole chunks cover 44096 frames and the seventeenth holds the last 4.
        const uint32_t frames = std::min(chunkFrames, ringFrames - queuePos);
        const ALuint buffer = freeChunks.back();
        freeChunks.pop_back();
        alBufferData(buffer, alFormat, ring.data() + static_cast<size_t>(queuePos) * format.blockAlign,
                     static_cast<ALsizei>(frames * format.blockAlign),
                     static_cast<ALsizei>(format.samplesPerSec));
        alSourceQueueBuffers(source, 1, &buffer);
        queued.push_back({buffer, frames});
        queuedFrames += frames;
        queuePos += frames;
        if (queuePos == ringFrames)
        {
            // A looping stream goes on from the start of the ring, while one played once stops
            // queueing here.
            queuePos = 0;
            queueEnded = !looping;
        }
    }
}

void DirectSoundBuffer::State::Service()
{
    if (!playing)
        return;
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    // Takes back finished chunks in the order they were queued. The queue kept here and OpenAL's
    // must stay in step, and playBase moves past each chunk as it leaves, so StreamCursor stays
    // right.
    for (; processed > 0 && !queued.empty(); --processed)
    {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source, 1, &buffer);
        const Chunk chunk = queued.front();
        queued.pop_front();
        queuedFrames -= chunk.frames;
        playBase = (playBase + chunk.frames) % ringFrames;
        freeChunks.push_back(chunk.buffer);
    }
    if (queued.empty() && queueEnded)
    {
        // A buffer played once without looping has reached its end.
        playing = false;
        // The last chunk ended at the ring's end, so playBase has wrapped to 0 and the next Play
        // starts from the beginning.
        queuePos = playBase;
        return;
    }
    QueueAhead();
    // A voice that ran dry because nobody touched the buffer in time starts again.
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING)
        alSourcePlay(source);
}

void DirectSoundBuffer::State::StopStream()
{
    // Read before the stop, because a stopped voice no longer tells its offset.
    const uint32_t position = StreamCursor();
    alSourceStop(source);
    // Setting no buffer empties the voice's whole queue, played chunks or not, so all of them
    // become free again.
    alSourcei(source, AL_BUFFER, 0);
    for (const Chunk& chunk : queued)
        freeChunks.push_back(chunk.buffer);
    queued.clear();
    queuedFrames = 0;
    // Both positions move to the frame just being heard. What was queued beyond it is dropped and
    // copied anew from the ring when play resumes.
    playBase = queuePos = position;
    playing = false;
}

// Starts at playBase, where the last stop or position change left it. The queue must be empty when
// this is called, as it is after StopStream or at a natural end.
void DirectSoundBuffer::State::StartStream()
{
    playing = true;
    queueEnded = false;
    queuePos = playBase;
    QueueAhead();
    alSourcePlay(source);
}

// Expects the context's mutex to be held for 3D buffers, as it reads the applied listener.
void SoundContext::ApplyGain(DirectSoundBuffer::State& state) const
{
    if (state.source == 0)
        return;
    float gain = SoundVolumeGain(state.volume);
    const DS3DBufferParams& p = state.applied;
    // OpenAL's clamped model holds the volume steady beyond the maximum distance, so the mute is
    // done here: with a maximum of 50, a source 60 away gets gain 0. It applies only to normal
    // mode, where the position is in scene coordinates.
    if (state.Is3D() && (state.flags & DSBCAPS_MUTE3DATMAXDISTANCE) != 0 && p.mode == DS3DMODE_NORMAL &&
        SoundDistance(p.position, appliedListener.position) > p.maxDistance)
        gain = 0.0f;
    alSourcef(state.source, AL_GAIN, gain);
}

// Sends all stored parameters of one buffer to its voice, which includes changes deferred earlier.
// The caller holds the context's mutex.
void SoundContext::Apply3D(DirectSoundBuffer::State& state)
{
    state.applied = state.params;
    state.dirty3D = false;
    if (state.source == 0)
        return;
    const DS3DBufferParams& p = state.applied;
    float position[3] = {0.0f, 0.0f, 0.0f};
    if (p.mode != DS3DMODE_DISABLE)
        ToALVector(p.position, position);
    // Normal mode places the voice in the scene. The other modes place it relative to the
    // listener, and the disabled one sits at the listener itself with no rolloff.
    alSourcei(state.source, AL_SOURCE_RELATIVE, p.mode == DS3DMODE_NORMAL ? AL_FALSE : AL_TRUE);
    alSourcefv(state.source, AL_POSITION, position);
    alSourcef(state.source, AL_REFERENCE_DISTANCE, p.minDistance);
    alSourcef(state.source, AL_MAX_DISTANCE, p.maxDistance);
    // Rolloff is a listener setting here but a property of each voice in OpenAL, so it is copied
    // to the voice.
    alSourcef(state.source, AL_ROLLOFF_FACTOR,
              p.mode == DS3DMODE_DISABLE ? 0.0f : appliedListener.rolloffFactor);
    ApplyGain(state);
}

// Sends the stored listener to OpenAL and updates the 3D voices that depend on it. The caller
// holds the context's mutex.
void SoundContext::ApplyListener()
{
    // Compared before appliedListener is overwritten; otherwise the two would always be equal and
    // the voices would keep the old rolloff.
    const bool rolloffChanged = listener.rolloffFactor != appliedListener.rolloffFactor;
    appliedListener = listener;
    listenerDirty = false;
    float position[3];
    ToALVector(listener.position, position);
    // OpenAL takes the front and the up vector as six floats in a row.
    float orientation[6];
    ToALVector(listener.orientFront, orientation);
    ToALVector(listener.orientTop, orientation + 3);
    alListenerfv(AL_POSITION, position);
    alListenerfv(AL_ORIENTATION, orientation);
    alDopplerFactor(listener.dopplerFactor);
    // Muting beyond the maximum distance depends on where the listener stands.
    for (DirectSoundBuffer::State* state : buffers3D)
    {
        if (rolloffChanged && state->source != 0 && state->applied.mode != DS3DMODE_DISABLE)
            alSourcef(state->source, AL_ROLLOFF_FACTOR, listener.rolloffFactor);
        ApplyGain(*state);
    }
}

// --- DirectSound3DListener ---

uint32_t DirectSound3DListener::GetAllParameters(DS3DListenerParams& out) const
{
    std::lock_guard<std::mutex> lock(m_context.mutex);
    out = m_context.listener;
    return DS_OK;
}

namespace
{
// Stores a listener change and applies it now or marks it for the commit.
template <class Change> uint32_t ChangeListener(SoundContext& context, uint32_t apply, Change change)
{
    std::lock_guard<std::mutex> lock(context.mutex);
    change(context.listener);
    context.listenerDirty = true;
    // An immediate change also carries out listener changes deferred before it, since the whole
    // listener is applied.
    if (apply == DS3D_IMMEDIATE)
        context.ApplyListener();
    return DS_OK;
}
} // namespace

uint32_t DirectSound3DListener::SetPosition(float x, float y, float z, uint32_t apply)
{
    return ChangeListener(m_context, apply, [&](DS3DListenerParams& p) { p.position = {x, y, z}; });
}

uint32_t DirectSound3DListener::SetOrientation(float frontX, float frontY, float frontZ, float topX,
                                               float topY, float topZ, uint32_t apply)
{
    // The cross product of front and top must not vanish: no up can be derived from a top
    // along the front.
    const float cx = frontY * topZ - frontZ * topY;
    const float cy = frontZ * topX - frontX * topZ;
    const float cz = frontX * topY - frontY * topX;
    const float frontLength = std::sqrt(frontX * frontX + frontY * frontY + frontZ * frontZ);
    const float topLength = std::sqrt(topX * topX + topY * topY + topZ * topZ);
    // This length equals both lengths times the sine of the angle between them, so the test below
    // does not depend on scale. Front (0,0,1) with top (0,1,0) gives 1 and passes; top (0,0,2)
    // gives 0 and is refused.
    const float sine = std::sqrt(cx * cx + cy * cy + cz * cz);
    if (frontLength <= 0.0f || topLength <= 0.0f || sine <= 1e-6f * frontLength * topLength)
        return DSERR_INVALIDPARAM;
    return ChangeListener(m_context, apply,
                          [&](DS3DListenerParams& p)
                          {
                              p.orientFront = {frontX, frontY, frontZ};
                              p.orientTop = {topX, topY, topZ};
                          });
}

uint32_t DirectSound3DListener::SetDopplerFactor(float factor, uint32_t apply)
{
    if (!IsValid3DFactor(factor))
        return DSERR_INVALIDPARAM;
    return ChangeListener(m_context, apply, [&](DS3DListenerParams& p) { p.dopplerFactor = factor; });
}

uint32_t DirectSound3DListener::SetRolloffFactor(float factor, uint32_t apply)
{
    if (!IsValid3DFactor(factor))
        return DSERR_INVALIDPARAM;
    return ChangeListener(m_context, apply, [&](DS3DListenerParams& p) { p.rolloffFactor = factor; });
}

uint32_t DirectSound3DListener::CommitDeferredSettings()
{
    // One lock covers the whole commit. The listener goes first, so that the buffers applied after
    // it use the new rolloff and listener position.
    std::lock_guard<std::mutex> lock(m_context.mutex);
    if (m_context.listenerDirty)
        m_context.ApplyListener();
    for (DirectSoundBuffer::State* state : m_context.buffers3D)
        if (state->dirty3D)
            m_context.Apply3D(*state);
    return DS_OK;
}

// --- DirectSound3DBuffer ---

namespace
{
// A minimum distance of zero is refused because OpenAL divides by it in this distance model; NaN
// distances fail the comparisons too.
bool IsValid3DParams(const DS3DBufferParams& p)
{
    return p.minDistance > 0.0f && p.maxDistance >= p.minDistance && p.mode <= DS3DMODE_DISABLE;
}

template <class Change>
uint32_t Change3D(SoundContext& context, DirectSoundBuffer::State& state, uint32_t apply, Change change)
{
    std::lock_guard<std::mutex> lock(context.mutex);
    // The change is tried on a copy, so a refused one leaves the stored parameters and the dirty
    // mark as they were.
    DS3DBufferParams params = state.params;
    change(params);
    if (!IsValid3DParams(params))
        return DSERR_INVALIDPARAM;
    state.params = params;
    state.dirty3D = true;
    if (apply == DS3D_IMMEDIATE)
        context.Apply3D(state);
    return DS_OK;
}
} // namespace

uint32_t DirectSound3DBuffer::GetAllParameters(DS3DBufferParams& out) const
{
    const DirectSoundBuffer::State& state = *m_owner.m_state;
    std::lock_guard<std::mutex> lock(state.context->mutex);
    // Gives the parameters as set, which may include changes still waiting for the commit.
    out = state.params;
    return DS_OK;
}

uint32_t DirectSound3DBuffer::SetAllParameters(const DS3DBufferParams& params, uint32_t apply)
{
    DirectSoundBuffer::State& state = *m_owner.m_state;
    return Change3D(*state.context, state, apply, [&](DS3DBufferParams& p) { p = params; });
}

uint32_t DirectSound3DBuffer::SetPosition(float x, float y, float z, uint32_t apply)
{
    DirectSoundBuffer::State& state = *m_owner.m_state;
    return Change3D(*state.context, state, apply, [&](DS3DBufferParams& p) { p.position = {x, y, z}; });
}

uint32_t DirectSound3DBuffer::SetMinDistance(float distance, uint32_t apply)
{
    DirectSoundBuffer::State& state = *m_owner.m_state;
    return Change3D(*state.context, state, apply,
                    [&](DS3DBufferParams& p)
                    {
                        p.minDistance = distance;
                        // Raises the maximum along with the minimum, or the check would refuse the
                        // pair: a minimum of 80 with a maximum of 50 makes both 80. SetMaxDistance
                        // makes no such adjustment and fails below the minimum.
                        p.maxDistance = std::max(p.maxDistance, distance);
                    });
}

uint32_t DirectSound3DBuffer::SetMaxDistance(float distance, uint32_t apply)
{
    DirectSoundBuffer::State& state = *m_owner.m_state;
    return Change3D(*state.context, state, apply, [&](DS3DBufferParams& p) { p.maxDistance = distance; });
}

// --- DirectSoundBuffer ---

DirectSoundBuffer::DirectSoundBuffer(std::unique_ptr<State> state) : m_state(std::move(state)) {}

DirectSoundBuffer::~DirectSoundBuffer() = default;

uint32_t DirectSoundBuffer::GetFlags() const
{
    return m_state->flags;
}

uint32_t DirectSoundBuffer::SetFormat(const WaveFormat& format)
{
    if (!m_state->IsPrimary())
        return DSERR_INVALIDCALL;
    if (!IsPlainPCM(format))
        return DSERR_BADFORMAT;
    // The format is only recorded; the device's output does not change with it.
    m_state->format = format;
    return DS_OK;
}

uint32_t DirectSoundBuffer::Play(uint32_t flags)
{
    State& s = *m_state;
    if (s.IsPrimary() || s.source == 0)
        return DSERR_INVALIDCALL;
    const bool looping = (flags & DSBPLAY_LOOPING) != 0;
    if (s.IsStreaming())
    {
        // Calling Play on a stream already playing changes its looping and serves the queue but
        // does not restart it.
        s.looping = looping;
        if (!s.playing)
            s.StartStream();
        else
            s.Service();
        return DS_OK;
    }
    ALint state = AL_INITIAL;
    alGetSourcei(s.source, AL_SOURCE_STATE, &state);
    // Set before the state is looked at, so Play can switch looping on a voice that is already
    // sounding.
    alSourcei(s.source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    if (state == AL_PLAYING)
        return DS_OK;
    // A paused voice goes on from its own place. One that never played or ran to its end is given
    // the stored cursor.
    if (state != AL_PAUSED)
        alSourcei(s.source, AL_BYTE_OFFSET, static_cast<ALint>(s.cursor));
    // The cursor has been used up; once the sound has run out, the next Play starts at the
    // beginning.
    s.cursor = 0;
    alSourcePlay(s.source);
    return DS_OK;
}

uint32_t DirectSoundBuffer::Stop()
{
    State& s = *m_state;
    if (s.IsPrimary() || s.source == 0)
        return DS_OK;
    if (s.IsStreaming())
    {
        if (s.playing)
            s.StopStream();
        return DS_OK;
    }
    ALint state = AL_INITIAL;
    alGetSourcei(s.source, AL_SOURCE_STATE, &state);
    // Pausing keeps the voice's place, as a stopped buffer keeps its cursor.
    if (state == AL_PLAYING)
        alSourcePause(s.source);
    return DS_OK;
}

uint32_t DirectSoundBuffer::GetStatus(uint32_t& status)
{
    State& s = *m_state;
    status = 0;
    if (s.source == 0)
        return DS_OK;
    if (s.IsStreaming())
    {
        // Serving first lets a stream that has reached its end be reported as stopped.
        s.Service();
        if (s.playing)
            status = DSBSTATUS_PLAYING | (s.looping ? DSBSTATUS_LOOPING : 0);
        return DS_OK;
    }
    ALint state = AL_INITIAL;
    ALint looping = AL_FALSE;
    alGetSourcei(s.source, AL_SOURCE_STATE, &state);
    alGetSourcei(s.source, AL_LOOPING, &looping);
    // A paused voice, which is a buffer after Stop, does not count as playing.
    if (state == AL_PLAYING)
        status = DSBSTATUS_PLAYING | (looping ? DSBSTATUS_LOOPING : 0);
    return DS_OK;
}

uint32_t DirectSoundBuffer::GetCurrentPosition(uint32_t* play, uint32_t* write)
{
    State& s = *m_state;
    if (s.IsPrimary())
        return DSERR_INVALIDCALL;
    uint32_t playBytes = 0;
    uint32_t writeBytes = 0;
    if (s.IsStreaming())
    {
        s.Service();
        playBytes = s.StreamCursor() * s.format.blockAlign;
        // Frames between the play and the write position are already copied into the queue, so a
        // writer should fill from the write position on. Cursors count frames and the results are
        // bytes: frame 500 of 16-bit stereo is byte 2000.
        writeBytes = s.queuePos * s.format.blockAlign;
    }
    else
    {
        ALint state = AL_INITIAL;
        if (s.source != 0)
            alGetSourcei(s.source, AL_SOURCE_STATE, &state);
        // OpenAL knows the place of a playing or paused voice; otherwise the stored cursor is the
        // place.
        if (state == AL_PLAYING || state == AL_PAUSED)
        {
            ALint offset = 0;
            alGetSourcei(s.source, AL_BYTE_OFFSET, &offset);
            playBytes = static_cast<uint32_t>(std::max(offset, 0));
        }
        else
        {
            playBytes = s.cursor;
        }
        writeBytes = playBytes;
    }
    if (play)
        *play = playBytes;
    if (write)
        *write = writeBytes;
    return DS_OK;
}

uint32_t DirectSoundBuffer::SetCurrentPosition(uint32_t position)
{
    State& s = *m_state;
    if (s.IsPrimary())
        return DSERR_INVALIDCALL;
    if (position >= s.size && position != 0)
        return DSERR_INVALIDPARAM;
    // Rounded down to a whole frame: with 4-byte frames, 1003 becomes 1000. Starting inside a
    // frame would mix up channels or sample halves.
    position -= position % s.format.blockAlign;
    if (s.IsStreaming())
    {
        const bool wasPlaying = s.playing;
        // The queue holds data from the old place, so it is thrown away and built again from the
        // new one.
        if (wasPlaying)
            s.StopStream();
        s.playBase = s.queuePos = position / s.format.blockAlign;
        if (wasPlaying)
            s.StartStream();
        return DS_OK;
    }
    s.cursor = position;
    ALint state = AL_INITIAL;
    if (s.source != 0)
        alGetSourcei(s.source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING || state == AL_PAUSED)
    {
        alSourcei(s.source, AL_BYTE_OFFSET, static_cast<ALint>(position));
        // The voice has taken the position itself, so the cursor must not be applied a second time
        // later.
        s.cursor = 0;
    }
    return DS_OK;
}

uint32_t DirectSoundBuffer::SetVolume(int32_t volume)
{
    State& s = *m_state;
    if (s.IsPrimary() || (s.flags & DSBCAPS_CTRLVOLUME) == 0)
        return DSERR_CONTROLUNAVAIL;
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX)
        return DSERR_INVALIDPARAM;
    s.volume = volume;
    if (s.Is3D())
    {
        // The gain of a 3D voice also depends on the listener's position, which another thread may
        // be changing.
        std::lock_guard<std::mutex> lock(s.context->mutex);
        s.context->ApplyGain(s);
    }
    else if (s.source != 0)
    {
        alSourcef(s.source, AL_GAIN, SoundVolumeGain(volume));
    }
    return DS_OK;
}

uint32_t DirectSoundBuffer::GetVolume(int32_t& volume) const
{
    volume = m_state->volume;
    return DS_OK;
}

uint32_t DirectSoundBuffer::Lock(uint32_t offset, uint32_t bytes, void** first, uint32_t* firstBytes,
                                 void** second, uint32_t* secondBytes, uint32_t flags)
{
    State& s = *m_state;
    if (s.IsPrimary() || !first || !firstBytes)
        return DSERR_INVALIDPARAM;
    if ((flags & DSBLOCK_ENTIREBUFFER) != 0)
    {
        // The whole-buffer flag overrides the offset and size passed in.
        offset = 0;
        bytes = s.size;
    }
    if (offset >= s.size || bytes == 0 || bytes > s.size)
        return DSERR_INVALIDPARAM;
    s.Service();
    // A range that passes the end continues at the start: with a size of 1000, locking 200 bytes
    // at 900 gives 100 bytes there and 100 at the beginning. The pointers go straight into the
    // buffer's memory, with no copy in between.
    const uint32_t head = std::min(bytes, s.size - offset);
    *first = s.Memory() + offset;
    *firstBytes = head;
    if (second)
        *second = head < bytes ? s.Memory() : nullptr;
    if (secondBytes)
        *secondBytes = bytes - head;
    return DS_OK;
}

// The arguments are not used: a static buffer is uploaded whole, whatever part was locked.
uint32_t DirectSoundBuffer::Unlock(void*, uint32_t, void*, uint32_t)
{
    State& s = *m_state;
    if (s.IsPrimary())
        return DSERR_INVALIDCALL;
    if (s.IsStreaming())
    {
        // The ring is read when its chunks are queued.
        s.Service();
        return DS_OK;
    }
    SampleData& data = *s.data;
    std::lock_guard<std::mutex> lock(data.mutex);
    // OpenAL takes new data only into a buffer no voice holds.
    for (const ALuint source : data.sources)
    {
        // A paused voice counts as holding the sample too. The check runs over all voices before
        // any is detached, so a refusal leaves every one of them as it was.
        ALint state = AL_INITIAL;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING || state == AL_PAUSED)
            return DSERR_INVALIDCALL;
    }
    for (const ALuint source : data.sources)
        alSourcei(source, AL_BUFFER, 0);
    alGetError();
    alBufferData(data.alBuffer, ALFormat(data.format), data.bytes.data(),
                 static_cast<ALsizei>(data.bytes.size()), static_cast<ALsizei>(data.format.samplesPerSec));
    // Read before the voices are attached again, so that the result speaks of the upload alone.
    // They are attached in either case.
    const bool uploaded = alGetError() == AL_NO_ERROR;
    for (const ALuint source : data.sources)
        alSourcei(source, AL_BUFFER, static_cast<ALint>(data.alBuffer));
    return uploaded ? DS_OK : DSERR_GENERIC;
}

uint32_t DirectSoundBuffer::Restore()
{
    return DS_OK;
}

uint32_t DirectSoundBuffer::QueryListener(DirectSound3DListener*& out)
{
    out = nullptr;
    if (!m_state->IsPrimary() || (m_state->flags & DSBCAPS_CTRL3D) == 0)
        return DSERR_NOINTERFACE;
    // Belongs to the context; the caller must not delete it or use it after the context is gone.
    out = &m_state->context->listenerInterface;
    return DS_OK;
}

uint32_t DirectSoundBuffer::Query3DBuffer(DirectSound3DBuffer*& out)
{
    out = nullptr;
    if (!m_state->Is3D())
        return DSERR_NOINTERFACE;
    // Part of this buffer, so the pointer is valid only as long as the buffer is.
    out = &m_3d;
    return DS_OK;
}

// --- DirectSound8 ---

DirectSound8::DirectSound8(std::shared_ptr<SoundContext> context) : m_context(std::move(context)) {}

DirectSound8::~DirectSound8() = default;

// Checks the range of the level and stores nothing.
uint32_t DirectSound8::SetCooperativeLevel(void*, uint32_t level)
{
    return level >= DSSCL_NORMAL && level <= DSSCL_EXCLUSIVE ? DS_OK : DSERR_INVALIDPARAM;
}

uint32_t DirectSound8::CreateSoundBuffer(const DSBufferDesc& desc, std::unique_ptr<DirectSoundBuffer>& out)
{
    out.reset();
    auto state = std::make_unique<DirectSoundBuffer::State>();
    state->context = m_context;
    state->flags = desc.flags;
    if (state->IsPrimary())
    {
        // A primary buffer has no memory or voice of its own; it gives access to the listener and
        // takes SetFormat.
        if (desc.bufferBytes != 0 || desc.format)
            return DSERR_INVALIDPARAM;
        out.reset(new DirectSoundBuffer(std::move(state)));
        return DS_OK;
    }
    if (!desc.format || !IsPlainPCM(*desc.format))
        return DSERR_BADFORMAT;
    const WaveFormat& format = *desc.format;
    // A 3D voice is placed as a point: only mono can be.
    if (state->Is3D() && format.channels != 1)
        return DSERR_INVALIDPARAM;
    // At least one whole frame is required, which also keeps the ring's length above zero for the
    // remainders taken with it.
    if (desc.bufferBytes < format.blockAlign || desc.bufferBytes % format.blockAlign != 0)
        return DSERR_INVALIDPARAM;
    state->format = format;
    state->size = desc.bufferBytes;
    if (state->IsStreaming())
    {
        // Silence is 0x80 in unsigned 8-bit samples and 0 in 16-bit ones.
        state->ring.assign(state->size, format.bitsPerSample == 8 ? 0x80 : 0);
        state->ringFrames = state->size / format.blockAlign;
        // A sixteenth of the ring, within the limits: 44100 frames give 2756, 200000 give 12500
        // cut to 4096, and 100 give 6 raised to 64. The next line keeps a chunk from being longer
        // than a tiny ring.
        state->chunkFrames = std::clamp(state->ringFrames / 16, kMinChunkFrames, kMaxChunkFrames);
        state->chunkFrames = std::min(state->chunkFrames, state->ringFrames);
        // At most half the ring is aimed for, so the writer keeps room: 44100 frames give
        // min(16536, 22050) = 16536, while 100 frames give 50, which one chunk of 64 already
        // covers.
        state->aheadFrames = std::min(state->chunkFrames * kChunksAhead, std::max(state->ringFrames / 2, 1u));
        state->chunkBuffers.resize(kChunksAhead + 2);
        alGetError();
        alGenBuffers(static_cast<ALsizei>(state->chunkBuffers.size()), state->chunkBuffers.data());
        if (alGetError() != AL_NO_ERROR)
        {
            // The names were not made, so the destructor must not try to delete them.
            state->chunkBuffers.clear();
            return DSERR_OUTOFMEMORY;
        }
        state->freeChunks = state->chunkBuffers;
        if (!state->MakeSource())
            return DSERR_OUTOFMEMORY;
    }
    else
    {
        state->data = std::make_shared<SampleData>();
        state->data->format = format;
        state->data->bytes.assign(state->size, format.bitsPerSample == 8 ? 0x80 : 0);
        alGetError();
        alGenBuffers(1, &state->data->alBuffer);
        if (alGetError() != AL_NO_ERROR)
        {
            state->data->alBuffer = 0;
            return DSERR_OUTOFMEMORY;
        }
        // The sample's own buffer gets a voice when it is first duplicated or played.
    }
    out.reset(new DirectSoundBuffer(std::move(state)));
    return DS_OK;
}

uint32_t DirectSound8::DuplicateSoundBuffer(const DirectSoundBuffer& original,
                                            std::unique_ptr<DirectSoundBuffer>& out)
{
    // The duplicate shares the sample bytes and gets its own voice. Volume and 3D parameters are
    // not taken over; they start at their defaults.
    out.reset();
    const DirectSoundBuffer::State& source = *original.m_state;
    if (source.IsPrimary() || source.IsStreaming() || !source.data)
        return DSERR_INVALIDCALL;
    auto state = std::make_unique<DirectSoundBuffer::State>();
    state->context = m_context;
    state->flags = source.flags;
    state->format = source.format;
    state->size = source.size;
    state->data = source.data;
    if (!state->MakeSource())
        return DSERR_OUTOFMEMORY;
    out.reset(new DirectSoundBuffer(std::move(state)));
    return DS_OK;
}

// Mixes the given number of frames into out, which must hold two 16-bit samples per frame: 441
// frames need 882 samples and are 10 ms of sound.
uint32_t DirectSound8::RenderLoopback(int16_t* out, int32_t frames)
{
    if (!m_context->renderSamples || !out || frames < 0)
        return DSERR_INVALIDCALL;
    m_context->renderSamples(m_context->device, out, frames);
    return DS_OK;
}

uint32_t DirectSoundCreate8(std::unique_ptr<DirectSound8>& out)
{
    out.reset();
    // Claims the one device in a single step, so two callers cannot both pass. The refused caller
    // leaves before a SoundContext exists, because its destructor would clear the other's claim.
    if (s_deviceOpen.exchange(true))
        return DSERR_ALLOCATED;
    auto context = std::make_shared<SoundContext>();
    std::vector<ALCint> attributes = {ALC_MONO_SOURCES, kMonoSources, ALC_STEREO_SOURCES, kStereoSources};
    if (s_useLoopback)
    {
        auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
            alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        context->renderSamples =
            reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        // Without the loopback extension the device stays null and the call ends below with
        // DSERR_NODRIVER.
        if (open && context->renderSamples)
            context->device = open(nullptr);
        // The fixed output format that RenderLoopback relies on, with HRTF processing switched
        // off.
        attributes.insert(attributes.end(),
                          {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                           ALC_FREQUENCY, kLoopbackRate, ALC_HRTF_SOFT, ALC_FALSE});
    }
    else
    {
        context->device = alcOpenDevice(nullptr);
    }
    // OpenAL reads the attribute list up to a zero.
    attributes.push_back(0);
    // From here on an early return destroys the SoundContext, which closes what was opened and
    // frees the claim.
    if (!context->device)
        return DSERR_NODRIVER;
    context->context = alcCreateContext(context->device, attributes.data());
    if (!context->context || !alcMakeContextCurrent(context->context))
        return DSERR_NODRIVER;
    // The gain is (distance / minimum) to the power of minus rolloff, with the distance held
    // between minimum and maximum: with a minimum of 10 and rolloff 1, a source 40 away plays at
    // 0.25.
    alDistanceModel(AL_EXPONENT_DISTANCE_CLAMPED);
    {
        std::lock_guard<std::mutex> lock(context->mutex);
        // Sends the default listener, so that OpenAL and appliedListener agree from the start.
        context->ApplyListener();
    }
    out.reset(new DirectSound8(std::move(context)));
    return DS_OK;
}

void UseSoundLoopback(bool loopback)
{
    s_useLoopback = loopback;
}
} // namespace Platform
