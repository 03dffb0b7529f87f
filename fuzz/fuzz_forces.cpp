// Feeds arbitrary bytes to a flight's records (the first byte chooses the mission record or the
// minimal one between missions). The minimal record makes its pilots by name from a small pilot
// database and their ships from the ship fuzz targets' databases. A flight whose record loads is
// updated, saved and loaded again into a fresh flight; a mission record written by the game must
// load again. Everything then goes.

#include "core/MemoryStream.h"
#include "forces/ShipFlight.h"
#include "fuzz/ShipWorld.h"
#include "game/GameSession.h"
#include "pilots/PilotManager.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

namespace
{
std::string ForcesPilotEntry(const char* name)
{
    return std::string("<GamePilot name=\"") + name +
           "\"><callsign>c</callsign><full_name>f</full_name><upkeep>1</upkeep><background>b</background>"
           "<face_texture>face</face_texture><sign_texture>sign</sign_texture><piloting>5</piloting><guns>5</"
           "guns>"
           "<rockets>5</rockets><electronic_warfare>5</electronic_warfare><kills>0</kills><points>0</points>"
           "<morale>5</morale><PerkDefines></PerkDefines><mapping_name>m</mapping_name></GamePilot>";
}

void SetUpForcesWorld()
{
    SetUpShipWorld("forces");
    std::ofstream(ScratchRoot::g_folder / "perks.xml") << "<Perks/>";
    std::ofstream(ScratchRoot::g_folder / "pilots.xml")
        << "<Pilots>" << ForcesPilotEntry("Ace") << ForcesPilotEntry("Bolt") << "</Pilots>";
    PilotManager* pilots = g_Root->Set(std::make_unique<PilotManager>());
    pilots->LoadPerkXML("perks.xml");
    pilots->LoadPilotXML("pilots.xml");
}

bool LoadFlight(ShipFlight& flight, StreamIn& in, bool minimal)
{
    return minimal ? flight.MinimalLoadState(in) : flight.LoadState(in);
}

void Dispose(ShipFlight* flight)
{
    flight->KillAll();
    flight->Kill();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = (SetUpForcesWorld(), true);
    static_cast<void>(ready);
    if (size < 1 || size > 1u << 16)
        return 0;
    const bool minimal = (data[0] & 1) != 0;
    MemoryStream in(0);
    in.Write(data + 1, static_cast<unsigned>(size - 1));
    auto* flight = new ShipFlight();
    if (LoadFlight(*flight, in, minimal))
    {
        flight->Update(1.0f / 30.0f);
        MemoryStream saved(0);
        const bool written = minimal ? flight->MinimalSaveState(saved) : flight->SaveState(saved);
        auto* copy = new ShipFlight();
        // A minimal record may name a pilot whose own record failed; a mission record the game
        // wrote always loads.
        if (!LoadFlight(*copy, saved, minimal) && written && !minimal)
            __builtin_trap();
        Dispose(copy);
    }
    Dispose(flight);
    EmptyGameTrash();
    return 0;
}
