#pragma once
// What the player's team gained in the last mission: money before and after, the
// exit code, the highest mission level reached, the pirate bounty and the stock
// sale the results screen counts, and every pilot's points at the mission's start
// and end. The game holds one for the whole run; a save made on the base stores it
// with the player's team.

#include "core/Serializable.h"
#include "core/String.h"

#include <cstdint>
#include <map>

// The fixed block of the record, stored as its 18 values in this order.
struct AftermathInfoStruct
{
    int32_t moneyAtStart = 0;
    int32_t moneyAtEnd = 0;
    // 0 while not counted yet; the results screen counts each once.
    int32_t stockIncome = 0;
    int32_t bountyTotal = 0;
    int32_t unused = 0;
    int32_t exitCode = 0;
    // Only ever grows.
    int32_t highestMissionLevel = 0;
    // 1 once a mission has ended: the results flag, which the main menu clears.
    int32_t missionEnded = 0;
    int32_t hasNextMission = 0;
    // Per pirate kind: rookie, tough, captain.
    int32_t pirateBounty[3] = {};
    int32_t piratePrice[3] = {};
    int32_t pirateCount[3] = {};
};
static_assert(sizeof(AftermathInfoStruct) == 72, "the block is stored as 18 int32 values");

class MissionResults final : public Serializable
{
public:
    // Pilot's full name to points, ordered by the names' bytes.
    using PilotPoints = std::map<String, float>;

    // A mission begins: the counted amounts are cleared, the money and the pilots' points taken
    // (entries of other names stay).
    void RecordStart(int32_t money, const PilotPoints& points);
    // A mission ends with the team's money, the mission's exit code, its "mission_level" and
    // whether it names a next mission; the pilots' end points are taken.
    void RecordEnd(int32_t money, int32_t exitCode, int32_t missionLevel, bool hasNextMission,
                   const PilotPoints& points);
    // The pilot's end points less his start points, each cut to an integer (a missing entry
    // counts 0).
    int32_t GetPilotPointsGain(const String& fullName) const;

    // The block, then the end and the start points; false, after the log entry, when any write
    // failed.
    bool Save(StreamOut& out) const;
    // Reads what Save wrote; false, after the log entry, at the first failed read or for a
    // count the bytes left cannot hold. The maps are emptied first.
    bool Load(StreamIn& in);
    bool SaveState(StreamOut& out) override { return Save(out); }
    bool LoadState(StreamIn& in) override { return Load(in); }

    AftermathInfoStruct m_info;
    PilotPoints end_pilots_points_info;
    PilotPoints start_pilots_points_info;
};
