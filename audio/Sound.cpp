/*
 * Plays one sound instance through its DirectSound buffer and places the 3D kind in space. An
 * instance may lack a buffer: the setters then just keep the value, and Play and Stop still return
 * 1. A failed buffer call makes Play and SetVolume return 0 with the reason in m_lastError, while
 * Stop returns 1 regardless. The manager supplies the pause state, the sound volume and the 3D
 * apply mode.
 */
#include "audio/Sound.h"

#include "audio/SoundManager.h"
#include "audio/SoundSample.h"
#include "platform/dsound/DirectSound.h"

Sound::Sound(SoundManager& manager, bool is3D) : m_manager(&manager), m_is3D(is3D) {}

Sound::~Sound()
{
    if (m_manager)
        m_manager->ForgetInstance(*this);
}

int Sound::Play()
{
    if (m_sample)
    {
        // Removed first, so that a replayed instance is not listed twice and moves to the end.
        m_sample->instances.Remove(this);
        m_sample->instances.Append(this);
    }
    m_notStarted = 0;
    if (m_manager && m_manager->IsPaused())
    {
        // Nothing starts during a pause; the request is only noted, and Stop withdraws it.
        m_resumeAtUnpause = true;
        return 1;
    }
    if (!m_buffer)
        return 1;
    if (Platform::DSFailed(m_buffer->SetCurrentPosition(m_savedPlayCursor)))
    {
        m_lastError = kSoundErrorSetPosition;
        return 0;
    }
    if (Platform::DSFailed(m_buffer->Play(m_looping ? Platform::DSBPLAY_LOOPING : 0)))
    {
        m_lastError = kSoundErrorPlay;
        return 0;
    }
    // The saved place has served; a sound that ends by itself starts from the beginning next.
    m_savedPlayCursor = 0;
    return 1;
}

int Sound::Stop()
{
    m_resumeAtUnpause = false;
    if (!m_buffer)
        return 1;
    if (Platform::DSFailed(m_buffer->GetCurrentPosition(&m_savedPlayCursor, &m_savedWriteCursor)))
        m_lastError = kSoundErrorReadCursors;
    if (Platform::DSFailed(m_buffer->Stop()))
        m_lastError = kSoundErrorStop;
    // The next Play starts from the beginning, not from where the sound was stopped.
    m_savedPlayCursor = 0;
    m_buffer->SetCurrentPosition(0);
    return 1;
}

bool Sound::IsPlaying() const
{
    uint32_t status = 0;
    // A status that cannot be read counts as not playing.
    return m_buffer && !Platform::DSFailed(m_buffer->GetStatus(status)) &&
           (status & Platform::DSBSTATUS_PLAYING);
}

int Sound::SetVolume(float volume)
{
    m_volume = volume;
    // Volume 0.5 under a sound volume of 0.5 is converted as 0.25; m_volume keeps the unscaled
    // 0.5.
    if (m_buffer &&
        Platform::DSFailed(m_buffer->SetVolume(VolumeToAttenuation(volume * m_manager->GetSoundVolume()))))
    {
        m_lastError = kSoundErrorSetVolume;
        return 0;
    }
    return 1;
}

int Sound3D::SetPosition(const Vector3& position)
{
    // An unchanged position costs no buffer call.
    if (position.x == m_position.x && position.y == m_position.y && position.z == m_position.z)
        return 1;
    m_position = position;
    if (m_buffer3D)
        m_buffer3D->SetPosition(position.x, position.y, position.z, m_manager->Apply3D());
    return 1;
}

int Sound3D::SetMinDistance(float distance)
{
    m_minDistance = distance;
    if (m_buffer3D)
        m_buffer3D->SetMinDistance(distance, m_manager->Apply3D());
    return 1;
}

int Sound3D::SetMaxDistance(float distance)
{
    m_maxDistance = distance;
    if (m_buffer3D)
        m_buffer3D->SetMaxDistance(distance, m_manager->Apply3D());
    return 1;
}
