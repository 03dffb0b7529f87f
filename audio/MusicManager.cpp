/*
 * Plays streamed OGG music with fades and play lists, fed by a worker thread. PlayMusic opens or
 * finds a stream by name and makes it current, while the music before it may move to the fading
 * slot. Update, run by the worker about five times a second, moves both volumes, updates the
 * stream buffers and starts the selected play list's next track. Streams and their names sit in
 * two lists that must keep the same order. The worker and the callers share this state under one
 * lock, which methods take again while holding it, so it must allow re-entry by the same thread.
 */
#include "audio/MusicManager.h"

#include "audio/OggSampleSource.h"
#include "audio/SoundManager.h"
#include "audio/SoundStream.h"
#include "core/Log.h"
#include "core/Stream.h"
#include "core/VFS.h"
#include "core/VFSFile.h"
#include "game/Root.h"
#include "platform/dsound/DirectSound.h"

#include <algorithm>
#include <chrono>

namespace
{
constexpr auto kWorkerPeriod = std::chrono::milliseconds(200);
// The warning in StopThread spells this figure out as text, so both must change together.
constexpr auto kStopWait = std::chrono::milliseconds(5000);
// The automatic advance looks at the current track this often (seconds).
constexpr float kPlayListCheckPeriod = 2.0f;
// Each saved play list takes at least its loop, name length, entry and count words.
constexpr int64_t kMinPlayListBytes = 16;

String TrackPath(const String& folder, const char* name, const String& extension)
{
    String path;
    path.Format("%s\\%s.%s", folder.c_str(), name, extension.c_str());
    return path;
}
} // namespace

MusicManager::MusicManager(Platform::DirectSound8* device, float streamSeconds)
    : m_device(device), m_streamSeconds(streamSeconds)
{
    StartThread();
}

MusicManager::~MusicManager()
{
    // The worker goes first: it walks the streams and play lists deleted below.
    StopThread();
    m_current = nullptr;
    m_fading = nullptr;
    m_streams.DeleteAll();
    m_streamNames.Clear();
    m_playLists.DeleteAll();
}

// --- Streams ---

std::unique_ptr<SoundStream> MusicManager::LoadOggFile(const char* path, bool log)
{
    VFS* vfs = Root::Find<VFS>();
    std::unique_ptr<VFSFile> file = vfs ? vfs->OpenRead(path) : nullptr;
    if (!file)
    {
        if (log)
            LogError("LoadOggFile: cannot open file: %s\n", path);
        return nullptr;
    }
    auto source = std::make_unique<OggSampleSource>(std::move(file));
    if (!source->Open())
    {
        if (log)
            LogError("LoadOggFile: cannot init OGG stream from: %s\n", path);
        return nullptr;
    }
    if (!m_device)
        return nullptr;
    // The buffer is sized in time: 2 seconds at 44100 Hz with 4-byte blocks make 88200 frames and
    // 352800 bytes.
    const uint64_t frames = static_cast<uint64_t>(m_streamSeconds * static_cast<float>(source->GetRate()));
    const uint64_t bytes = frames * static_cast<uint64_t>(source->GetBlockAlign());
    // The limit is tested in 64 bits, before the byte and frame counts are narrowed to 32 bits
    // below. A rate or length that yields no whole frame is refused too.
    if (frames == 0 || bytes > INT32_MAX)
        return nullptr;
    Platform::WaveFormat format;
    format.channels = static_cast<uint16_t>(source->GetChannels());
    format.samplesPerSec = static_cast<uint32_t>(source->GetRate());
    format.bitsPerSample = static_cast<uint16_t>(source->GetBits());
    format.blockAlign = static_cast<uint16_t>(source->GetBlockAlign());
    format.avgBytesPerSec = format.samplesPerSec * format.blockAlign;
    Platform::DSBufferDesc desc;
    desc.flags = Platform::DSBCAPS_GETCURRENTPOSITION2 | Platform::DSBCAPS_CTRLVOLUME;
    desc.bufferBytes = static_cast<uint32_t>(bytes);
    desc.format = &format;
    std::unique_ptr<Platform::DirectSoundBuffer> buffer;
    if (format.channels > 2 || Platform::DSFailed(m_device->CreateSoundBuffer(desc, buffer)))
        return nullptr;
    auto stream = std::make_unique<DS8_SoundStream>(std::move(buffer), static_cast<int32_t>(frames));
    if (!stream->SetSource(std::move(source)))
        return nullptr;
    return stream;
}

SoundStream* MusicManager::FindStream(const char* name)
{
    CriticalSectionScope scope(m_lock);
    for (int i = 0; i < m_streamNames.GetSize(); ++i)
        if (m_streamNames[i] == name)
            return m_streams.GetItem(i);
    return nullptr;
}

SoundStream* MusicManager::OpenStream(const char* name, int32_t speech)
{
    CriticalSectionScope scope(m_lock);
    if (!name)
        return nullptr;
    if (SoundStream* open = FindStream(name))
        return open;
    // The first folder wins over the music folder. A miss here is normal and stays out of the log;
    // the second attempt does log.
    std::unique_ptr<SoundStream> stream =
        LoadOggFile(TrackPath(m_firstFolder, name, m_firstExtension).c_str(), false);
    if (!stream)
        stream = LoadOggFile(TrackPath(m_musicFolder, name, m_musicExtension).c_str(), true);
    if (!stream)
        return nullptr;
    stream->SetVolume(1.0f, m_volume);
    if (speech)
        stream->SetSpeech(1);
    m_streams.Append(stream.get());
    m_streamNames.Insert(name, -1);
    return stream.release();
}

int MusicManager::CloseStream(SoundStream* stream)
{
    CriticalSectionScope scope(m_lock);
    const int index = stream ? m_streams.IndexOf(stream) : -1;
    if (index < 0)
        return 0;
    if (m_current == stream)
        m_current = nullptr;
    // Cleared before the deletion, or StopFading could later call Stop on a deleted stream.
    if (m_fading == stream)
        m_fading = nullptr;
    m_streams.DeleteAt(index);
    m_streamNames.RemoveAt(index);
    return 1;
}

void MusicManager::CloseAllStreams()
{
    CriticalSectionScope scope(m_lock);
    // A deleted stream must not stay the current or fading music.
    m_current = nullptr;
    m_fading = nullptr;
    m_streams.DeleteAll();
    m_streamNames.Clear();
}

int32_t MusicManager::GetStreamCount()
{
    CriticalSectionScope scope(m_lock);
    return m_streams.GetCount();
}

int MusicManager::PlayStream(SoundStream* stream, float volume, float master)
{
    CriticalSectionScope scope(m_lock);
    if (!IsOpen(stream))
        return 0;
    // A negative volume stands for full and a negative master for the manager's own volume; 0 is a
    // real value and plays silently, as a fade-in begins.
    stream->SetVolume(volume < 0.0f ? 1.0f : volume, master < 0.0f ? m_volume : master);
    stream->Stop();
    return stream->Play();
}

int MusicManager::StopStream(SoundStream* stream)
{
    CriticalSectionScope scope(m_lock);
    return IsOpen(stream) ? stream->Stop() : 0;
}

int MusicManager::IsStreamPlaying(SoundStream* stream)
{
    CriticalSectionScope scope(m_lock);
    return IsOpen(stream) && stream->IsPlaying() ? 1 : 0;
}

int MusicManager::SetStreamVolume(SoundStream* stream, float volume)
{
    CriticalSectionScope scope(m_lock);
    return IsOpen(stream) ? stream->SetVolume(ClampVolume(volume), m_volume) : 0;
}

float MusicManager::GetRemainingTime(SoundStream* stream)
{
    CriticalSectionScope scope(m_lock);
    if (!IsOpen(stream))
        return 0.0f;
    const float length = stream->GetLength();
    // Zero comes back for a closed stream or a length of 0 as well, and UpdatePlayList takes that
    // as a track at its end.
    return length == 0.0f ? 0.0f : length - stream->GetPosition();
}

// --- Music ---

void MusicManager::StopFading()
{
    if (m_fading)
        m_fading->Stop();
    m_fading = nullptr;
    m_fadeOutLeft = 0.0f;
}

// Moves the current stream to the fading slot. Callers run StopFading first, since a stream still
// in that slot would be forgotten while it plays, and they clear m_current afterwards.
void MusicManager::FadeOutCurrent(float fadeOut)
{
    // Music that was still fading in fades out from where it stood.
    const float level = m_fadeInTime == 0.0f ? 1.0f : 1.0f - m_fadeInLeft / m_fadeInTime;
    if (fadeOut > 0.0f)
        m_fadeOutTime = fadeOut;
    m_fading = m_current;
    // With 1 of 4 seconds of fade-in left the level is 0.75; a fade-out time of 2 then leaves 1.5
    // seconds, and Update carries on from 1.5 / 2 = 0.75 without a jump.
    m_fadeOutLeft = level * m_fadeOutTime;
    // Nothing left to fade: a stream kept playing unheard would never be stopped.
    if (m_fadeOutLeft <= 0.0f)
        StopFading();
}

// A fade-in of 0 cuts straight over, a positive one becomes the new fade-in time and a negative
// one reuses the last. The old music is stopped or fading before the new track is opened, so a
// track that cannot be opened leaves no current music and returns null.
SoundStream* MusicManager::PlayMusic(const char* name, float fadeIn, float fadeOut)
{
    CriticalSectionScope scope(m_lock);
    if (m_current)
    {
        StopFading();
        if (fadeIn == 0.0f)
            m_current->Stop();
        else
            FadeOutCurrent(fadeOut);
        m_current = nullptr;
    }
    SoundStream* stream = OpenStream(name, 0);
    m_fadeInLeft = 0.0f;
    if (stream)
    {
        m_current = stream;
        if (fadeIn > 0.0f)
            m_fadeInTime = fadeIn;
        if (fadeIn != 0.0f)
            m_fadeInLeft = m_fadeInTime;
        // OpenStream returns the open stream for a known name, so this also happens when the
        // current track is asked for again with a fade.
        if (stream == m_fading)
        {
            // The track that was fading out comes back at full volume without fades.
            m_fading = nullptr;
            m_fadeOutLeft = 0.0f;
            m_fadeInLeft = 0.0f;
        }
        PlayStream(stream, m_fadeInLeft > 0.0f ? 0.0f : 1.0f, m_volume);
    }
    return m_current;
}

int MusicManager::StopMusic(float fadeOut)
{
    CriticalSectionScope scope(m_lock);
    // Done even without current music, so a second StopMusic ends a running fade-out at once and
    // returns 0.
    StopFading();
    if (!m_current)
        return 0;
    if (fadeOut == 0.0f)
        m_current->Stop();
    else
        FadeOutCurrent(fadeOut);
    m_current = nullptr;
    m_fadeInLeft = 0.0f;
    return 1;
}

SoundStream* MusicManager::GetCurrentStream()
{
    CriticalSectionScope scope(m_lock);
    return m_current;
}

float MusicManager::GetFadeInTime()
{
    CriticalSectionScope scope(m_lock);
    return m_fadeInTime;
}

float MusicManager::GetFadeOutTime()
{
    CriticalSectionScope scope(m_lock);
    return m_fadeOutTime;
}

SoundStream* MusicManager::GetFadingStream()
{
    CriticalSectionScope scope(m_lock);
    return m_fading;
}

float MusicManager::GetVolume()
{
    CriticalSectionScope scope(m_lock);
    return m_volume;
}

void MusicManager::SetVolume(float volume)
{
    CriticalSectionScope scope(m_lock);
    m_volume = ClampVolume(volume);
    for (int i = 0; i < m_streams.GetCount(); ++i)
    {
        SoundStream* stream = m_streams.GetItem(i);
        if (!stream->IsSpeech())
            stream->SetVolume(stream->GetVolume(), m_volume);
    }
}

void MusicManager::SetMusicFolder(const char* folder, const char* extension)
{
    CriticalSectionScope scope(m_lock);
    m_musicFolder = folder;
    m_musicExtension = extension;
}

void MusicManager::SetStreamFolder(const char* folder, const char* extension)
{
    CriticalSectionScope scope(m_lock);
    m_firstFolder = folder;
    m_firstExtension = extension;
}

// --- Play lists ---

PlayList* MusicManager::FindPlayList(const char* name, int32_t* index)
{
    // The index is written only on a match, so callers start it at -1. Callers also hold the lock,
    // as none is taken here.
    for (int i = 0; name && i < m_playLists.GetCount(); ++i)
    {
        if (m_playLists.GetItem(i)->m_name == name)
        {
            if (index)
                *index = i;
            return m_playLists.GetItem(i);
        }
    }
    return nullptr;
}

int MusicManager::CreatePlayList(const char* name)
{
    CriticalSectionScope scope(m_lock);
    if (!name || FindPlayList(name))
        return 0;
    auto* list = new PlayList();
    list->m_name = name;
    m_playLists.Append(list);
    return 1;
}

int MusicManager::SetPlayListLoop(const char* name, int32_t loop)
{
    CriticalSectionScope scope(m_lock);
    PlayList* list = FindPlayList(name);
    if (!list)
        return 0;
    list->m_loop = loop;
    return 1;
}

int MusicManager::AddToPlayList(const char* name, const char* track)
{
    CriticalSectionScope scope(m_lock);
    PlayList* list = FindPlayList(name);
    if (!list || !track)
        return 0;
    list->m_entries.Insert(track, -1);
    return 1;
}

int MusicManager::SelectPlayList(const char* name)
{
    CriticalSectionScope scope(m_lock);
    int32_t index = -1;
    PlayList* list = FindPlayList(name, &index);
    m_currentPlayList = index;
    if (!list)
        return 0;
    list->Rewind();
    return 1;
}

int MusicManager::PlayPlayList(const char* name, float fadeIn, float fadeOut)
{
    CriticalSectionScope scope(m_lock);
    int32_t index = -1;
    PlayList* list = FindPlayList(name, &index);
    m_currentPlayList = index;
    if (!list)
        return 0;
    const String track = list->Next();
    if (track.IsEmpty())
    {
        // The list stays selected here; with automatic advance on, UpdatePlayList drops it once it
        // finds no current music.
        StopMusic(fadeOut);
        return 0;
    }
    return PlayMusic(track.c_str(), fadeIn, fadeOut) ? 1 : 0;
}

int MusicManager::StopPlayList(float fadeOut)
{
    CriticalSectionScope scope(m_lock);
    PlayList* list = m_playLists.GetItem(m_currentPlayList);
    if (!list)
        return 0;
    if (!list->GetCurrentTrack().IsEmpty())
        list->Rewind();
    return StopMusic(fadeOut);
}

void MusicManager::DeleteAllPlayLists()
{
    CriticalSectionScope scope(m_lock);
    m_playLists.DeleteAll();
    m_currentPlayList = -1;
}

int32_t MusicManager::GetPlayListCount()
{
    CriticalSectionScope scope(m_lock);
    return m_playLists.GetCount();
}

String MusicManager::GetCurrentPlayListName()
{
    CriticalSectionScope scope(m_lock);
    const PlayList* list = m_playLists.GetItem(m_currentPlayList);
    return list ? list->m_name : String();
}

// --- The worker's pass ---

void MusicManager::Update(float step)
{
    CriticalSectionScope scope(m_lock);
    if (m_current && m_fadeInLeft > 0.0f)
    {
        // With a fade-in of 2 seconds, a first step of 0.2 leaves 1.8 and gives volume 0.1.
        // Clamping at 0 makes the last step land exactly on 1.
        m_fadeInLeft = std::max(m_fadeInLeft - step, 0.0f);
        SetStreamVolume(m_current, 1.0f - m_fadeInLeft / m_fadeInTime);
    }
    if (m_fading && m_fadeOutLeft > 0.0f)
    {
        m_fadeOutLeft = std::max(m_fadeOutLeft - step, 0.0f);
        const float volume = m_fadeOutLeft / m_fadeOutTime;
        if (volume > 0.0f)
            SetStreamVolume(m_fading, volume);
        else
            StopFading();
    }
    for (int i = 0; i < m_streams.GetCount(); ++i)
        m_streams.GetItem(i)->UpdateBuffer();
    if (m_autoAdvance)
        UpdatePlayList(step);
}

void MusicManager::UpdatePlayList(float step)
{
    const PlayList* list = m_playLists.GetItem(m_currentPlayList);
    if (!list)
        return;
    m_playListTimer += step;
    if (m_playListTimer < kPlayListCheckPeriod)
        return;
    m_playListTimer = 0.0f;
    // Music that was stopped or failed to open ends the play list instead of being started again.
    if (!m_current)
    {
        m_currentPlayList = -1;
        return;
    }
    // The next track starts while the last seconds fade out. As the look comes about every 2
    // seconds, the fade can begin late: with a fade-out time of 5, 6 seconds left is too early and
    // the next look finds about 4.
    if (GetRemainingTime(m_current) <= m_fadeOutTime)
    {
        const String name = list->m_name;
        PlayPlayList(name.c_str(), m_fadeInTime, m_fadeOutTime);
    }
}

// --- Saved state ---

bool MusicManager::Save(StreamOut& out)
{
    CriticalSectionScope scope(m_lock);
    bool ok = out.WriteInt32(m_playLists.GetCount());
    for (int i = 0; i < m_playLists.GetCount(); ++i)
        ok = m_playLists.GetItem(i)->Save(out) && ok;
    return out.WriteInt32(m_currentPlayList) && ok;
}

bool MusicManager::Load(StreamIn& in)
{
    CriticalSectionScope scope(m_lock);
    // The worker does not advance play lists from here until OnLoadState, even when the load
    // fails.
    m_autoAdvance = 0;
    int32_t count = 0;
    // The count is checked against the stream before the old lists go: with 100 bytes left, at
    // most 100 / 16 = 6 lists are accepted, and a bad count leaves the old ones in place.
    if (!in.ReadInt32(count) || count < 0 || count > in.BytesLeft() / kMinPlayListBytes)
        return false;
    DeleteAllPlayLists();
    for (int32_t i = 0; i < count; ++i)
    {
        auto list = std::make_unique<PlayList>();
        if (!list->Load(in))
            return false;
        m_playLists.Append(list.release());
    }
    return in.ReadInt32(m_currentPlayList);
}

int MusicManager::OnLoadState()
{
    CriticalSectionScope scope(m_lock);
    if (const PlayList* list = m_playLists.GetItem(m_currentPlayList))
    {
        const String name = list->m_name;
        // The list is rewound before it plays, and the fades of -1 below reuse the last fade
        // times.
        SelectPlayList(name.c_str());
        PlayPlayList(name.c_str(), -1.0f, -1.0f);
    }
    m_autoAdvance = 1;
    return 1;
}

// --- The worker ---

int MusicManager::StartThread()
{
    if (m_thread.joinable())
        return 0;
    // Reset before the thread exists, or a restarted worker would read the old stop request and
    // end at once.
    m_stop = false;
    m_ended = false;
    m_thread = std::thread(&MusicManager::ThreadProc, this);
    return 1;
}

void MusicManager::ThreadProc()
{
    using Clock = std::chrono::steady_clock;
    Clock::time_point previous = Clock::now();
    for (;;)
    {
        {
            std::unique_lock<std::mutex> lock(m_wakeMutex);
            m_wake.wait_for(lock, kWorkerPeriod, [this] { return m_stop.load(); });
        }
        if (m_stop)
            break;
        const Clock::time_point now = Clock::now();
        Update(std::chrono::duration<float>(now - previous).count());
        previous = now;
    }
    {
        std::lock_guard<std::mutex> lock(m_wakeMutex);
        m_ended = true;
    }
    m_wake.notify_all();
}

// Ends the worker and waits for it however long it takes. The caller must not hold m_lock, or the
// worker could never finish its pass and the join would hang. Returns 1 only for an end within the
// wait; 0 means no thread or a late end.
int MusicManager::StopThread()
{
    if (!m_thread.joinable())
        return 0;
    {
        // Set under the lock, so that no pass is half done when the wait begins.
        CriticalSectionScope scope(m_lock);
        m_stop = true;
    }
    bool inTime = false;
    {
        // The wait holds no lock the worker needs to finish its pass.
        std::unique_lock<std::mutex> lock(m_wakeMutex);
        // Holding the wake mutex here means the worker is either asleep and gets the signal, or
        // has yet to test m_stop; otherwise the wake could be lost until the next 200 ms timeout.
        m_wake.notify_all();
        inTime = m_wake.wait_for(lock, kStopWait, [this] { return m_ended; });
    }
    if (!inTime)
        LogWarn("MusicManager::StopThread: the music thread has not ended within 5000 ms, still waiting\n");
    // A thread is never cut off: it may hold the file system's lock.
    m_thread.join();
    return inTime ? 1 : 0;
}
