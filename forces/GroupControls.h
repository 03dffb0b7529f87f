#pragma once
// The controls of groups and teams. A group's AI control (kind 8, primary)
// keeps the list of flights the group's ships and radars can see: it is marked
// dirty every "GroupVisibleUpdatePeriod" seconds of game time (and the change
// posted as MSG_VISIBLE_CHANGED) and rebuilt by the next question about it;
// every "GroupVisibleListCheckTime" seconds dead entries are purged. It owns
// the radars registered with the group, by radar id. The group's UI control
// (9), the team's AI control (10, which holds the team's colour) and the
// team's UI control (11) do nothing else.
//
// Record of the group's AI control (32-bit little-endian): separator
// 0x0ABCDEF0; visibility timer, dirty flag, purge timer; separator; the count
// of visible flights and each flight's UniqID (0 for an empty entry);
// separator; the count of radars and per radar its id and the radar with its
// class id; separator.

#include "core/CellMap.h"
#include "core/Color.h"
#include "core/GameObjectRef.h"
#include "core/IndexedList.h"
#include "core/StoredVariables.h"
#include "core/VarStruct.h"
#include "core/Vector3.h"
#include "forces/Control.h"

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

class BaseCarcass;
class MapRadarInterface;
class ShipFlight;
class ShipCarcass;
class ShipGroup;

class GroupAIControl final : public ForceControl, public VarStruct
{
public:
    static constexpr int32_t kKind = 8;
    using Radars = std::map<int32_t, std::unique_ptr<MapRadarInterface>>;

    // Dirty, both timers 0, no radars.
    GroupAIControl();
    ~GroupAIControl() override;

    int32_t GetKind() const override { return kKind; }
    int IsKind(const int32_t& kind) const override
    {
        return kind == kKind || kind == ForceControl::kKind ? 1 : 0;
    }

    // The timers: marks the list dirty after its period (posting MSG_VISIBLE_CHANGED to the
    // owner) and purges dead entries after the check time.
    void Update(float dt);
    // The list, rebuilt first when dirty.
    const IndexedList<GameObjectRef>& GetVisibleList();
    // True when the object is a listed flight, or a ship whose flight is listed.
    bool SeesObject(GameObject* object);
    // Clears the list given and appends every live visible flight.
    void CollectVisible(IndexedList<ShipFlight>& list);
    bool IsDirty() const { return m_dirty.Get(); }
    void SetDirty() { m_dirty.Set(true); }
    // Moves whenever the list changes; one count for all controls, so a stamp read from one
    // control never matches another's.
    uint64_t GetVisibleStamp() const { return m_visibleStamp; }

    // Stores the radar under a new id from the game objects' id counter and answers the id.
    int32_t RegisterRadar(std::unique_ptr<MapRadarInterface> radar);
    // Deletes the radar of that id; nothing for an unknown id.
    void UnregisterRadar(int32_t id);
    void ClearRadars();
    const Radars& GetRadars() const { return m_radars; }

    bool Save(StreamOut& out) override;
    // Refused (false) at a wrong separator with what was read kept; false for a count the bytes
    // cannot hold and for a radar of another class (not stored).
    bool Load(StreamIn& in) override;

private:
    ShipGroup* GetGroup() const;
    void Rebuild();
    // Appends the flights of the ships the group's live members see, in the order the members
    // find them, adding each to m_listed.
    void AddFlightsSeenByMembers(ShipGroup& group);
    // Appends the flight of every ship in the list that is not listed yet, adding it to m_listed.
    void AddFlightsOf(IndexedList<BaseCarcass>& objects);
    // Drops the entries of dead flights, and of none unless keepEmpty.
    void Purge(bool keepEmpty);
    void ReleaseVisible();
    // The list changed: its ids are made again when next asked, and its stamp moves.
    void NoteVisibleChanged();
    // The ids of the listed flights, made again from the list after it changed: every ship's AI
    // asks whether its target is seen, so the answer must not walk the list.
    const std::unordered_set<uint32_t>& VisibleIds();

    // A live member's sensor sphere, and a ship it may see, as the rebuild gathers them.
    struct Sensor
    {
        ShipCarcass* ship;
        Vector3 position;
        float length;
    };
    struct Candidate
    {
        ShipCarcass* ship;
        ShipFlight* flight;
        Vector3 position;
        float halfSize;
    };

    // The flights a rebuild has listed so far (never null), by address, asked for every ship the
    // members look at; the table keeps its room between rebuilds, so a question allocates nothing.
    class ListedFlights
    {
    public:
        void Clear() { m_flights.Clear(); }
        bool Contains(const ShipFlight* flight) const { return m_flights.Find(KeyOf(flight)) != nullptr; }
        // Adds the flight; false when it was listed already.
        bool Insert(const ShipFlight* flight)
        {
            const size_t before = m_flights.Size();
            m_flights.Get(KeyOf(flight));
            return m_flights.Size() != before;
        }

    private:
        static uint64_t KeyOf(const ShipFlight* flight) { return reinterpret_cast<uintptr_t>(flight); }

        // A set: only the keys count.
        CellMap<bool> m_flights;
    };

    IndexedList<GameObjectRef> m_visible; // owned references
    // The rebuild's working lists, kept between rebuilds (empty of meaning there) so that they are
    // not allocated again.
    std::vector<Sensor> m_sensors;
    std::vector<Candidate> m_pending;
    ListedFlights m_listed;
    std::unordered_set<uint32_t> m_visibleIds;
    bool m_visibleIdsCurrent = false;
    uint64_t m_visibleStamp = 0;
    StoredFloat m_visibilityTimer{0.0f};
    StoredBool m_dirty{true};
    StoredFloat m_purgeTimer{0.0f};
    Radars m_radars;
};

class GroupUIControl final : public ForceControl, public VarStruct
{
public:
    static constexpr int32_t kKind = 9;

    int32_t GetKind() const override { return kKind; }
    int IsKind(const int32_t& kind) const override
    {
        return kind == kKind || kind == ForceControl::kKind ? 1 : 0;
    }
};

class TeamAIControl final : public ForceControl, public VarStruct
{
public:
    static constexpr int32_t kKind = 10;

    TeamAIControl();

    int32_t GetKind() const override { return kKind; }
    int IsKind(const int32_t& kind) const override
    {
        return kind == kKind || kind == ForceControl::kKind ? 1 : 0;
    }
    const Color& GetColor() const { return m_color.Get(); }

private:
    StoredColor m_color{Color(1.0f, 1.0f, 1.0f, 1.0f)};
};

class TeamUIControl final : public ForceControl, public VarStruct
{
public:
    static constexpr int32_t kKind = 11;

    int32_t GetKind() const override { return kKind; }
    int IsKind(const int32_t& kind) const override
    {
        return kind == kKind || kind == ForceControl::kKind ? 1 : 0;
    }
};
