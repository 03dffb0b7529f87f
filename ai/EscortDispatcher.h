#pragma once
// The registry of the ships escorting one carcass. Each escorter registers with
// the size it needs and asks, every tick, where its place is and how fast that
// place moves. The places come from the mission's Lua function
// "escortDispatcher" in the owner's frame and are turned into world coordinates
// here, so a mission can arrange its escorts freely.
//
// Stream record: the number of entries (int32), then for each entry in ascending
// id order the id (int32) and the size (float). The owner is not saved.

#include "core/Serializable.h"
#include "core/Vector3.h"

#include <cstdint>
#include <map>

class BaseCarcass;

// Drawn from the game objects' UniqID counter, so it never equals another id.
using EscorterID = int32_t;

class EscortDispatcher : public Serializable
{
public:
    EscortDispatcher() = default;
    EscortDispatcher(const EscortDispatcher&) = delete;
    EscortDispatcher& operator=(const EscortDispatcher&) = delete;

    // The carcass the places are relative to; null while there is none.
    void SetOwner(BaseCarcass* owner) { m_owner = owner; }
    BaseCarcass* GetOwner() const { return m_owner; }

    // Takes the next id of the counter and keeps the size under it.
    virtual EscorterID Register(float size);
    // Forgets the id; nothing when it is not registered.
    virtual void Unregister(EscorterID id);
    // The escorter's world place and the owner's velocity; both stay unwritten without an owner.
    virtual void QueryEscorterPositionAndVelocity(EscorterID id, Vector3* position, Vector3* velocity);

    // The id's place in ascending id order; -1, logged, for an id that is not registered.
    int32_t GetEscorterIndex(EscorterID id) const;
    int32_t GetCount() const { return static_cast<int32_t>(m_escorters.size()); }

    // False when a transfer failed; a count the stream cannot hold fails the load with nothing kept.
    bool SaveState(StreamOut& out) override;
    bool LoadState(StreamIn& in) override;

private:
    BaseCarcass* m_owner = nullptr;
    std::map<EscorterID, float> m_escorters;
};
