/*
 * Accepts a single mesh version and passes each known chunk to its handler, whose failure becomes
 * the result.
 */
#include "engine/IMDFileReader.h"

#include "core/File.h"

bool IMDFileReader::CheckVersion(uint32_t version)
{
    return version == kVersion;
}

bool IMDFileReader::OnChunk(uint32_t id, uint32_t, File& body)
{
    switch (id)
    {
    case kGNFO:
        // OnGNFO must stop at the first nested chunk, where ReadChunks goes on.
        return OnGNFO(body) && ReadChunks(body);
    case kGVTX:
        return OnGVTX(body);
    case kGMAT:
        return OnGMAT(body);
    case kGNIN:
        return OnGNIN(body);
    case kGREF:
        return OnGREF(body);
    case kGBND:
        return OnGBND(body);
    case kGELP:
        return OnGELP(body);
    default:
        return true;
    }
}
