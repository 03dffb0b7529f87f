#pragma once
// Bytes into and out of memory streams, for the tests of what streams carry.

#include "core/MemoryStream.h"

#include <cstddef>
#include <vector>

// Every byte the stream holds, read from its read position.
inline std::vector<unsigned char> Drain(MemoryStream& stream)
{
    std::vector<unsigned char> bytes(static_cast<size_t>(stream.Size()));
    if (!bytes.empty())
        stream.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
    return bytes;
}

// A stream holding the bytes, ready to be read from the first.
inline MemoryStream StreamOf(const std::vector<unsigned char>& bytes)
{
    MemoryStream stream(0);
    stream.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
    return stream;
}
