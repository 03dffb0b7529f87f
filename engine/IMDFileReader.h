#pragma once
// The reader of ".imd" meshes: a "LIBF" chunk file of version "IDFM". It checks the
// version and hands each chunk to the handler of its kind; the mesh object that
// derives from it supplies the handlers and so reads its own file. Only the GNFO
// chunk holds further chunks; unknown chunks are skipped.

#include "core/ChunkFileReader.h"

#include <cstdint>

class File;

class IMDFileReader : public ChunkFileReader
{
public:
    // The bytes "IDFM" read as a little-endian word.
    static constexpr uint32_t kVersion = 0x4D464449;

    // The chunk ids, each the little-endian word of its four letters.
    static constexpr uint32_t kGNFO = 0x4F464E47;
    static constexpr uint32_t kGVTX = 0x58545647;
    static constexpr uint32_t kGMAT = 0x54414D47;
    static constexpr uint32_t kGNIN = 0x4E494E47;
    static constexpr uint32_t kGREF = 0x46455247;
    static constexpr uint32_t kGBND = 0x444E4247;
    static constexpr uint32_t kGELP = 0x504C4547;

    ~IMDFileReader() override = default;

protected:
    // True exactly for the "IDFM" version.
    bool CheckVersion(uint32_t version) override;
    // Runs the handler of the id (GNFO then reads the rest of its body as chunks); true for other ids.
    bool OnChunk(uint32_t id, uint32_t third, File& body) override;

    // Each handler reads one chunk body from its start; false fails the whole file.
    virtual bool OnGNFO(File& body) = 0;
    virtual bool OnGVTX(File& body) = 0;
    virtual bool OnGMAT(File& body) = 0;
    virtual bool OnGNIN(File& body) = 0;
    virtual bool OnGREF(File& body) = 0;
    virtual bool OnGBND(File& body) = 0;
    virtual bool OnGELP(File& body) = 0;
};
