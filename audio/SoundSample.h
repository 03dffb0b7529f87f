#pragma once
// A loaded WAV file: the buffer holding its whole PCM, never played itself, and
// the instances made from it. A sample lives as long as one of its instances.

#include "core/IndexedList.h"
#include "core/String.h"

#include <cstdint>
#include <memory>

namespace Platform
{
class DirectSoundBuffer;
}

class Sound;

struct SoundSample
{
    SoundSample();
    ~SoundSample();
    SoundSample(const SoundSample&) = delete;
    SoundSample& operator=(const SoundSample&) = delete;

    // The resolved path, the cache key (compared exactly).
    String name;
    std::unique_ptr<Platform::DirectSoundBuffer> buffer;
    int32_t rate = 0;
    // Bytes of whole frames.
    int32_t size = 0;
    // Seconds; 2D samples only.
    float length = 0.0f;
    // Live instances made from it.
    int32_t users = 0;
    // The instances the per-sample limit counts, oldest first.
    IndexedList<Sound> instances;
};
