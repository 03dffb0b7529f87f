/*
 * Records money, exit code and pilot points at the two ends of a mission, works out a pilot's gain
 * and streams the whole record. RecordStart and RecordEnd fill separate point maps, and the gain
 * is computed from both on request rather than stored. Save and Load go through paired helpers
 * that must agree on the order: block, end points, start points.
 */
#include "game/MissionResults.h"

#include "core/Log.h"
#include "core/Stream.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>

namespace
{
// The smallest entry: an empty name's length and the points.
constexpr int64_t kSmallestEntry = 8;

// The block's values in their stored order.
std::array<int32_t*, 18> Fields(AftermathInfoStruct& info)
{
    // Saving and loading both walk this list, so its order is the stored layout; moving an entry
    // would make existing saves load into the wrong fields. The pointers last only as long as the
    // struct passed in.
    return {&info.moneyAtStart,   &info.moneyAtEnd,      &info.stockIncome,         &info.bountyTotal,
            &info.unused,         &info.exitCode,        &info.highestMissionLevel, &info.missionEnded,
            &info.hasNextMission, &info.pirateBounty[0], &info.pirateBounty[1],     &info.pirateBounty[2],
            &info.piratePrice[0], &info.piratePrice[1],  &info.piratePrice[2],      &info.pirateCount[0],
            &info.pirateCount[1], &info.pirateCount[2]};
}

// Takes the block by value because Fields needs a writable struct, which the const Save cannot
// lend.
bool SaveBlock(AftermathInfoStruct info, StreamOut& out)
{
    for (const int32_t* value : Fields(info))
        if (!out.WriteInt32(*value))
            return false;
    return true;
}

bool LoadBlock(AftermathInfoStruct& info, StreamIn& in)
{
    // Reading into a local means a failure part way leaves the caller's block as it was.
    AftermathInfoStruct read;
    for (int32_t* value : Fields(read))
        if (!in.ReadInt32(*value))
            return false;
    info = read;
    return true;
}

bool SavePoints(const MissionResults::PilotPoints& points, StreamOut& out)
{
    if (!out.WriteInt32(static_cast<int32_t>(points.size())))
        return false;
    for (const auto& [name, value] : points)
        if (!out.WriteString(name) || !out.WriteFloat(value))
            return false;
    return true;
}

bool LoadPoints(MissionResults::PilotPoints& points, StreamIn& in)
{
    int32_t count = 0;
    // Bounds the count before the loop: with 100 bytes left, 100 / 8 allows 12 entries, so 13 is
    // refused.
    if (!in.ReadInt32(count) || count < 0 || count > in.BytesLeft() / kSmallestEntry)
        return false;
    for (int32_t i = 0; i < count; ++i)
    {
        String name;
        float value = 0.0f;
        if (!in.ReadString(name) || !in.ReadFloat(value))
            return false;
        // A name repeated in the stream keeps its last value.
        points[name] = value;
    }
    return true;
}

// The points, cut to an integer; a save may hold any float, so NaN counts 0 and the rest stays
// within the int range, where the difference of two still fits the wider type.
int64_t PointsOf(const MissionResults::PilotPoints& points, const String& name)
{
    const auto found = points.find(name);
    if (found == points.end() || std::isnan(found->second))
        return 0;
    // 2 to the power of 31, which a float holds exactly. Infinities land on the limits, and the
    // cast drops the fraction towards zero: 12.9 gives 12 and -12.9 gives -12.
    constexpr float kLimit = 2147483648.0f;
    return static_cast<int64_t>(std::clamp(found->second, -kLimit, kLimit));
}
} // namespace

// The ended flag, the highest level and the end values keep what the previous mission left until
// RecordEnd writes them.
void MissionResults::RecordStart(int32_t money, const PilotPoints& points)
{
    m_info.stockIncome = 0;
    m_info.bountyTotal = 0;
    std::fill(std::begin(m_info.pirateBounty), std::end(m_info.pirateBounty), 0);
    std::fill(std::begin(m_info.piratePrice), std::end(m_info.piratePrice), 0);
    std::fill(std::begin(m_info.pirateCount), std::end(m_info.pirateCount), 0);
    m_info.moneyAtStart = money;
    for (const auto& [name, value] : points)
        start_pilots_points_info[name] = value;
}

void MissionResults::RecordEnd(int32_t money, int32_t exitCode, int32_t missionLevel, bool hasNextMission,
                               const PilotPoints& points)
{
    m_info.missionEnded = 1;
    // With 5 recorded, ending a mission of level 3 leaves 5.
    m_info.highestMissionLevel = std::max(m_info.highestMissionLevel, missionLevel);
    m_info.moneyAtEnd = money;
    m_info.exitCode = exitCode;
    m_info.hasNextMission = hasNextMission ? 1 : 0;
    for (const auto& [name, value] : points)
        end_pilots_points_info[name] = value;
}

int32_t MissionResults::GetPilotPointsGain(const String& fullName) const
{
    // Each side is cut before the subtraction, so going from 10.9 to 12.1 gives 12 - 10 = 2.
    // Limits of opposite sign differ by 4294967296, hence the 64-bit type; the clamp then brings
    // that to INT32_MAX.
    const int64_t gain =
        PointsOf(end_pilots_points_info, fullName) - PointsOf(start_pilots_points_info, fullName);
    return static_cast<int32_t>(std::clamp<int64_t>(gain, INT32_MIN, INT32_MAX));
}

bool MissionResults::Save(StreamOut& out) const
{
    // A record whose counts disagree with its entries would load wrongly, so any failed write
    // fails the whole save.
    if (!SaveBlock(m_info, out))
    {
        LogError("Ошибка сохранения AftermathInfo!\n");
        return false;
    }
    if (!SavePoints(end_pilots_points_info, out))
    {
        LogError("Ошибка сохранения информации о пилотах end_pilots_points_info AftermathInfo!\n");
        return false;
    }
    if (!SavePoints(start_pilots_points_info, out))
    {
        LogError("Ошибка сохранения информации о пилотах start_pilots_points_info AftermathInfo!\n");
        return false;
    }
    return true;
}

bool MissionResults::Load(StreamIn& in)
{
    // LoadPoints adds to the map it is given, so names from the record held before would otherwise
    // survive.
    end_pilots_points_info.clear();
    start_pilots_points_info.clear();
    // A stream out of step would only read junk, so the first failed read ends the load.
    if (!LoadBlock(m_info, in))
    {
        LogError("Ошибка загрузки AftermathInfoStruct!\n");
        return false;
    }
    if (!LoadPoints(end_pilots_points_info, in))
    {
        LogError("Ошибка загрузки информации о пилотах end_pilots_points_info AftermathInfo!\n");
        return false;
    }
    // A failure here leaves the block and the end points already replaced, along with the start
    // points read so far.
    if (!LoadPoints(start_pilots_points_info, in))
    {
        LogError("Ошибка загрузки информации о пилотах start_pilots_points_info AftermathInfo!\n");
        return false;
    }
    return true;
}
