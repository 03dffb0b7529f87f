#pragma once
// The owner of the sound device: the listener, the master volume of the sound
// effects, the caches of loaded samples and the lists of live instances, the
// global pause, and the music manager. Everything here runs on the main thread.
// Without a device (a failed Init) every operation answers 0 or null and the
// game runs silently.

#include "core/IndexedList.h"
#include "core/String.h"
#include "core/Vector3.h"

#include <cstdint>
#include <memory>

namespace Platform
{
class DirectSound8;
class DirectSoundBuffer;
class DirectSound3DListener;
} // namespace Platform

class Console;
class ConsoleArg;
class MusicManager;
class Sound;
class Sound2D;
class Sound3D;
class SoundStream;
class WAV_SampleSource;
struct SoundSample;

// The manager's failure codes (lastError; never reset on success).
enum SoundManagerError : int32_t
{
    kSoundNoDevice = 2,
    kSoundNoBufferDevice = 3,
    kSoundCooperativeLevel = 4,
    kSoundCreateBuffer = 5,
    kSoundDuplicateBuffer = 6,
    kSoundPrimaryFormat = 7,
    kSoundNoListener = 8,
    kSoundNoInstanceBuffer = 9,
    kSoundStatus = 10,
    kSoundLockBuffer = 11,
    kSoundNo3DBuffer = 12,
    kSoundPlayOneShot = 13,
    kSoundListenerPosition = 18,
    kSoundDopplerFactor = 20,
    kSoundListenerOrientation = 21,
    kSoundRolloffFactor = 22,
    kSoundCommit = 24,
    kSoundEmptyName = 25,
    kSound3DFileMissing = 26,
    kSoundUnreadableFile = 27,
    kSoundShortFile = 28,
    kSoundNoFrame = 29,
};

// A volume 0..1 as an attenuation in hundredths of a decibel: -8000 up to 0.01, else
// 2000 x ln(volume) truncated towards zero.
int32_t VolumeToAttenuation(float volume);
// A volume clamped to 0..1; a value that is no number is 0.
float ClampVolume(float volume);

// The path of a file in the current level's language folder, for its spoken lines; only the
// name without a level. The result is overwritten by the next call.
const String& GetLevelSoundPath(const char* name);

class SoundManager
{
public:
    // Empty lists, no device, no music manager.
    SoundManager();
    // Deletes the music manager if Release did not.
    virtual ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    // Opens the device, the primary buffer in the given format and the listener, makes the
    // music manager and registers "volume_sound" and "volume_music". On failure sets lastError
    // and stays uninitialised.
    void Init(void* window, int32_t channels, int32_t rate, int32_t bits);
    // Unregisters the console variables, deletes the one-shots and the preloaded instances, lets
    // the callers' held instances go (their owners still delete them, silent now), deletes the
    // music manager and the device.
    void Release();
    // Once per tick: the listener follows the scene camera, deferred 3D changes are committed,
    // finished one-shots are freed every 0.5 s. 0 when not initialised, else 1.
    int Update(float step);

    // Pauses (non-zero) or resumes every sound effect; the music goes on.
    void SetPaused(int32_t paused);
    int32_t IsPaused() const { return m_paused; }
    // Clamps to 0..1, stores and re-applies every live instance's volume; 0 when not initialised.
    int SetSoundVolume(float volume);
    float GetSoundVolume() const { return m_soundVolume; }

    // Store the value and pass it to the listener; 0 when not initialised or refused.
    int SetListenerPosition(const Vector3& position);
    // Skipped (1) when the front equals the previous call's front.
    int SetListenerOrientation(const Vector3& front, const Vector3& top);
    int SetDopplerFactor(float factor);
    int SetRolloffFactor(float factor);
    // Non-zero applies 3D changes at once; zero defers them to Commit3D.
    void SetImmediate3D(int32_t immediate);
    // Applies the deferred 3D changes; 0 (code 24) on failure.
    int Commit3D();

    // Play functions. Volumes are 0..1; flags: 2 sticky focus, 4 global focus, 8 loop (held only).
    // A one-shot 2D sound; 0 for an empty name, when not initialised or on failure.
    int PlaySound(const char* name, float volume, int32_t flags);
    // A one-shot 3D sound at the position; an empty name gives 0 and code 25.
    int PlaySound3D(const char* name, const Vector3& position, float volume, int32_t flags);
    // A held 2D instance the caller owns, not started; null on failure.
    Sound2D* CreateSound(const char* name, float volume, int32_t flags);
    // A held 3D instance at the position, not started; null on failure.
    Sound3D* CreateSound3D(const char* name, const Vector3& position, float volume, int32_t flags);
    // PlaySound of the language's voice file of that name.
    int PlayVoice(const char* name, float volume, int32_t flags);
    // A held instance kept for the whole run so that its sample stays loaded; 1 when made.
    int Preload(const char* name);
    // The per-sample limits of 2D and 3D instances; 0 or less: none.
    void SetMaxInstancesPerSound(int32_t limit) { m_maxInstances2D = limit; }
    void SetMaxInstancesPerSound3D(int32_t limit) { m_maxInstances3D = limit; }

    // The path of a voice file of the current language. The result is overwritten by the next call.
    static const String& GetVoicePath(const char* name);

    // The speech streams of the music manager; 0 or null while it is absent.
    SoundStream* OpenMusicStream(const char* path);
    int CloseMusicStream(SoundStream* stream);
    // Plays from the start at volume 1.0 under the sound volume.
    int PlayMusicStream(SoundStream* stream);
    int IsMusicStreamPlaying(SoundStream* stream);

    // The live instances of the four lists.
    int32_t GetInstanceCount() const;
    // The loaded samples, 2D and 3D.
    int32_t GetSampleCount() const { return m_samples2D.GetCount() + m_samples3D.GetCount(); }
    MusicManager* GetMusicManager() const { return m_musicManager.get(); }
    int32_t IsInitialised() const { return m_initialised; }
    int32_t GetLastError() const { return m_lastError; }
    float GetCleanupTimer() const { return m_cleanupTimer; }
    // The device, for the video player; null when not initialised.
    Platform::DirectSound8* GetDevice() const { return m_device.get(); }

private:
    friend class Sound;
    friend class Sound3D;

    // Prepares an instance: resolves the name, shares or loads its sample and gives it a
    // buffer; false on failure (the caller deletes the instance).
    bool GetBufForPlay(const char* name, float volume, int32_t flags, Sound2D& sound);
    bool GetBufForPlay3D(const char* name, float volume, int32_t flags, Sound3D& sound);
    bool PrepareInstance(const char* name, float volume, int32_t flags, Sound& sound);
    // Makes the sample of a path not yet loaded and gives the instance its buffer; the source
    // to fill it from, or null on failure.
    std::unique_ptr<WAV_SampleSource> LoadSample(const String& path, int32_t flags, Sound& sound);
    // Reads the whole PCM of a new sample into its buffer; false (code 11 or 28) on failure.
    bool FillSample(SoundSample& sample, WAV_SampleSource& source);
    bool Setup3DBuffer(Sound3D& sound);
    // Deletes the oldest one-shots of the sample beyond the per-sample limit.
    void ApplyInstanceLimit(SoundSample& sample, bool is3D);
    // A one-shot: prepared, listed, placed and started; 0 on failure.
    // The instance is deleted on failure.
    int PlayOneShot(Sound& sound, const char* name, float volume, int32_t flags, const Vector3* position);
    // A held instance: prepared, listed and placed, not started; false (deleted) on failure.
    bool MakeHeld(Sound& sound, const char* name, float volume, int32_t flags, const Vector3* position);
    void FreeFinishedSounds();
    void PauseSounds();
    void ResumeSounds();
    // Called by an instance's destructor.
    void ForgetInstance(Sound& sound);
    uint32_t Apply3D() const;
    IndexedList<Sound>& ListOf(const Sound& sound);
    IndexedList<SoundSample>& CacheOf(bool is3D) { return is3D ? m_samples3D : m_samples2D; }
    void RegisterConsoleVariables();
    static bool TakeVolume(ConsoleArg& value, float current, float& volume);
    static int VolumeSoundVariable(Console& console, IndexedList<ConsoleArg>& args);
    static int VolumeMusicVariable(Console& console, IndexedList<ConsoleArg>& args);

    std::unique_ptr<MusicManager> m_musicManager;
    int32_t m_initialised = 0;
    std::unique_ptr<Platform::DirectSound8> m_device;
    std::unique_ptr<Platform::DirectSoundBuffer> m_primary;
    Platform::DirectSound3DListener* m_listener = nullptr;
    Vector3 m_listenerPosition;
    float m_distanceFactor = 1.0f;
    float m_dopplerFactor = 1.0f;
    Vector3 m_listenerFront;
    Vector3 m_listenerTop;
    float m_rolloffFactor = 1.0f;
    Vector3 m_listenerVelocity;
    int32_t m_deferred3D = 1;
    int32_t m_paused = 0;
    float m_soundVolume = 1.0f;
    IndexedList<SoundSample> m_samples2D;
    IndexedList<SoundSample> m_samples3D;
    IndexedList<Sound> m_held2D;
    IndexedList<Sound> m_held3D;
    IndexedList<Sound> m_oneShot2D;
    IndexedList<Sound> m_oneShot3D;
    IndexedList<Sound> m_preloaded;
    int32_t m_maxInstances2D = 0;
    int32_t m_maxInstances3D = 0;
    float m_cleanupTimer = 0.0f;
    int32_t m_lastError = 0;
    // The front of the previous orientation call, compared by the next one.
    Vector3 m_previousFront;
    bool m_consoleRegistered = false;
    // Set while a volume variable without a stored value is registered.
    bool m_registeringUnset = false;
};
