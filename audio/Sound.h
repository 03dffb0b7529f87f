#pragma once
// The sound instances: a one-shot the manager owns and deletes once it has
// finished, or a held instance its caller owns and plays, stops and deletes.
// Every instance plays a duplicate of its sample's buffer, so simultaneous
// instances share the sample's memory.

#include "core/Vector3.h"

#include <cstdint>
#include <memory>

namespace Platform
{
class DirectSoundBuffer;
class DirectSound3DBuffer;
} // namespace Platform

class SoundManager;
struct SoundSample;

// The instance's failure codes.
enum SoundInstanceError : int32_t
{
    kSoundErrorPlay = 13,
    kSoundErrorSetPosition = 14,
    kSoundErrorReadCursors = 15,
    kSoundErrorStop = 16,
    kSoundErrorSetVolume = 17,
};

// The creation flags.
constexpr int32_t kSoundFlagStickyFocus = 2;
constexpr int32_t kSoundFlagGlobalFocus = 4;
constexpr int32_t kSoundFlagLoop = 8;

class Sound
{
public:
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;
    // Unlinks the instance from its sample and its manager; the last instance of a sample frees it.
    virtual ~Sound();

    // Plays from the saved cursor (looping when created so); while the manager is paused it
    // starts at the resume instead. 0 when the buffer refuses (code 14 or 13), else 1.
    int Play();
    // Stops and rewinds to the start; 1.
    int Stop();
    // True while the buffer plays.
    bool IsPlaying() const;
    // Stores the own volume (not clamped) and sets the buffer to it times the manager's sound
    // volume; 0 when the buffer refuses (code 17), else 1.
    int SetVolume(float volume);

    float GetVolume() const { return m_volume; }
    int32_t GetLastError() const { return m_lastError; }
    bool IsOneShot() const { return m_oneShot != 0; }
    bool Is3D() const { return m_is3D; }
    const SoundSample* GetSample() const { return m_sample; }

protected:
    Sound(SoundManager& manager, bool is3D);

    friend class SoundManager;

    // Null once the manager's release let go of this held instance: it stays silent until its
    // owner deletes it.
    SoundManager* m_manager;
    SoundSample* m_sample = nullptr;
    int32_t m_oneShot = 1;
    std::unique_ptr<Platform::DirectSoundBuffer> m_buffer;
    uint32_t m_savedPlayCursor = 0;
    uint32_t m_savedWriteCursor = 0;
    float m_volume = 1.0f;
    int32_t m_notStarted = 0;
    int32_t m_looping = 0;
    int32_t m_flags = 0;
    int32_t m_lastError = 0;
    bool m_is3D;
    // Set by the pause for an instance that was playing, and by a play asked for during the
    // pause; the resume starts exactly these.
    bool m_resumeAtUnpause = false;
};

class Sound2D final : public Sound
{
public:
    explicit Sound2D(SoundManager& manager) : Sound(manager, false) {}

    // The sample's length in seconds.
    float GetLength() const { return m_length; }

private:
    friend class SoundManager;
    float m_length = 0.0f;
};

class Sound3D final : public Sound
{
public:
    explicit Sound3D(SoundManager& manager) : Sound(manager, true) {}

    // Moves the sound when the position differs from the stored one; 1.
    int SetPosition(const Vector3& position);
    // Store the distance and set it on the 3D buffer; 1.
    int SetMinDistance(float distance);
    int SetMaxDistance(float distance);

    const Vector3& GetPosition() const { return m_position; }
    float GetMinDistance() const { return m_minDistance; }
    float GetMaxDistance() const { return m_maxDistance; }

private:
    friend class SoundManager;

    // Owned by the buffer of the instance.
    Platform::DirectSound3DBuffer* m_buffer3D = nullptr;
    Vector3 m_position;
    int32_t m_insideConeAngle = 0;
    int32_t m_outsideConeAngle = 0;
    Vector3 m_coneOrientation;
    float m_coneOutsideVolume = 0.0f;
    float m_minDistance = 0.0f;
    float m_maxDistance = 0.0f;
    Vector3 m_velocity;
};
