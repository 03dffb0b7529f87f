// Feeds arbitrary bytes to a record of the forces, the first byte choosing which: 2 the
// diplomacy's relations, 3 a group's AI control (with a radar class of its own), 4 and 5 a
// group's mission and minimal records, 6 and 7 a team's, 8 and 9 the player's team's, 10 the
// player's message history, 11 the team manager's, any other a flight's records (bit 0
// choosing the mission record or the minimal one between missions). Relations, controls,
// histories and team managers that load are saved, loaded into a fresh object and must save
// again byte for byte; groups and teams that load are updated, saved and loaded again. The
// minimal record makes its pilots by name from a small pilot database and their ships from the
// ship fuzz targets' databases. A flight whose record loads is updated, saved and loaded again
// into a fresh flight; a mission record written by the game must load again. Everything then
// goes.

#include "core/ClassFactory.h"
#include "core/ClassRegistry.h"
#include "core/MemoryStream.h"
#include "forces/DiplomacyManager.h"
#include "forces/GamePlayer.h"
#include "forces/GameTeam.h"
#include "forces/GroupControls.h"
#include "forces/ShipFlight.h"
#include "forces/ShipGroup.h"
#include "forces/TeamManager.h"
#include "forces/TextHistory.h"
#include "fuzz/ShipWorld.h"
#include "fuzz/StreamContents.h"
#include "game/GameSession.h"
#include "interface/MapRadarInterface.h"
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

// A radar whose record is one float; the game's radars come later.
class FuzzRadar final : public MapRadarInterface
{
public:
    static const ClassID& GetStaticClassID()
    {
        static const ClassID id(9990);
        return id;
    }
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    bool IsKindOf(const ClassID& id) const override
    {
        return id == GetStaticClassID() || MapRadarInterface::IsKindOf(id);
    }
    bool SaveState(StreamOut& out) override { return out.WriteFloat(m_value); }
    bool LoadState(StreamIn& in) override { return in.ReadFloat(m_value); }
    void CollectDetected(IndexedList<BaseCarcass>&) override {}

private:
    float m_value = 0.0f;
};
const ClassRegistrar kFuzzRadarRow(9990, "FuzzRadar", 181);
const ClassFactoryRegistrar kFuzzRadarCreator(ClassID(9990), &CreateNew<FuzzRadar>);

void Dispose(ShipFlight* flight)
{
    flight->KillAll();
    flight->Kill();
}

// The flights' ships and pilots go with their group.
void Dispose(ShipGroup* group)
{
    IndexedList<ShipFlight> flights;
    group->CollectFlights(flights);
    for (auto it = flights.Begin(); it != flights.End(); ++it)
        (*it)->KillAll();
    group->Kill();
}

void Dispose(GameTeam* team)
{
    for (auto it = team->GroupsBegin(); it != team->GroupsEnd(); ++it)
    {
        GameObject* group = (*it)->Peek();
        if (group != nullptr && !group->IsDead())
            Dispose(static_cast<ShipGroup*>(group));
    }
    team->Kill();
}

constexpr uint8_t kDiplomacyRecord = 2;
constexpr uint8_t kGroupControlRecord = 3;
constexpr uint8_t kGroupRecord = 4;
constexpr uint8_t kGroupMinimalRecord = 5;
constexpr uint8_t kTeamRecord = 6;
constexpr uint8_t kTeamMinimalRecord = 7;
constexpr uint8_t kPlayerRecord = 8;
constexpr uint8_t kPlayerMinimalRecord = 9;
constexpr uint8_t kHistoryRecord = 10;
constexpr uint8_t kTeamManagerRecord = 11;

// A record that loads saves, loads into a fresh object and saves again byte for byte.
template <class Record> void FuzzRoundTrip(MemoryStream& in)
{
    Record record;
    if (!record.Load(in))
        return;
    MemoryStream saved(0);
    if (!record.Save(saved))
        __builtin_trap();
    const std::vector<uint8_t> bytes = StreamContents(saved);
    MemoryStream again(0);
    again.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
    Record copy;
    MemoryStream resaved(0);
    if (!copy.Load(again) || !copy.Save(resaved) || StreamContents(resaved) != bytes)
        __builtin_trap();
}

// A group or team whose record loads is updated, saved and loaded into a fresh one.
template <class Force> void FuzzForce(MemoryStream& in, bool minimal)
{
    auto* force = new Force();
    const bool loaded = minimal ? force->MinimalLoadState(in) : force->LoadState(in);
    if (loaded)
    {
        force->UpdatePass2(1.0f / 30.0f);
        MemoryStream saved(0);
        if (minimal ? force->MinimalSaveState(saved) : force->SaveState(saved))
        {
            auto* copy = new Force();
            if (minimal ? copy->MinimalLoadState(saved) : copy->LoadState(saved))
                copy->UpdatePass2(1.0f / 30.0f);
            Dispose(copy);
        }
    }
    Dispose(force);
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
    switch (data[0])
    {
    case kDiplomacyRecord:
        FuzzRoundTrip<DiplomacyManager>(in);
        return 0;
    case kGroupControlRecord:
        FuzzRoundTrip<GroupAIControl>(in);
        return 0;
    case kGroupRecord:
    case kGroupMinimalRecord:
        FuzzForce<ShipGroup>(in, data[0] == kGroupMinimalRecord);
        EmptyGameTrash();
        return 0;
    case kTeamRecord:
    case kTeamMinimalRecord:
        FuzzForce<GameTeam>(in, data[0] == kTeamMinimalRecord);
        EmptyGameTrash();
        return 0;
    case kPlayerRecord:
    case kPlayerMinimalRecord:
        FuzzForce<GamePlayer>(in, data[0] == kPlayerMinimalRecord);
        EmptyGameTrash();
        return 0;
    case kHistoryRecord:
        FuzzRoundTrip<TextHistory>(in);
        return 0;
    case kTeamManagerRecord:
        FuzzRoundTrip<TeamManager>(in);
        return 0;
    default:
        break;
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
