/*
 * Keeps the escorters of an owner with their sizes and asks a script where one of them should fly.
 * Register hands out the id that the other calls take; a query turns it into an index, passes that
 * on with the owner's size and the largest escorter's, and turns the answer into a world position.
 * The owner is not part of the record.
 */
#include "ai/EscortDispatcher.h"

#include "core/Log.h"
#include "core/Stream.h"
#include "core/UniqID.h"
#include "script/ScriptParam.h"
#include "ships/hulls/BaseCarcass.h"

#include <algorithm>

namespace
{
// One entry of the record: the id and the size.
constexpr int64_t kEscortEntryBytes = 8;
} // namespace

EscorterID EscortDispatcher::Register(float size)
{
    const auto id = static_cast<EscorterID>(UniqID::Next().Get());
    m_escorters[id] = size;
    return id;
}

void EscortDispatcher::Unregister(EscorterID id)
{
    m_escorters.erase(id);
}

int32_t EscortDispatcher::GetEscorterIndex(EscorterID id) const
{
    const auto found = m_escorters.find(id);
    if (found == m_escorters.end())
    {
        LogError("EscortDispatcher::GetEscorterIndex(EscorterID id) : requiested id is not regidtered\n");
        return -1;
    }
    // The index is the entry's place in the container's order, not a fixed slot: when an entry
    // before it is unregistered, index 2 becomes 1 and the script may place that escorter
    // elsewhere.
    return static_cast<int32_t>(std::distance(m_escorters.begin(), found));
}

// Without an owner both outputs stay untouched, so a caller must give them values beforehand.
// Either pointer may be null.
void EscortDispatcher::QueryEscorterPositionAndVelocity(EscorterID id, Vector3* position, Vector3* velocity)
{
    if (m_owner == nullptr)
    {
        LogError("EscortDispatcher::QueryEscorterPositionAndVelocity() : owner is NULL\n");
        return;
    }
    float largest = 0.0f;
    for (const auto& [escorter, size] : m_escorters)
        largest = std::max(largest, size);
    ScriptParam call("escortDispatcher", 3, 1);
    call.PushNumber(m_owner->GetSize());
    call.PushNumber(largest);
    call.PushNumber(static_cast<float>(GetEscorterIndex(id)));
    call.Execute();
    Vector3 place = call.GetVector3(1);
    // The script may have taken the owner away.
    if (m_owner == nullptr)
    {
        LogError("EscortDispatcher::QueryEscorterPositionAndVelocity(..) : no owner present\n");
        return;
    }
    // The script answers relative to the owner's axes, so the offset is rotated before the owner's
    // position is added.
    m_owner->GetOrientation().Rotate(place);
    if (position != nullptr)
        *position = m_owner->GetPosition() + place;
    if (velocity != nullptr)
        *velocity = m_owner->GetPhysicsVelocity();
}

bool EscortDispatcher::SaveState(StreamOut& out)
{
    bool written = out.WriteInt32(static_cast<int32_t>(m_escorters.size()));
    for (const auto& [id, size] : m_escorters)
    {
        written = out.WriteInt32(id) && written;
        written = out.WriteFloat(size) && written;
    }
    return written;
}

bool EscortDispatcher::LoadState(StreamIn& in)
{
    m_escorters.clear();
    int32_t count = 0;
    // Checked against the bytes left before looping, so a damaged count cannot cause a huge loop:
    // 20 bytes left allow 20 / 8 = 2 entries, and a count of 3 fails with the list empty.
    if (!in.ReadInt32(count) || count < 0 || count > in.BytesLeft() / kEscortEntryBytes)
        return false;
    bool read = true;
    for (int32_t i = 0; i < count; ++i)
    {
        int32_t id = 0;
        float size = 0.0f;
        const bool entryRead = in.ReadInt32(id) && in.ReadFloat(size);
        if (entryRead)
        {
            m_escorters[id] = size;
            // Ids registered after the load stay fresh.
            if (id > 0)
                UniqID::RaiseCounter(static_cast<uint32_t>(id));
        }
        read = read && entryRead;
    }
    return read;
}
