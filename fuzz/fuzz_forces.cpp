// Feeds arbitrary bytes to a record of the forces, the first byte choosing which: 2 the
// diplomacy's relations, any other a flight's records (bit 0 choosing the mission record or the
// minimal one between missions). Relations that load are saved, loaded into a fresh manager and
// must save again byte for byte. The minimal record makes its pilots by name from a small pilot
// database and their ships from the ship fuzz targets' databases. A flight whose record loads is
// updated, saved and loaded again into a fresh flight; a mission record written by the game must
// load again. Everything then goes.

#include "core/MemoryStream.h"
#include "forces/DiplomacyManager.h"
#include "forces/ShipFlight.h"
#include "fuzz/ShipWorld.h"
#include "game/GameSession.h"
#include "pilots/PilotManager.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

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

constexpr uint8_t kDiplomacyRecord = 2;

std::vector<uint8_t> Contents(MemoryStream& stream)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(stream.Size()));
    if (!bytes.empty())
        stream.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
    return bytes;
}

void FuzzDiplomacy(MemoryStream& in)
{
    DiplomacyManager diplomacy;
    if (!diplomacy.Load(in))
        return;
    MemoryStream saved(0);
    if (!diplomacy.Save(saved))
        __builtin_trap();
    const std::vector<uint8_t> bytes = Contents(saved);
    MemoryStream again(0);
    again.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
    DiplomacyManager copy;
    MemoryStream resaved(0);
    if (!copy.Load(again) || !copy.Save(resaved) || Contents(resaved) != bytes)
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = (SetUpForcesWorld(), true);
    static_cast<void>(ready);
    if (size < 1 || size > 1u << 16)
        return 0;
    MemoryStream in(0);
    in.Write(data + 1, static_cast<unsigned>(size - 1));
    if (data[0] == kDiplomacyRecord)
    {
        FuzzDiplomacy(in);
        return 0;
    }
    const bool minimal = (data[0] & 1) != 0;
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
