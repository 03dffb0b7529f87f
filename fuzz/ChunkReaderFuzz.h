#pragma once
// The entry the chunk file fuzzers share: the input becomes a memory file that a
// fresh reader of the given class opens.

#include "core/MemoryFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Opens the bytes with a new Reader; always 0, as libFuzzer expects.
template <class Reader> int FuzzChunkReader(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    MemoryFile file;
    if (!file.OpenBuffer(bytes.data(), static_cast<int32_t>(bytes.size()), kFileRead))
        return 0;
    Reader reader;
    reader.Open(file);
    return 0;
}
