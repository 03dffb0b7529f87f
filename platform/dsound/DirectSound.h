#pragma once
// The sound device the game expects: a device, sound buffers that are played,
// stopped, locked and given a volume, buffers sharing one sample's memory,
// 3D buffers and the listener, with 3D changes deferred to a commit. Built on
// OpenAL Soft. Positions and directions are left-handed (x right, y up, z
// forward), as the game's scene is; volumes are hundredths of a decibel.
//
// A 3D buffer follows the min/max-distance law: full volume up to its minimum
// distance, then (min / distance) ^ rolloff up to its maximum distance, where
// it stays or, with DSBCAPS_MUTE3DATMAXDISTANCE, falls silent beyond it. A 2D
// buffer plays at the listener without distance. A buffer made with
// DSBCAPS_GETCURRENTPOSITION2 is a streaming buffer: its memory is a ring that
// the caller refills behind the play cursor while it loops; it is played a
// short way ahead of the play cursor whenever it is touched (cursor read, lock,
// play), so it must be touched several times a second while it plays.
//
// The device and the buffers may be used from any thread, one buffer from one
// thread at a time. Focus flags are accepted and have no effect.

#include <cstdint>
#include <memory>

namespace Platform
{
// Result codes.
constexpr uint32_t DS_OK = 0x00000000;
constexpr uint32_t DSERR_GENERIC = 0x80004005;
constexpr uint32_t DSERR_NOINTERFACE = 0x80004002;
constexpr uint32_t DSERR_OUTOFMEMORY = 0x8007000E;
constexpr uint32_t DSERR_INVALIDPARAM = 0x80070057;
constexpr uint32_t DSERR_ALLOCATED = 0x8878000A;
constexpr uint32_t DSERR_CONTROLUNAVAIL = 0x8878001E;
constexpr uint32_t DSERR_INVALIDCALL = 0x88780032;
constexpr uint32_t DSERR_BADFORMAT = 0x88780064;
constexpr uint32_t DSERR_NODRIVER = 0x88780078;
constexpr uint32_t DSERR_BUFFERLOST = 0x88780096;

// True for a result code that reports a failure.
constexpr bool DSFailed(uint32_t code)
{
    return (code & 0x80000000u) != 0;
}

// Cooperative levels.
constexpr uint32_t DSSCL_NORMAL = 1;
constexpr uint32_t DSSCL_PRIORITY = 2;
constexpr uint32_t DSSCL_EXCLUSIVE = 3;

// Buffer capabilities.
constexpr uint32_t DSBCAPS_PRIMARYBUFFER = 0x00000001;
constexpr uint32_t DSBCAPS_CTRL3D = 0x00000010;
constexpr uint32_t DSBCAPS_CTRLFREQUENCY = 0x00000020;
constexpr uint32_t DSBCAPS_CTRLPAN = 0x00000040;
constexpr uint32_t DSBCAPS_CTRLVOLUME = 0x00000080;
constexpr uint32_t DSBCAPS_STICKYFOCUS = 0x00004000;
constexpr uint32_t DSBCAPS_GLOBALFOCUS = 0x00008000;
constexpr uint32_t DSBCAPS_GETCURRENTPOSITION2 = 0x00010000;
constexpr uint32_t DSBCAPS_MUTE3DATMAXDISTANCE = 0x00020000;

constexpr uint32_t DSBPLAY_LOOPING = 0x1;
constexpr uint32_t DSBSTATUS_PLAYING = 0x1;
constexpr uint32_t DSBSTATUS_BUFFERLOST = 0x2;
constexpr uint32_t DSBSTATUS_LOOPING = 0x4;
constexpr uint32_t DSBLOCK_ENTIREBUFFER = 0x2;

// How a 3D change applies: at once, or at the listener's next commit.
constexpr uint32_t DS3D_IMMEDIATE = 0;
constexpr uint32_t DS3D_DEFERRED = 1;
constexpr uint32_t DS3DMODE_NORMAL = 0;
constexpr uint32_t DS3DMODE_HEADRELATIVE = 1;
constexpr uint32_t DS3DMODE_DISABLE = 2;

// Volumes in hundredths of a decibel; the minimum is silence.
constexpr int32_t DSBVOLUME_MIN = -10000;
constexpr int32_t DSBVOLUME_MAX = 0;

constexpr uint16_t WAVE_FORMAT_PCM = 1;

struct DSVector
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct WaveFormat
{
    uint16_t formatTag = WAVE_FORMAT_PCM;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
};

// What CreateSoundBuffer makes; the 3D algorithm is always the default one.
struct DSBufferDesc
{
    uint32_t size = 36;
    uint32_t flags = 0;
    uint32_t bufferBytes = 0;
    const WaveFormat* format = nullptr;
};

struct DS3DListenerParams
{
    DSVector position;
    DSVector velocity;
    DSVector orientFront{0.0f, 0.0f, 1.0f};
    DSVector orientTop{0.0f, 1.0f, 0.0f};
    float distanceFactor = 1.0f;
    float rolloffFactor = 1.0f;
    float dopplerFactor = 1.0f;
};

struct DS3DBufferParams
{
    DSVector position;
    DSVector velocity;
    uint32_t insideConeAngle = 360;
    uint32_t outsideConeAngle = 360;
    DSVector coneOrientation{0.0f, 0.0f, 1.0f};
    int32_t coneOutsideVolume = 0;
    float minDistance = 1.0f;
    float maxDistance = 1000000000.0f;
    uint32_t mode = DS3DMODE_NORMAL;
};

struct SoundContext;
class DirectSound8;
class DirectSoundBuffer;

// The listener of a device, reached through the primary buffer.
class DirectSound3DListener
{
public:
    // The parameters as last set (deferred ones included).
    uint32_t GetAllParameters(DS3DListenerParams& out) const;
    uint32_t SetPosition(float x, float y, float z, uint32_t apply);
    // DSERR_INVALIDPARAM, keeping the old orientation, for a zero or parallel front and top.
    uint32_t SetOrientation(float frontX, float frontY, float frontZ, float topX, float topY, float topZ,
                            uint32_t apply);
    // DSERR_INVALIDPARAM outside 0..10.
    uint32_t SetDopplerFactor(float factor, uint32_t apply);
    // DSERR_INVALIDPARAM outside 0..10. Applies to every 3D buffer of the device.
    uint32_t SetRolloffFactor(float factor, uint32_t apply);
    // Applies every deferred change of the listener and of the 3D buffers.
    uint32_t CommitDeferredSettings();

private:
    friend struct SoundContext;
    explicit DirectSound3DListener(SoundContext& context) : m_context(context) {}
    SoundContext& m_context;
};

// The 3D side of a buffer made with DSBCAPS_CTRL3D; it lives as long as its buffer.
class DirectSound3DBuffer
{
public:
    // The parameters as last set (deferred ones included).
    uint32_t GetAllParameters(DS3DBufferParams& out) const;
    // DSERR_INVALIDPARAM for a negative or inverted distance pair or an unknown mode.
    uint32_t SetAllParameters(const DS3DBufferParams& params, uint32_t apply);
    uint32_t SetPosition(float x, float y, float z, uint32_t apply);
    // DSERR_INVALIDPARAM for a distance that is not positive.
    uint32_t SetMinDistance(float distance, uint32_t apply);
    uint32_t SetMaxDistance(float distance, uint32_t apply);

private:
    friend class DirectSoundBuffer;
    explicit DirectSound3DBuffer(DirectSoundBuffer& owner) : m_owner(owner) {}
    DirectSoundBuffer& m_owner;
};

class DirectSoundBuffer
{
public:
    ~DirectSoundBuffer();
    DirectSoundBuffer(const DirectSoundBuffer&) = delete;
    DirectSoundBuffer& operator=(const DirectSoundBuffer&) = delete;

    // Primary buffer only: the output format (accepted as the mixer's own); DSERR_BADFORMAT for
    // anything but 8- or 16-bit PCM of one or two channels.
    uint32_t SetFormat(const WaveFormat& format);
    // Starts playing from the play cursor, looping with DSBPLAY_LOOPING.
    uint32_t Play(uint32_t flags);
    // Stops; the play cursor stays where it was.
    uint32_t Stop();
    // DSBSTATUS_PLAYING (and DSBSTATUS_LOOPING) while it plays.
    uint32_t GetStatus(uint32_t& status);
    // The play cursor and the write cursor in bytes (either may be null).
    uint32_t GetCurrentPosition(uint32_t* play, uint32_t* write);
    // Moves the play cursor (rounded down to a whole frame); DSERR_INVALIDPARAM past the end.
    uint32_t SetCurrentPosition(uint32_t position);
    // DSERR_INVALIDPARAM outside DSBVOLUME_MIN..DSBVOLUME_MAX; the minimum is silence.
    uint32_t SetVolume(int32_t volume);
    uint32_t GetVolume(int32_t& volume) const;
    // Gives the memory of bytes bytes from offset (or all of it with DSBLOCK_ENTIREBUFFER), in
    // two parts when the range wraps past the end; the second part is null when it does not.
    uint32_t Lock(uint32_t offset, uint32_t bytes, void** first, uint32_t* firstBytes, void** second,
                  uint32_t* secondBytes, uint32_t flags);
    // Ends a lock; a buffer shared with duplicates cannot take new data (DSERR_INVALIDCALL).
    uint32_t Unlock(void* first, uint32_t firstBytes, void* second, uint32_t secondBytes);
    // Nothing is ever lost here: DS_OK.
    uint32_t Restore();
    // The primary buffer's listener; DSERR_NOINTERFACE for other buffers or without DSBCAPS_CTRL3D.
    uint32_t QueryListener(DirectSound3DListener*& out);
    // The 3D side; DSERR_NOINTERFACE without DSBCAPS_CTRL3D.
    uint32_t Query3DBuffer(DirectSound3DBuffer*& out);

    // The flags the buffer was made with.
    uint32_t GetFlags() const;

    // The implementation's side of a buffer.
    struct State;

private:
    friend class DirectSound8;
    friend class DirectSound3DBuffer;
    explicit DirectSoundBuffer(std::unique_ptr<State> state);

    std::unique_ptr<State> m_state;
    DirectSound3DBuffer m_3d{*this};
};

class DirectSound8
{
public:
    ~DirectSound8();
    DirectSound8(const DirectSound8&) = delete;
    DirectSound8& operator=(const DirectSound8&) = delete;

    // DS_OK for DSSCL_PRIORITY and DSSCL_EXCLUSIVE (or DSSCL_NORMAL); DSERR_INVALIDPARAM otherwise.
    uint32_t SetCooperativeLevel(void* window, uint32_t level);
    // A new buffer: the primary buffer, or a secondary one of the given size and PCM format (8 or
    // 16 bits, one or two channels; a 3D buffer must be mono). DSERR_INVALIDPARAM or
    // DSERR_BADFORMAT for a description the device refuses, DSERR_OUTOFMEMORY without a voice.
    uint32_t CreateSoundBuffer(const DSBufferDesc& desc, std::unique_ptr<DirectSoundBuffer>& out);
    // A new buffer sharing the original's memory, format and flags, stopped at position 0 with
    // full volume; DSERR_INVALIDCALL for the primary or a streaming buffer.
    uint32_t DuplicateSoundBuffer(const DirectSoundBuffer& original, std::unique_ptr<DirectSoundBuffer>& out);

    // A loopback device only (see UseSoundLoopback): mixes the next frames of 16-bit stereo at
    // 44100 Hz into out; DSERR_INVALIDCALL on a real device.
    uint32_t RenderLoopback(int16_t* out, int32_t frames);

private:
    friend uint32_t DirectSoundCreate8(std::unique_ptr<DirectSound8>& out);
    explicit DirectSound8(std::shared_ptr<SoundContext> context);

    std::shared_ptr<SoundContext> m_context;
};

// Opens the default sound device; DSERR_NODRIVER when there is none, DSERR_ALLOCATED while
// another device is open (one at a time).
uint32_t DirectSoundCreate8(std::unique_ptr<DirectSound8>& out);
// For tests: makes DirectSoundCreate8 open a loopback device, mixed only by RenderLoopback.
void UseSoundLoopback(bool loopback);
} // namespace Platform
