// Feeds arbitrary bytes to the Ogg Vorbis source through the decoder's file callbacks:
// the header, the whole decode, a rewind and a second read.

#include "audio/OggSampleSource.h"
#include "core/MemoryFile.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1u << 20)
        return 0;
    auto file = std::make_unique<MemoryFile>();
    if (!file->OpenBuffer(const_cast<uint8_t*>(data), static_cast<int32_t>(size), kFileRead | kFileInPlace))
        return 0;
    OggSampleSource source(std::move(file));
    if (!source.Open())
        return 0;
    // A bounded decode: a tiny file may claim hours of PCM.
    uint8_t buffer[8192];
    for (int i = 0; i < 256 && source.Read(buffer, sizeof(buffer)) > 0; ++i)
    {
    }
    source.Reset();
    source.Read(buffer, sizeof(buffer));
    return 0;
}
