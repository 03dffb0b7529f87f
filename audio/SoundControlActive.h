#pragma once
// The gate through which the game world plays its sounds: four channels that the
// menus and base screens block, so that world sounds are silent there. Interface
// sounds go to the sound manager directly and are never blocked.

#include <cstdint>

class Sound2D;
struct Vector3;

class SoundControlActive
{
public:
    static constexpr int32_t kChannelCount = 4;

    // Unblocks the channel; the second argument is not used. Returns 0.
    int EnableChannel(int32_t channel, int32_t unused);
    // Blocks the channel; the second argument is not used. Returns 1.
    int DisableChannel(int32_t channel, int32_t unused);
    // A held sound of the sound manager; null while the channel is blocked.
    Sound2D* CreateSound(const char* name, int32_t channel, float volume, int32_t flags);
    // A one-shot 3D sound; 1 without playing anything while the channel is blocked.
    int PlaySound3D(const char* name, int32_t channel, const Vector3& position, float volume, int32_t flags);
    // A voice file of the language; 1 without playing anything while the channel is blocked.
    int PlayVoice(const char* name, int32_t channel, float volume, int32_t flags);

    // True while the channel is blocked; channels outside 0..3 never are (and cannot be).
    bool IsBlocked(int32_t channel) const;

private:
    int32_t m_blocked[kChannelCount] = {};
};
