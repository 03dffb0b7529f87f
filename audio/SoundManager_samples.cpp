// The sound-effect half of the sound manager: names to samples, samples shared
// by instances, one-shot and held instances, the per-sample limits.

#include "audio/Sound.h"
#include "audio/SoundManager.h"
#include "audio/SoundSample.h"
#include "audio/WAV_SampleSource.h"
#include "core/LocalizationManager.h"
#include "core/Log.h"
#include "core/PerformanceCounter.h"
#include "core/VFS.h"
#include "core/VFSFile.h"
#include "game/Root.h"
#include "platform/dsound/DirectSound.h"

namespace
{
constexpr const char* kSoundFolder = "DATA\\SOUND\\";
constexpr uint32_t kSampleFlags2D =
    Platform::DSBCAPS_CTRLFREQUENCY | Platform::DSBCAPS_CTRLPAN | Platform::DSBCAPS_CTRLVOLUME;
// Pan control is left out because DirectSound does not allow it together with CTRL3D. The mute
// flag silences a sound beyond its maximum distance.
constexpr uint32_t kSampleFlags3D =
    Platform::DSBCAPS_CTRL3D | Platform::DSBCAPS_CTRLVOLUME | Platform::DSBCAPS_MUTE3DATMAXDISTANCE;
constexpr float kDefaultMinDistance = 20.0f;
constexpr float kDefaultMaxDistance = 500.0f;
constexpr uint32_t kRestoreWaitMs = 10;

// The sticky bit is tested first, so flags 6, with both bits set, give STICKYFOCUS.
uint32_t FocusFlag(int32_t flags)
{
    if (flags & kSoundFlagStickyFocus)
        return Platform::DSBCAPS_STICKYFOCUS;
    if (flags & kSoundFlagGlobalFocus)
        return Platform::DSBCAPS_GLOBALFOCUS;
    return 0;
}
} // namespace

SoundSample::SoundSample() = default;
SoundSample::~SoundSample() = default;

const String& SoundManager::GetVoicePath(const char* name)
{
    static String path;
    const LocalizationManager* localization = Root::Find<LocalizationManager>();
    path = (localization ? localization->GetLanguagePath() : String()) + String("Voice\\") +
           String(name ? name : "");
    return path;
}

const String& GetLevelSoundPath(const char* name)
{
    static String path;
    const LocalizationManager* localization = Root::Find<LocalizationManager>();
    path = (localization ? localization->GetLevelPath() : String()) + String(name ? name : "");
    return path;
}

// The list follows from m_is3D and m_oneShot alone, so m_oneShot must be settled before an
// instance is listed and must not change afterwards, or ForgetInstance would look in the wrong
// list.
IndexedList<Sound>& SoundManager::ListOf(const Sound& sound)
{
    if (sound.m_is3D)
        return sound.m_oneShot ? m_oneShot3D : m_held3D;
    return sound.m_oneShot ? m_oneShot2D : m_held2D;
}

// Undoes whatever PrepareInstance got done, at any stage: an instance that failed early is in no
// list and has no sample, so the removals find nothing. It uses only fields of the base class,
// because the derived part is already gone when the destructor runs.
void SoundManager::ForgetInstance(Sound& sound)
{
    ListOf(sound).Remove(&sound);
    m_preloaded.Remove(&sound);
    // The 3D side of the buffer goes with it.
    sound.m_buffer.reset();
    SoundSample* sample = sound.m_sample;
    sound.m_sample = nullptr;
    if (!sample)
        return;
    sample->instances.Remove(&sound);
    // The user count covers each instance tied to the sample, including finished held ones that
    // were taken out of the instance list, so the count and not the list decides when the sample
    // goes.
    if (--sample->users > 0)
        return;
    CacheOf(sound.m_is3D).Remove(sample);
    delete sample;
}

bool SoundManager::GetBufForPlay(const char* name, float volume, int32_t flags, Sound2D& sound)
{
    return PrepareInstance(name, volume, flags, sound);
}

bool SoundManager::GetBufForPlay3D(const char* name, float volume, int32_t flags, Sound3D& sound)
{
    return PrepareInstance(name, volume, flags, sound);
}

// Takes an instance from a name to a filled, rewound buffer: path, cached or new sample, duplicate
// buffer, restore, data, 3D side. On false the instance may already be tied to a sample; the
// caller's delete undoes that through ForgetInstance, and a new sample whose fill failed leaves
// the cache with its only user.
bool SoundManager::PrepareInstance(const char* name, float volume, int32_t flags, Sound& sound)
{
    const bool is3D = sound.m_is3D;
    if (!name || !*name)
    {
        m_lastError = kSoundEmptyName;
        return false;
    }
    VFS* vfs = Root::GetVFS();
    if (!vfs)
        return false;
    // The name is tried as it stands, then under the sound folder: door.wav becomes
    // DATA\SOUND\door.wav. The path that was found is the cache key, so the short and the full
    // form of such a name share one sample.
    String path(name);
    if (!vfs->Exists(path.c_str()))
    {
        path = String(kSoundFolder) + path;
        if (!vfs->Exists(path.c_str()))
        {
            LogWarn(is3D ? "Sound3D file not found: '%s'\n" : "Sound file not found: '%s'\n", name);
            return false;
        }
    }
    sound.m_looping = (flags & kSoundFlagLoop) ? 1 : 0;
    sound.m_volume = volume;
    sound.m_flags = flags;

    IndexedList<SoundSample>& cache = CacheOf(is3D);
    SoundSample* sample = nullptr;
    for (int i = 0; i < cache.GetCount() && !sample; ++i)
        if (cache.GetItem(i)->name == path)
            sample = cache.GetItem(i);
    std::unique_ptr<WAV_SampleSource> source;
    if (sample)
    {
        if (Platform::DSFailed(m_device->DuplicateSoundBuffer(*sample->buffer, sound.m_buffer)))
        {
            m_lastError = kSoundDuplicateBuffer;
            return false;
        }
        // The new instance is counted before the limit is applied. This keeps the count above zero
        // while older one-shots are deleted, so the sample cannot be freed during this call.
        ++sample->users;
        if (!is3D || sound.m_oneShot)
            sample->instances.Append(&sound);
        sound.m_sample = sample;
        ApplyInstanceLimit(*sample, is3D);
    }
    else
    {
        source = LoadSample(path, flags, sound);
        if (!source)
            return false;
        sample = sound.m_sample;
    }
    if (!sound.m_buffer)
    {
        m_lastError = kSoundNoInstanceBuffer;
        return false;
    }
    if (!is3D)
        static_cast<Sound2D&>(sound).m_length = sample->length;

    uint32_t status = 0;
    if (Platform::DSFailed(sound.m_buffer->GetStatus(status)))
    {
        m_lastError = kSoundStatus;
        return false;
    }
    // Restore answers BUFFERLOST while the buffer memory cannot be had back yet, so it is tried
    // again every 10 ms, on the calling thread. A success clears status by hand, which ends the
    // loop.
    while (status & Platform::DSBSTATUS_BUFFERLOST)
    {
        const uint32_t result = sound.m_buffer->Restore();
        if (result == Platform::DSERR_BUFFERLOST)
        {
            SleepMs(kRestoreWaitMs);
            continue;
        }
        // Any other refusal ends the wait as a failure.
        if (Platform::DSFailed(result))
        {
            m_lastError = kSoundStatus;
            return false;
        }
        status = 0;
    }

    // The source is set only for a sample loaded just now; a cached one has been filled before.
    // Filling the sample's buffer is enough, as the instance's duplicate shares that memory.
    if (source && !FillSample(*sample, *source))
        return false;
    if (is3D && !Setup3DBuffer(static_cast<Sound3D&>(sound)))
        return false;
    sound.m_buffer->SetCurrentPosition(0);
    return true;
}

std::unique_ptr<WAV_SampleSource> SoundManager::LoadSample(const String& path, int32_t flags, Sound& sound)
{
    const bool is3D = sound.m_is3D;
    VFS* vfs = Root::GetVFS();
    if (is3D && !vfs->Exists(path.c_str()))
    {
        m_lastError = kSound3DFileMissing;
        return nullptr;
    }
    const char* function = is3D ? "GetBufForPlay3D" : "GetBufForPlay";
    std::unique_ptr<VFSFile> file = vfs->OpenRead(path.c_str());
    if (!file)
    {
        LogError("SoundManager::%s:  cant open file '%s'\n", function, path.c_str());
        m_lastError = kSoundUnreadableFile;
        return nullptr;
    }
    // Read before the file is moved into the source, since file is null afterwards.
    const int32_t fileSize = file->Size();
    auto source = std::make_unique<WAV_SampleSource>(std::move(file));
    if (!source->Open())
    {
        LogError("SoundManager::%s:  cant read file '%s', wrong format\n", function, path.c_str());
        m_lastError = kSoundUnreadableFile;
        return nullptr;
    }
    const uint32_t blockAlign = static_cast<uint32_t>(source->GetBlockAlign());
    // Cut down to whole frames: 1003 bytes with a block of 4 give 250 frames, so 1000 bytes. A
    // chunk smaller than one frame gives 0 and is refused.
    const uint32_t size = blockAlign * (source->GetDataSize() / blockAlign);
    if (size == 0)
    {
        m_lastError = kSoundNoFrame;
        return nullptr;
    }
    // A data chunk claiming more than the file holds would come up short when it is read:
    // refused before its buffer is made.
    if (fileSize < 0 || size > static_cast<uint32_t>(fileSize))
    {
        m_lastError = kSoundShortFile;
        return nullptr;
    }
    if (!m_device)
    {
        m_lastError = kSoundNoBufferDevice;
        return nullptr;
    }
    Platform::WaveFormat format;
    format.channels = static_cast<uint16_t>(source->GetChannels());
    format.samplesPerSec = static_cast<uint32_t>(source->GetRate());
    format.bitsPerSample = static_cast<uint16_t>(source->GetBits());
    format.blockAlign = static_cast<uint16_t>(blockAlign);
    format.avgBytesPerSec = format.samplesPerSec * blockAlign;
    Platform::DSBufferDesc desc;
    // The focus is fixed here, with the sample's buffer. Later instances duplicate that buffer and
    // keep its focus, whatever flags they pass.
    desc.flags = (is3D ? kSampleFlags3D : kSampleFlags2D) | FocusFlag(flags);
    desc.bufferBytes = size;
    desc.format = &format;

    // The sample enters the cache only once both buffers exist. Until then the unique_ptr frees it
    // on an early return, and sound.m_sample is still null, so ForgetInstance has no sample to
    // release.
    auto sample = std::make_unique<SoundSample>();
    sample->name = path;
    sample->rate = source->GetRate();
    sample->size = static_cast<int32_t>(size);
    if (Platform::DSFailed(m_device->CreateSoundBuffer(desc, sample->buffer)))
    {
        m_lastError = kSoundCreateBuffer;
        return nullptr;
    }
    if (Platform::DSFailed(m_device->DuplicateSoundBuffer(*sample->buffer, sound.m_buffer)))
    {
        m_lastError = kSoundDuplicateBuffer;
        return nullptr;
    }
    sample->users = 1;
    if (!is3D || sound.m_oneShot)
        sample->instances.Append(&sound);
    // Frames divided by rate: 88200 bytes with a block of 4 are 22050 frames, which at 22050 Hz
    // last 1.0 s.
    if (!is3D)
        sample->length = static_cast<float>(size / blockAlign) / static_cast<float>(sample->rate);
    sound.m_sample = sample.get();
    CacheOf(is3D).Append(sample.release());
    return source;
}

bool SoundManager::FillSample(SoundSample& sample, WAV_SampleSource& source)
{
    void* memory = nullptr;
    uint32_t bytes = 0;
    if (Platform::DSFailed(
            sample.buffer->Lock(0, 0, &memory, &bytes, nullptr, nullptr, Platform::DSBLOCK_ENTIREBUFFER)))
    {
        m_lastError = kSoundLockBuffer;
        return false;
    }
    source.Reset();
    const uint32_t read = source.Read(memory, static_cast<uint32_t>(sample.size));
    // Unlocked before the length check, so that a short read does not leave the buffer locked. The
    // partly filled sample is not kept, because false makes the caller delete the instance, its
    // only user.
    sample.buffer->Unlock(memory, bytes, nullptr, 0);
    if (read < static_cast<uint32_t>(sample.size))
    {
        m_lastError = kSoundShortFile;
        return false;
    }
    return true;
}

bool SoundManager::Setup3DBuffer(Sound3D& sound)
{
    Platform::DS3DBufferParams params;
    if (Platform::DSFailed(sound.m_buffer->Query3DBuffer(sound.m_buffer3D)) ||
        Platform::DSFailed(sound.m_buffer3D->GetAllParameters(params)))
    {
        sound.m_buffer3D = nullptr;
        m_lastError = kSoundNo3DBuffer;
        return false;
    }
    params.coneOutsideVolume = 0;
    params.minDistance = kDefaultMinDistance;
    params.maxDistance = kDefaultMaxDistance;
    params.mode = Platform::DS3DMODE_NORMAL;
    // Immediate even when the manager defers 3D changes, so the defaults are in force without a
    // commit. The members are then filled from what the device reports back.
    sound.m_buffer3D->SetAllParameters(params, Platform::DS3D_IMMEDIATE);
    sound.m_buffer3D->GetAllParameters(params);
    sound.m_position = Vector3(params.position.x, params.position.y, params.position.z);
    sound.m_velocity = Vector3(params.velocity.x, params.velocity.y, params.velocity.z);
    sound.m_insideConeAngle = static_cast<int32_t>(params.insideConeAngle);
    sound.m_outsideConeAngle = static_cast<int32_t>(params.outsideConeAngle);
    sound.m_coneOrientation =
        Vector3(params.coneOrientation.x, params.coneOrientation.y, params.coneOrientation.z);
    sound.m_coneOutsideVolume = static_cast<float>(params.coneOutsideVolume);
    sound.m_minDistance = params.minDistance;
    sound.m_maxDistance = params.maxDistance;
    return true;
}

void SoundManager::ApplyInstanceLimit(SoundSample& sample, bool is3D)
{
    const int32_t limit = is3D ? m_maxInstances3D : m_maxInstances2D;
    const int32_t count = sample.instances.GetCount();
    if (limit <= 0 || count <= limit)
        return;
    // The oldest count - limit entries are walked; held instances are skipped but counted.
    int index = 0;
    // With limit 2, a held A and one-shots B, C and the new D, two entries are walked: A is passed
    // over, B is deleted, and A, C and D remain. The limit is at least 1 here, so the walk ends
    // before the last entry and the instance just added is never deleted. A delete shortens the
    // list, so the index moves only past a held sound.
    for (int32_t walked = 0; walked < count - limit; ++walked)
    {
        Sound* sound = sample.instances.GetItem(index);
        if (sound->m_oneShot)
            delete sound;
        else
            ++index;
    }
}

int SoundManager::PlayOneShot(Sound& sound, const char* name, float volume, int32_t flags,
                              const Vector3* position)
{
    sound.m_oneShot = 1;
    sound.m_notStarted = 0;
    // The loop bit is removed because a looping one-shot would not end and so would not be swept.
    // m_oneShot is set beforehand, since PrepareInstance and ListOf read it.
    if (!PrepareInstance(name, volume, flags & ~kSoundFlagLoop, sound))
    {
        delete &sound;
        return 0;
    }
    ListOf(sound).Append(&sound);
    if (position)
        static_cast<Sound3D&>(sound).SetPosition(*position);
    sound.SetVolume(volume);
    // The sound stays listed with its buffer stopped. Update does not sweep during a pause, so it
    // is still there when ResumeSounds starts it.
    if (m_paused)
    {
        sound.m_resumeAtUnpause = true;
        return 1;
    }
    if (Platform::DSFailed(sound.m_buffer->SetCurrentPosition(0)) ||
        Platform::DSFailed(sound.m_buffer->Play(0)))
    {
        delete &sound;
        m_lastError = kSoundPlayOneShot;
        return 0;
    }
    return 1;
}

bool SoundManager::MakeHeld(Sound& sound, const char* name, float volume, int32_t flags,
                            const Vector3* position)
{
    sound.m_oneShot = 0;
    // Marks the instance as waiting for its first play, so that FreeFinishedSounds does not take
    // its silence for an end.
    sound.m_notStarted = 1;
    if (!PrepareInstance(name, volume, flags, sound))
    {
        delete &sound;
        return false;
    }
    ListOf(sound).Append(&sound);
    sound.SetVolume(volume);
    if (position)
        static_cast<Sound3D&>(sound).SetPosition(*position);
    return true;
}

int SoundManager::PlaySound(const char* name, float volume, int32_t flags)
{
    if (!name || !*name || !m_initialised)
        return 0;
    return PlayOneShot(*new Sound2D(*this), name, ClampVolume(volume), flags, nullptr);
}

int SoundManager::PlaySound3D(const char* name, const Vector3& position, float volume, int32_t flags)
{
    if (!m_initialised)
        return 0;
    if (!name || !*name)
    {
        m_lastError = kSoundEmptyName;
        return 0;
    }
    return PlayOneShot(*new Sound3D(*this), name, ClampVolume(volume), flags, &position);
}

Sound2D* SoundManager::CreateSound(const char* name, float volume, int32_t flags)
{
    if (!m_initialised)
        return nullptr;
    auto* sound = new Sound2D(*this);
    // MakeHeld has already deleted the sound when it answers false, so the pointer must not be
    // used then. Unlike in the one-shot calls, the volume is passed on unclamped.
    return MakeHeld(*sound, name, volume, flags, nullptr) ? sound : nullptr;
}

Sound3D* SoundManager::CreateSound3D(const char* name, const Vector3& position, float volume, int32_t flags)
{
    if (!m_initialised)
        return nullptr;
    auto* sound = new Sound3D(*this);
    return MakeHeld(*sound, name, volume, flags, &position) ? sound : nullptr;
}

int SoundManager::PlayVoice(const char* name, float volume, int32_t flags)
{
    return PlaySound(GetVoicePath(name).c_str(), volume, flags);
}

int SoundManager::Preload(const char* name)
{
    // Flag 1 matches none of the three creation flags, so the instance neither loops nor asks for
    // a focus mode. It is not played; being a user of the sample is enough to keep it in the
    // cache.
    Sound2D* sound = CreateSound(name, 1.0f, 1);
    if (!sound)
        return 0;
    // The pointer is not handed to the caller, so this list is what tells Release to delete the
    // instance instead of letting it go.
    m_preloaded.Append(sound);
    return 1;
}
