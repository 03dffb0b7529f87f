// Feeds arbitrary bytes to the "STARSV1.0" star-file reader.

#include "core/MemoryFile.h"
#include "effects/SkyStars.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // 1u << 24 is 16,777,216 bytes, so any size that passes also fits the int32_t that OpenBuffer
    // is given below.
    if (size > 1u << 24)
        return 0;
    MemoryFile file;
    if (!file.OpenBuffer(const_cast<uint8_t*>(data), static_cast<int32_t>(size), kFileRead | kFileInPlace))
        return 0;
    SkyStars stars;
    stars.Load(file, "fuzz", 0.0f);
    return 0;
}
