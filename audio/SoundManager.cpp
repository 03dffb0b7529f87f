/*
 * Brings the DirectSound device up and down and runs what all sound effects share: listener,
 * master volume and pause. Init builds device, primary buffer and listener in that order and then
 * sets m_initialised, which the listener calls test before they touch the device. Update moves the
 * listener to the scene camera, commits deferred 3D settings and sweeps finished sounds. Pause,
 * resume, volume and release walk the same four lists; deleting an instance takes it out of its
 * list, so a loop that deletes must not advance its index.
 */
#include "audio/SoundManager.h"

#include "audio/MusicManager.h"
#include "audio/Sound.h"
#include "audio/SoundSample.h"
#include "audio/SoundStream.h"
#include "core/Console.h"
#include "core/Quaternion.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/RootScene.h"
#include "game/MainINI.h"
#include "game/Root.h"
#include "platform/dinput/DirectInputKeys.h"
#include "platform/dsound/DirectSound.h"

#include <algorithm>
#include <cmath>

namespace
{
// The one-shot cleanup runs at most this often (seconds).
constexpr float kCleanupPeriod = 0.5f;
constexpr float kMusicStreamSeconds = 3.0f;
constexpr const char* kVolumeSound = "volume_sound";
constexpr const char* kVolumeMusic = "volume_music";

Vector3 FromDS(const Platform::DSVector& v)
{
    return Vector3(v.x, v.y, v.z);
}
} // namespace

// The shared part of the two volume variables: a value outside 0..1 is clamped and written
// back. A variable that had no stored value when it was registered keeps the volume it has
// (current) instead of falling silent. Returns whether there is a value to apply.
bool SoundManager::TakeVolume(ConsoleArg& value, float current, float& volume)
{
    const SoundManager* sound = Root::Find<SoundManager>();
    if (sound && sound->m_registeringUnset)
    {
        value.SetFloat(current);
        return false;
    }
    // A stored 1.5 becomes 1 and -0.2 becomes 0, and the corrected number is written back so that
    // the variable holds the volume that is applied. NaN differs from its clamped 0 and is
    // overwritten as well.
    volume = ClampVolume(value.GetFloat());
    if (volume != value.GetFloat())
        value.SetFloat(volume);
    return true;
}

int SoundManager::VolumeSoundVariable(Console&, IndexedList<ConsoleArg>& args)
{
    ConsoleArg* value = args.GetItem(0);
    SoundManager* sound = Root::Find<SoundManager>();
    float volume = 0.0f;
    if (value && TakeVolume(*value, sound ? sound->GetSoundVolume() : 1.0f, volume) && sound)
        sound->SetSoundVolume(volume);
    return 1;
}

int SoundManager::VolumeMusicVariable(Console&, IndexedList<ConsoleArg>& args)
{
    ConsoleArg* value = args.GetItem(0);
    const SoundManager* sound = Root::Find<SoundManager>();
    MusicManager* music = sound ? sound->GetMusicManager() : nullptr;
    float volume = 0.0f;
    if (value && TakeVolume(*value, music ? music->GetVolume() : 1.0f, volume) && music)
        music->SetVolume(volume);
    return 1;
}

float ClampVolume(float volume)
{
    // NaN fails this comparison and so takes the 0 branch; std::min would hand it on.
    return volume >= 0.0f ? std::min(volume, 1.0f) : 0.0f;
}

int32_t VolumeToAttenuation(float volume)
{
    const float v = ClampVolume(volume);
    // This branch also keeps zero from the logarithm, whose infinite result has no valid integer
    // conversion. Above it, 1.0 gives 0 and 0.5 gives 2000 x -0.693, truncated to -1386.
    if (v <= 0.01f)
        return -8000;
    return static_cast<int32_t>(2000.0f * std::log(v));
}

SoundManager::SoundManager() = default;

SoundManager::~SoundManager()
{
    if (m_initialised)
        Release();
    m_musicManager.reset();
}

void SoundManager::Init(void* window, int32_t channels, int32_t rate, int32_t bits)
{
    m_initialised = 0;
    m_listener = nullptr;
    m_primary.reset();
    m_device.reset();
    m_soundVolume = 1.0f;
    m_paused = 0;
    m_maxInstances2D = 0;
    m_maxInstances3D = 0;
    m_deferred3D = 1;

    if (Platform::DSFailed(Platform::DirectSoundCreate8(m_device)))
    {
        m_lastError = kSoundNoDevice;
        return;
    }
    // Exclusive or priority level is needed before the primary buffer accepts a SetFormat;
    // priority is the fallback.
    if (Platform::DSFailed(m_device->SetCooperativeLevel(window, Platform::DSSCL_EXCLUSIVE)) &&
        Platform::DSFailed(m_device->SetCooperativeLevel(window, Platform::DSSCL_PRIORITY)))
    {
        m_lastError = kSoundCooperativeLevel;
        m_device.reset();
        return;
    }
    Platform::DSBufferDesc desc;
    desc.flags = Platform::DSBCAPS_PRIMARYBUFFER | Platform::DSBCAPS_CTRL3D;
    if (Platform::DSFailed(m_device->CreateSoundBuffer(desc, m_primary)))
    {
        m_lastError = kSoundCreateBuffer;
        m_device.reset();
        return;
    }
    Platform::WaveFormat format;
    format.channels = static_cast<uint16_t>(channels);
    format.samplesPerSec = static_cast<uint32_t>(rate);
    format.bitsPerSample = static_cast<uint16_t>(bits);
    // The bytes of one frame across all channels: 16-bit stereo gives 2 x 16 / 8 = 4, and at 44100
    // frames per second the next line yields 176400.
    format.blockAlign = static_cast<uint16_t>(channels * bits / 8);
    format.avgBytesPerSec = format.samplesPerSec * format.blockAlign;
    Platform::DS3DListenerParams listener;
    int32_t failure = 0;
    if (Platform::DSFailed(m_primary->SetFormat(format)))
        failure = kSoundPrimaryFormat;
    else if (Platform::DSFailed(m_primary->QueryListener(m_listener)) ||
             Platform::DSFailed(m_listener->GetAllParameters(listener)))
        failure = kSoundNoListener;
    if (failure)
    {
        m_lastError = failure;
        m_listener = nullptr;
        m_primary.reset();
        m_device.reset();
        return;
    }
    m_listenerPosition = FromDS(listener.position);
    m_listenerVelocity = FromDS(listener.velocity);
    m_listenerFront = FromDS(listener.orientFront);
    m_listenerTop = FromDS(listener.orientTop);
    m_distanceFactor = listener.distanceFactor;
    m_rolloffFactor = listener.rolloffFactor;
    m_dopplerFactor = listener.dopplerFactor;

    // Set before the registration and the rolloff call below, because SetSoundVolume and
    // SetRolloffFactor do nothing while it is 0. The music manager must exist before the
    // registration too, or the music callback would have nothing to apply its value to.
    m_initialised = 1;
    m_musicManager = std::make_unique<MusicManager>(m_device.get(), kMusicStreamSeconds);
    m_musicManager->SetMusicFolder("DATA\\MUSIC", "OGG");
    RegisterConsoleVariables();
    const MainINI* ini = Root::Find<MainINI>();
    SetRolloffFactor(ini ? ini->m_rollofFactor : 1.0f);
    m_cleanupTimer = 0.0f;
}

void SoundManager::RegisterConsoleVariables()
{
    Console* console = Root::Find<Console>();
    if (!console)
        return;
    for (const auto& [name, callback] : {std::pair{kVolumeSound, &SoundManager::VolumeSoundVariable},
                                         std::pair{kVolumeMusic, &SoundManager::VolumeMusicVariable}})
    {
        ConsoleArgList args;
        args.Add(kConsoleFloat, "volume", 1);
        // The callback runs inside RegisterVariable and reads this flag through TakeVolume, so it
        // is worked out for each name and cleared straight after. Left set, it would overwrite
        // later console changes with the current volume.
        m_registeringUnset = !console->HasStoredValues(name);
        console->RegisterVariable(name, callback, args, 1);
        m_registeringUnset = false;
    }
    m_consoleRegistered = true;
}

void SoundManager::Release()
{
    if (Console* console = Root::Find<Console>(); console && m_consoleRegistered)
    {
        console->UnregisterCommand(kVolumeSound);
        console->UnregisterCommand(kVolumeMusic);
    }
    m_consoleRegistered = false;
    // Each instance's destructor unlinks it from its list and frees its sample after the last. The
    // manager owns the one-shots and the preloaded instances; any other held instance belongs to
    // its caller, who deletes it later: the manager only lets it go,
    // silent, so that the caller's delete neither frees it twice nor reaches a gone manager.
    for (IndexedList<Sound>* list : {&m_held2D, &m_oneShot2D, &m_held3D, &m_oneShot3D})
    {
        // Item 0 is taken each time because both branches remove it, one through the destructor
        // and the other through ForgetInstance. An instance left in the list would keep the loop
        // going forever.
        while (list->GetCount() > 0)
        {
            Sound* sound = list->GetItem(0);
            if (sound->m_oneShot || m_preloaded.Contains(sound))
            {
                delete sound;
                continue;
            }
            // Its 3D side lives in the buffer that goes now.
            if (sound->m_is3D)
                static_cast<Sound3D*>(sound)->m_buffer3D = nullptr;
            // Unlinking needs the manager's lists, so it comes before the link is cut; the null
            // link then keeps the owner's later delete away from them.
            ForgetInstance(*sound);
            sound->m_manager = nullptr;
        }
    }
    // The music manager was given the raw device pointer, so it goes before the device.
    m_musicManager.reset();
    m_listener = nullptr;
    m_primary.reset();
    m_device.reset();
    m_initialised = 0;
}

int SoundManager::Update(float step)
{
    if (!m_initialised)
        return 0;
    // The music thread's trace follows the F12 key, read here on the main thread.
    if (const Input* input = Root::Find<Input>())
    {
        const int32_t f12 = input->GetKeyState(Platform::DIK_F12);
        DS8_SoundStream::SetTrace(f12 == -1 || f12 == -2);
    }
    // A paused one-shot has a stopped buffer and looks finished, so the sweep below must wait for
    // the resume or it would delete sounds that are due to continue. The listener rests as well,
    // while the F12 trace above stays live.
    if (m_paused)
        return 1;
    // This engine's camera has no flag word that stops the listener: the listener always
    // follows the scene camera.
    if (const Camera* camera = g_RootScene ? g_RootScene->GetCamera() : nullptr)
    {
        SetListenerPosition(camera->GetWorldPosition());
        // Forward is +Z turned by the camera's rotation, while the top is fixed to world up, so a
        // camera that rolls does not tilt the listener.
        Vector3 front(0.0f, 0.0f, 1.0f);
        camera->GetWorldRotation().Rotate(front);
        SetListenerOrientation(front, Vector3(0.0f, 1.0f, 0.0f));
    }
    if (m_deferred3D == 1)
        Commit3D();
    m_cleanupTimer += step;
    if (m_cleanupTimer > kCleanupPeriod)
    {
        // Subtracting keeps the remainder: 0.508 leaves 0.008. After a single long step of 1.2
        // from zero, 0.7 remains and the next Update sweeps again.
        m_cleanupTimer -= kCleanupPeriod;
        FreeFinishedSounds();
    }
    return 1;
}

void SoundManager::FreeFinishedSounds()
{
    for (IndexedList<Sound>* list : {&m_oneShot2D, &m_oneShot3D})
    {
        // Deleting takes the sound out of this list and the next one moves to index i, so i
        // advances only past a sound that is kept.
        for (int i = 0; i < list->GetCount();)
        {
            Sound* sound = list->GetItem(i);
            if (!sound->IsPlaying() && !sound->m_notStarted)
                delete sound;
            else
                ++i;
        }
    }
    // A finished held instance stops counting against its sample's limit until it plays again.
    for (IndexedList<Sound>* list : {&m_held2D, &m_held3D})
    {
        for (int i = 0; i < list->GetCount(); ++i)
        {
            Sound* sound = list->GetItem(i);
            // Only the sample's instance list changes, not the list being walked. The sample's
            // user count stays as it is, so the sample remains loaded for the owner.
            if (!sound->IsPlaying() && !sound->m_notStarted && sound->m_sample)
                sound->m_sample->instances.Remove(sound);
        }
    }
}

void SoundManager::SetPaused(int32_t paused)
{
    if (!m_initialised)
        return;
    // Only a change of state acts. A second PauseSounds in a row would find nothing playing and
    // clear the resume marks set by the first.
    const bool wasPaused = m_paused != 0;
    // Stored before ResumeSounds runs, because Sound::Play puts itself off while the manager is
    // paused.
    m_paused = paused;
    if (paused && !wasPaused)
        PauseSounds();
    else if (!paused && wasPaused)
        ResumeSounds();
}

void SoundManager::PauseSounds()
{
    for (IndexedList<Sound>* list : {&m_held2D, &m_oneShot2D, &m_held3D, &m_oneShot3D})
    {
        for (int i = 0; i < list->GetCount(); ++i)
        {
            Sound* sound = list->GetItem(i);
            if (!sound->m_buffer)
                continue;
            // Read before the Stop below, after which the sound would no longer count as playing.
            // The cursors are saved so that Play can continue from the same place.
            sound->m_resumeAtUnpause = sound->IsPlaying();
            if (Platform::DSFailed(sound->m_buffer->GetCurrentPosition(&sound->m_savedPlayCursor,
                                                                       &sound->m_savedWriteCursor)))
                sound->m_lastError = kSoundErrorReadCursors;
            else if (Platform::DSFailed(sound->m_buffer->Stop()))
                sound->m_lastError = kSoundErrorStop;
        }
    }
}

void SoundManager::ResumeSounds()
{
    // Exactly the instances that were playing when the pause began, and those asked to play
    // during it; a held sound its owner stopped stays stopped.
    for (IndexedList<Sound>* list : {&m_held2D, &m_oneShot2D, &m_held3D, &m_oneShot3D})
    {
        for (int i = 0; i < list->GetCount(); ++i)
        {
            Sound* sound = list->GetItem(i);
            if (sound->m_resumeAtUnpause)
            {
                sound->m_resumeAtUnpause = false;
                sound->Play();
            }
        }
    }
}

int SoundManager::SetSoundVolume(float volume)
{
    if (!m_initialised)
        return 0;
    // Stored first, since each SetVolume below multiplies the instance's own volume by it: 0.5
    // under a master of 0.4 plays at 0.2. The own volumes do not change, so raising the master
    // later restores the balance.
    m_soundVolume = ClampVolume(volume);
    for (IndexedList<Sound>* list : {&m_held2D, &m_oneShot2D, &m_held3D, &m_oneShot3D})
        for (int i = 0; i < list->GetCount(); ++i)
            list->GetItem(i)->SetVolume(list->GetItem(i)->m_volume);
    return 1;
}

uint32_t SoundManager::Apply3D() const
{
    return m_deferred3D ? Platform::DS3D_DEFERRED : Platform::DS3D_IMMEDIATE;
}

int SoundManager::SetListenerPosition(const Vector3& position)
{
    if (!m_initialised)
        return 0;
    m_listenerPosition = position;
    if (Platform::DSFailed(m_listener->SetPosition(position.x, position.y, position.z, Apply3D())))
    {
        m_lastError = kSoundListenerPosition;
        return 0;
    }
    return 1;
}

int SoundManager::SetListenerOrientation(const Vector3& front, const Vector3& top)
{
    if (!m_initialised)
        return 0;
    // Update passes the same top every time, so comparing the front is enough to spare the device
    // a call while the camera does not turn.
    if (front.x == m_previousFront.x && front.y == m_previousFront.y && front.z == m_previousFront.z)
        return 1;
    m_previousFront = front;
    m_listenerFront = front;
    m_listenerTop = top;
    // A front along the top is refused and the old orientation stays.
    if (Platform::DSFailed(
            m_listener->SetOrientation(front.x, front.y, front.z, top.x, top.y, top.z, Apply3D())))
    {
        m_lastError = kSoundListenerOrientation;
        return 0;
    }
    return 1;
}

int SoundManager::SetDopplerFactor(float factor)
{
    if (!m_initialised)
        return 0;
    m_dopplerFactor = factor;
    if (Platform::DSFailed(m_listener->SetDopplerFactor(factor, Apply3D())))
    {
        m_lastError = kSoundDopplerFactor;
        return 0;
    }
    return 1;
}

int SoundManager::SetRolloffFactor(float factor)
{
    if (!m_initialised)
        return 0;
    m_rolloffFactor = factor;
    if (Platform::DSFailed(m_listener->SetRolloffFactor(factor, Apply3D())))
    {
        m_lastError = kSoundRolloffFactor;
        return 0;
    }
    return 1;
}

void SoundManager::SetImmediate3D(int32_t immediate)
{
    m_deferred3D = immediate ? 0 : 1;
}

int SoundManager::Commit3D()
{
    if (!m_initialised)
        return 0;
    if (Platform::DSFailed(m_listener->CommitDeferredSettings()))
    {
        m_lastError = kSoundCommit;
        return 0;
    }
    return 1;
}

int32_t SoundManager::GetInstanceCount() const
{
    return m_held2D.GetCount() + m_held3D.GetCount() + m_oneShot2D.GetCount() + m_oneShot3D.GetCount();
}

SoundStream* SoundManager::OpenMusicStream(const char* path)
{
    return m_musicManager ? m_musicManager->OpenStream(path, 1) : nullptr;
}

int SoundManager::CloseMusicStream(SoundStream* stream)
{
    return m_musicManager ? m_musicManager->CloseStream(stream) : 0;
}

int SoundManager::PlayMusicStream(SoundStream* stream)
{
    // Speech takes the sound volume, not the music volume, as it stands at this call.
    return m_musicManager ? m_musicManager->PlayStream(stream, 1.0f, m_soundVolume) : 0;
}

int SoundManager::IsMusicStreamPlaying(SoundStream* stream)
{
    return m_musicManager ? m_musicManager->IsStreamPlaying(stream) : 0;
}
