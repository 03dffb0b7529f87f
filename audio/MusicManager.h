#pragma once
// Music: Ogg Vorbis tracks streamed and cross-faded into one another, from named
// play lists that advance by themselves, driven by a worker thread of its own;
// also the streams of spoken lines. Every operation takes the manager's
// recursive lock, which the worker takes for each of its passes (every 200 ms:
// fades, refills, play-list advance).

#include "audio/PlayList.h"
#include "core/CriticalSectionLock.h"
#include "core/IndexedList.h"
#include "core/Serializable.h"
#include "core/String.h"
#include "core/StringArray.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace Platform
{
class DirectSound8;
}

class SoundStream;

class MusicManager final : public Serializable
{
public:
    // Starts the worker. The device makes the stream buffers (none: no stream opens); each
    // stream holds streamSeconds of PCM.
    MusicManager(Platform::DirectSound8* device, float streamSeconds);
    // Stops the worker first, then deletes the streams and play lists.
    ~MusicManager() override;

    // Streams. An open stream of that name, or a new one from "<first folder>\<name>.<ext>" or
    // else "<music folder>\<name>.<ext>"; null when neither opens.
    SoundStream* OpenStream(const char* name, int32_t speech);
    SoundStream* FindStream(const char* name);
    // Deletes an open stream and its name; 0 for a stream that is not open.
    int CloseStream(SoundStream* stream);
    // Deletes every stream (the current and fading music are not forgotten: stop them first).
    void CloseAllStreams();
    int32_t GetStreamCount();
    // From the start at volume x master (negative master: the music volume, negative volume:
    // 1.0); the result of the play, 0 for a stream that is not open.
    int PlayStream(SoundStream* stream, float volume, float master);
    int StopStream(SoundStream* stream);
    int IsStreamPlaying(SoundStream* stream);
    // Volume clamped to 0..1 under the music volume.
    int SetStreamVolume(SoundStream* stream, float volume);
    // Length minus position in seconds; 0 when the length is 0.
    float GetRemainingTime(SoundStream* stream);

    // Music. Times: 0 at once, negative the default, positive used and kept as the default.
    // Fades the current music out and the named track in; the track, or null when it cannot
    // be opened (the old music fades all the same).
    SoundStream* PlayMusic(const char* name, float fadeIn, float fadeOut);
    // Fades the current music out; 0 when there is none.
    int StopMusic(float fadeOut);
    SoundStream* GetCurrentStream();
    float GetVolume();
    // Clamps, stores, and applies it to every open stream that is not a speech stream.
    void SetVolume(float volume);
    void SetMusicFolder(const char* folder, const char* extension);
    void SetStreamFolder(const char* folder, const char* extension);

    // Play lists, by name; 0 when there is no such list (CreatePlayList: when it exists).
    int CreatePlayList(const char* name);
    int SetPlayListLoop(const char* name, int32_t loop);
    int AddToPlayList(const char* name, const char* track);
    // Makes the list current and rewinds it.
    int SelectPlayList(const char* name);
    // Makes the list current and plays its next track, or stops the music at its end.
    int PlayPlayList(const char* name, float fadeIn, float fadeOut);
    // Rewinds the current list and fades the music out; 0 without a current list.
    int StopPlayList(float fadeOut);
    // Deletes every play list; none is current.
    void DeleteAllPlayLists();
    int32_t GetPlayListCount();
    // The current list's name; empty when none is current.
    String GetCurrentPlayListName();

    // One pass of the worker: fades, refills, and the automatic advance of the play list.
    void Update(float step);

    // The play lists and the current one; true when every write succeeded.
    bool Save(StreamOut& out);
    // Replaces the play lists with those saved and stops the automatic advance until
    // OnLoadState; false at the first failed read or a count the bytes left cannot hold.
    bool Load(StreamIn& in);
    // After the whole save is loaded: the current list starts again from its first track.
    int OnLoadState();
    bool SaveState(StreamOut& out) override { return Save(out); }
    bool LoadState(StreamIn& in) override { return Load(in); }
    bool PostLoad() override { return OnLoadState() != 0; }

    // The worker; 0 when it already runs / when there is none.
    int StartThread();
    // 1 when the worker ended within 5000 ms; after that it is waited for all the same.
    int StopThread();

    float GetFadeInTime();
    float GetFadeOutTime();
    SoundStream* GetFadingStream();

private:
    // Opens a track's stream; logs its failures only when asked.
    std::unique_ptr<SoundStream> LoadOggFile(const char* path, bool log);
    // The current music starts fading out over fadeOut (stopped at once when nothing is left
    // of the fade).
    void FadeOutCurrent(float fadeOut);
    void StopFading();
    void UpdatePlayList(float step);
    PlayList* FindPlayList(const char* name, int32_t* index = nullptr);
    bool IsOpen(const SoundStream* stream) const { return stream && m_streams.Contains(stream); }
    void ThreadProc();

    Platform::DirectSound8* m_device;
    IndexedList<SoundStream> m_streams;
    StringArray m_streamNames;
    float m_streamSeconds;
    float m_volume = 1.0f;
    SoundStream* m_current = nullptr;
    SoundStream* m_fading = nullptr;
    float m_fadeInTime = 3.0f;
    float m_fadeOutTime = 3.0f;
    float m_fadeInLeft = 0.0f;
    float m_fadeOutLeft = 0.0f;
    String m_musicFolder = "DATA\\MUSIC";
    String m_musicExtension = "OGG";
    String m_firstFolder;
    String m_firstExtension = "OGG";
    IndexedList<PlayList> m_playLists;
    int32_t m_currentPlayList = -1;
    int32_t m_autoAdvance = 1;
    float m_playListTimer = 0.0f;

    CriticalSectionLock m_lock;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    // Wakes the worker from its sleep at once when it is told to end, and tells of its end.
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    bool m_ended = false;
};
