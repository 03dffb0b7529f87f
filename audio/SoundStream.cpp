/*
 * Plays a long sample source through a small looping DirectSound buffer treated as a ring of
 * frames. SetSource and Stop fill the whole ring, Play starts the device looping over it, and
 * regular UpdateBuffer calls overwrite the frames just played with newly read ones. While the
 * source delivers full reads, m_nextFill equals m_lastPlayPosition after each refill, so only
 * heard frames are replaced. Once m_totalPlayed exceeds the source's frame count, UpdateBuffer
 * stops the stream, which rewinds and preloads it for another Play.
 */
#include "audio/SoundStream.h"

#include "core/Log.h"
#include "platform/dsound/DirectSound.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// At most this many frames are left to play before a refill.
constexpr int32_t kMaxRefillThreshold = 10000;
} // namespace

// Atomic because the main thread sets it while a stream on the worker thread may be reading it.
std::atomic<bool> DS8_SoundStream::s_trace{false};

int32_t StreamVolumeToAttenuation(float product)
{
    // The negated test also sends NaN here, which would slip past a plain product <= 0 check.
    if (!(product > 0.0f))
        return -8000;
    const float attenuation = 2000.0f * std::log(product);
    // The device refuses anything below its minimum, which is silence.
    if (attenuation < static_cast<float>(Platform::DSBVOLUME_MIN))
        return Platform::DSBVOLUME_MIN;
    return static_cast<int32_t>(attenuation);
}

int SoundStream::SetSource(std::unique_ptr<SampleSource> source)
{
    // On a stopped stream Reset leaves the source alone, so the fill reads from wherever it
    // stands: pass it positioned at its start.
    m_source = std::move(source);
    if (!Reset())
        return 0;
    return FillEntireBufferFromStreamCurrentPos();
}

int SoundStream::SetVolume(float volume, float master)
{
    m_volume = volume;
    return ApplyAttenuation(StreamVolumeToAttenuation(volume * master));
}

float SoundStream::GetLength() const
{
    return m_source ? m_source->GetLength() : 0.0f;
}

// The threshold counts frames played since the last refill: 8000 for a 24000-frame buffer, 10000
// for one of 66150. bufferFrames must match the real buffer, because cursor wraps are computed
// with it.
DS8_SoundStream::DS8_SoundStream(std::unique_ptr<Platform::DirectSoundBuffer> buffer, int32_t bufferFrames)
    : m_buffer(std::move(buffer)), m_bufferFrames(bufferFrames),
      m_refillThreshold(std::min(bufferFrames / 3, kMaxRefillThreshold))
{
    Trace("Constructor");
}

DS8_SoundStream::~DS8_SoundStream()
{
    Trace("Destructor");
}

void DS8_SoundStream::Trace(const char* what) const
{
    if (s_trace)
        Log("DS8_SoundStream[0x%p]::%s(), is_play = %i, is_pause = %i\n", static_cast<const void*>(this),
            what, m_playing, m_paused);
}

int DS8_SoundStream::ApplyAttenuation(int32_t attenuation)
{
    return m_buffer && !Platform::DSFailed(m_buffer->SetVolume(attenuation)) ? 1 : 0;
}

int DS8_SoundStream::Play()
{
    Trace("Play");
    if (m_playing && !m_paused)
        return 1;
    if (m_paused)
        m_paused = 0;
    else
        m_playing = 1;
    // Playing lets refills overwrite the ring, so the next Stop has to decode the beginning again.
    m_preloaded = false;
    return m_buffer && !Platform::DSFailed(m_buffer->Play(Platform::DSBPLAY_LOOPING)) ? 1 : 0;
}

int DS8_SoundStream::Pause()
{
    Trace("Pause");
    if (!m_playing || m_paused)
        return 0;
    // m_playing stays 1, so Play sees a resume, and the device keeps its cursor when stopped.
    m_paused = 1;
    if (m_buffer)
        m_buffer->Stop();
    return 1;
}

int DS8_SoundStream::Reset()
{
    Trace("Reset");
    // Only a stream that is not playing is ever reset; a playing one is rewound like a stop.
    return m_playing ? Stop() : 1;
}

int DS8_SoundStream::Stop()
{
    Trace("Stop");
    m_playing = 0;
    m_paused = 0;
    if (m_buffer)
    {
        m_buffer->Stop();
        m_buffer->SetCurrentPosition(0);
    }
    // These match the cursor just set to 0; a stale m_lastPlayPosition would give the next refill
    // a false advance.
    m_totalPlayed = 0;
    m_lastPlayPosition = 0;
    // The preload would decode again exactly what the buffer holds.
    if (m_preloaded)
        return 1;
    if (m_source)
        m_source->Reset();
    m_nextFill = 0;
    return FillEntireBufferFromStreamCurrentPos();
}

uint32_t DS8_SoundStream::FillPart(void* memory, uint32_t bytes)
{
    const uint32_t read = m_source ? m_source->Read(memory, bytes) : 0;
    // 8-bit PCM is unsigned with its midpoint at 0x80, 16-bit is signed around 0. The return
    // counts only source bytes, so callers can see where the data ended.
    if (read < bytes)
        std::memset(static_cast<uint8_t*>(memory) + read, m_source && m_source->GetBits() == 8 ? 0x80 : 0,
                    bytes - read);
    return read;
}

int DS8_SoundStream::FillEntireBufferFromStreamCurrentPos()
{
    Trace("FillEntireBufferFromStreamCurrentPos");
    m_preloaded = false;
    if (!m_buffer || !m_source || m_source->GetBlockAlign() <= 0)
        return 0;
    void* memory = nullptr;
    uint32_t bytes = 0;
    if (Platform::DSFailed(
            m_buffer->Lock(0, 0, &memory, &bytes, nullptr, nullptr, Platform::DSBLOCK_ENTIREBUFFER)))
        return 0;
    const uint32_t read = FillPart(memory, bytes);
    // A full read ends exactly at the ring's end, so writing continues at frame 0. A short one,
    // say 30000 bytes of 4-byte frames, continues at frame 7500, where the silence begins.
    m_nextFill =
        read < bytes ? static_cast<int32_t>(read / static_cast<uint32_t>(m_source->GetBlockAlign())) : 0;
    // Both callers fill from the source's start: a new source, or one just rewound.
    m_preloaded = !Platform::DSFailed(m_buffer->Unlock(memory, bytes, nullptr, 0));
    return m_preloaded ? 1 : 0;
}

// Must run more often than once per pass of the buffer: the advance is known only modulo
// m_bufferFrames, so a full lap would go unnoticed.
int DS8_SoundStream::UpdateBuffer()
{
    if (s_trace)
        Log("DS8_SoundStream[0x%p]::UpdateBuffer-1-(), is_play = %i, is_pause = %i\n",
            static_cast<void*>(this), m_playing, m_paused);
    if (!m_playing || m_paused || !m_buffer || !m_source)
        return 1;
    const uint32_t blockAlign = static_cast<uint32_t>(m_source->GetBlockAlign());
    uint32_t playCursor = 0;
    uint32_t writeCursor = 0;
    if (Platform::DSFailed(m_buffer->GetCurrentPosition(&playCursor, &writeCursor)))
        return 0;
    if (s_trace)
        Log("DS8_SoundStream[0x%p]::UpdateBuffer-2-(), current_pos = %i, current_write_pos = %i\n",
            static_cast<void*>(this), static_cast<int32_t>(playCursor), static_cast<int32_t>(writeCursor));
    const int32_t playPosition = static_cast<int32_t>(playCursor / blockAlign);
    // With 24000 frames, a last position of 20000 and the cursor at 4000, the difference of -16000
    // becomes 8000 after the wrap. The refill then covers frames 20000 to 23999 and 0 to 3999, and
    // m_nextFill ends at 4000.
    int32_t advance = playPosition - m_lastPlayPosition;
    if (advance < 0)
        advance += m_bufferFrames;
    if (advance < m_refillThreshold)
        return 1;

    if (s_trace)
        Log("DS8_SoundStream[0x%p]::UpdateBuffer-3-(), start updating buffer from stream\n",
            static_cast<void*>(this));
    const uint32_t lockOffset = static_cast<uint32_t>(m_nextFill) * blockAlign;
    const uint32_t lockSize = static_cast<uint32_t>(advance) * blockAlign;
    void* first = nullptr;
    void* second = nullptr;
    uint32_t firstBytes = 0;
    uint32_t secondBytes = 0;
    uint32_t result = m_buffer->Lock(lockOffset, lockSize, &first, &firstBytes, &second, &secondBytes, 0);
    if (Platform::DSFailed(result))
    {
        if (s_trace)
            Log("DS8_SoundStream[0x%p]::UpdateBuffer() WARNING, Lock FAILED BUFFER\n",
                static_cast<void*>(this));
        LogWarn(
            "DS8_SoundStream[0x%p]::UpdateBuffer: lock failed hr = %#x, params: play_pos %i, write_pos %i, "
            "lock_offset %i, lock_size %i\n",
            static_cast<void*>(this), result, static_cast<int32_t>(playCursor),
            static_cast<int32_t>(writeCursor), static_cast<int32_t>(lockOffset),
            static_cast<int32_t>(lockSize));
        // A lost buffer refuses locks until Restore reclaims its memory, so the lock is tried once
        // more. If that fails too, the positions stay unchanged and the next call covers these
        // frames again.
        const uint32_t restored = m_buffer->Restore();
        uint32_t status = 0;
        m_buffer->GetStatus(status);
        LogInfo("DS8_SoundStream[0x%p]::UpdateBuffer: status after Restore(): %#x, hr = %#x\n",
                static_cast<void*>(this), status, restored);
        result = m_buffer->Lock(lockOffset, lockSize, &first, &firstBytes, &second, &secondBytes, 0);
        if (Platform::DSFailed(result))
        {
            LogError("DS8_SoundStream[0x%p]::UpdateBuffer: ERROR while Lock and Restore buffer, hr = %#x\n",
                     static_cast<void*>(this), result);
            return 0;
        }
    }

    uint32_t read = FillPart(first, firstBytes);
    if (s_trace)
        Log("DS8_SoundStream[0x%p]::UpdateBuffer-4-(), readed from stream = %i, need = %i\n",
            static_cast<void*>(this), static_cast<int32_t>(read), static_cast<int32_t>(firstBytes));
    if (second && secondBytes > 0)
    {
        // The second part is read only when the first was filled completely.
        const uint32_t secondRead = read == firstBytes ? FillPart(second, secondBytes) : 0;
        if (read != firstBytes)
            std::memset(second, m_source->GetBits() == 8 ? 0x80 : 0, secondBytes);
        read += secondRead;
        if (s_trace)
            Log("DS8_SoundStream[0x%p]::UpdateBuffer-5-(), readed from stream = %i, need = %i\n",
                static_cast<void*>(this), static_cast<int32_t>(secondRead),
                static_cast<int32_t>(secondBytes));
    }
    result = m_buffer->Unlock(first, firstBytes, second, secondBytes);
    if (Platform::DSFailed(result))
        LogError("DS8_SoundStream[0x%p]::UpdateBuffer: ERROR Unlock buffer, hr = %#x\n",
                 static_cast<void*>(this), result);

    m_totalPlayed += advance;
    m_lastPlayPosition = playPosition;
    // Advances by the frames read, not by those locked. Once the source runs dry it stays at the
    // end of the data, and later refills write silence from there.
    m_nextFill = (m_nextFill + static_cast<int32_t>(read / blockAlign)) % m_bufferFrames;
    if (s_trace)
        Log("DS8_SoundStream[0x%p]::UpdateBuffer-6-(), next_buffer_fill_pos = %i, total_played = %i, "
            "last_play_pos = %i\n",
            static_cast<void*>(this), m_nextFill, m_totalPlayed, m_lastPlayPosition);
    // The source has been heard to its end and the silence after it: no looping of the source.
    if (m_source->GetDataSize() / blockAlign < static_cast<uint32_t>(m_totalPlayed))
        Stop();
    return 1;
}

float DS8_SoundStream::GetPosition()
{
    uint32_t playCursor = 0;
    if (!m_buffer || !m_source || m_source->GetBlockAlign() <= 0 || m_source->GetRate() <= 0 ||
        Platform::DSFailed(m_buffer->GetCurrentPosition(&playCursor, nullptr)))
        return 0.0f;
    // Frames counted up to the last refill, and those played since.
    int32_t since = static_cast<int32_t>(playCursor / static_cast<uint32_t>(m_source->GetBlockAlign())) -
                    m_lastPlayPosition;
    // With 44000 frames counted, a last position of 20000 and the cursor at 1000 in a 24000-frame
    // buffer, since is -19000 + 24000 = 5000; 49000 frames at 22050 Hz are about 2.2 seconds.
    if (since < 0)
        since += m_bufferFrames;
    return static_cast<float>(m_totalPlayed + since) / static_cast<float>(m_source->GetRate());
}
