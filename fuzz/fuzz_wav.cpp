// Feeds arbitrary bytes to the WAV reader: the chunk walk, then every PCM byte and a reset.

#include "audio/WAV_SampleSource.h"
#include "core/MemoryFile.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1u << 24)
        return 0;
    auto file = std::make_unique<MemoryFile>();
    if (!file->OpenBuffer(const_cast<uint8_t*>(data), static_cast<int32_t>(size), kFileRead | kFileInPlace))
        return 0;
    WAV_SampleSource source(std::move(file));
    if (!source.Open())
        return 0;
    uint8_t buffer[4096];
    while (source.Read(buffer, sizeof(buffer)) > 0)
    {
    }
    source.Reset();
    source.Read(buffer, sizeof(buffer));
    return 0;
}
