#pragma once
// The unread bytes of a memory stream, read out: what a saver wrote, to compare or load again.

#include "core/MemoryStream.h"

#include <vector>

inline std::vector<unsigned char> StreamBytes(MemoryStream& stream)
{
    std::vector<unsigned char> bytes(static_cast<size_t>(stream.BytesLeft()));
    if (!bytes.empty())
        stream.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
    return bytes;
}
