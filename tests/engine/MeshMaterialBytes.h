#pragma once
// A mesh material read back from the GMAT chunk the mesh writer makes of it.

#include "core/File.h"
#include "core/MemoryFile.h"
#include "engine/MeshMaterial.h"
#include "tools/imd/ImdWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// The material as the mesh reader sees it; a failed open or read fails the test.
inline MeshMaterial ReadWrittenMaterial(const ImdWriter::Material& written)
{
    std::vector<uint8_t> bytes = ImdWriter::MaterialChunk(written).data;
    MemoryFile file;
    MeshMaterial material;
    EXPECT_TRUE(file.OpenBuffer(bytes.data(), static_cast<int32_t>(bytes.size()), kFileRead));
    EXPECT_TRUE(material.Read(file, false));
    return material;
}
