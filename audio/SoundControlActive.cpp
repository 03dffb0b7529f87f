/*
 * Stands between the game world and the sound manager: a request first meets its channel's blocked
 * flag, and only when that is clear is the manager looked up through Root and the call passed on.
 * The flags are read when a sound is asked for, so blocking a channel does not touch one already
 * started. A blocked one-shot answers 1, while a missing manager answers 0.
 */
#include "audio/SoundControlActive.h"

#include "audio/Sound.h"
#include "audio/SoundManager.h"
#include "game/Root.h"

bool SoundControlActive::IsBlocked(int32_t channel) const
{
    // The range test comes first, so that a channel such as 4 does not read past the array.
    return channel >= 0 && channel < kChannelCount && m_blocked[channel] != 0;
}

int SoundControlActive::EnableChannel(int32_t channel, int32_t)
{
    if (channel >= 0 && channel < kChannelCount)
        m_blocked[channel] = 0;
    return 0;
}

int SoundControlActive::DisableChannel(int32_t channel, int32_t)
{
    if (channel >= 0 && channel < kChannelCount)
        m_blocked[channel] = 1;
    return 1;
}

Sound2D* SoundControlActive::CreateSound(const char* name, int32_t channel, float volume, int32_t flags)
{
    if (IsBlocked(channel))
        return nullptr;
    SoundManager* sound = Root::GetSoundManager();
    return sound ? sound->CreateSound(name, volume, flags) : nullptr;
}

int SoundControlActive::PlaySound3D(const char* name, int32_t channel, const Vector3& position, float volume,
                                    int32_t flags)
{
    if (IsBlocked(channel))
        return 1;
    SoundManager* sound = Root::GetSoundManager();
    return sound ? sound->PlaySound3D(name, position, volume, flags) : 0;
}

int SoundControlActive::PlayVoice(const char* name, int32_t channel, float volume, int32_t flags)
{
    if (IsBlocked(channel))
        return 1;
    SoundManager* sound = Root::GetSoundManager();
    return sound ? sound->PlayVoice(name, volume, flags) : 0;
}
