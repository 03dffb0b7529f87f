#pragma once
// What the round-trip fuzz targets compare: everything a record wrote into a fresh stream.

#include "core/MemoryStream.h"

#include <cstdint>
#include <vector>

inline std::vector<uint8_t> StreamContents(MemoryStream& stream)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(stream.Size()));
    if (!bytes.empty())
        stream.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
    return bytes;
}
