// Feeds arbitrary bytes to the reading of a saved game: its header, then the body
// of its kind from the same stream, as the save manager reads it: the world
// store of a mission save, else the mission-results record of a base save.

#include "core/MemoryStream.h"
#include "game/GameSession.h"
#include "game/MissionResults.h"
#include "game/SaveFileHeader.h"
#include "game/states/GameState.h"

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
    if (header.GetKind() == kStateMission)
    {
        GameSession::ReadFullStorage(in);
        return 0;
    }
    MissionResults results;
    if (results.Load(in))
    {
        MemoryStream out(0);
        results.Save(out);
        results.GetPilotPointsGain("Hero");
    }
    return 0;
}
