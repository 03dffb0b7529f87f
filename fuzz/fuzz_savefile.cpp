// Feeds arbitrary bytes to the reading of a saved game: its header, then a
// mission-results record from the same stream, as a base save holds it.

#include "core/MemoryStream.h"
#include "game/MissionResults.h"
#include "game/SaveFileHeader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1u << 20)
        return 0;
    MemoryStream in(0);
    in.Write(data, static_cast<unsigned>(size));
    SaveFileHeader header;
    if (header.LoadFromStream(in))
        header.FormatFileTime();
    MissionResults results;
    if (results.Load(in))
    {
        MemoryStream out(0);
        results.Save(out);
        results.GetPilotPointsGain("Hero");
    }
    return 0;
}
