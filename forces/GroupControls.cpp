#include "forces/GroupControls.h"

#include "ai/AIParameters.h"
#include "core/Serializable.h"
#include "core/Stream.h"
#include "forces/ShipFlight.h"
#include "forces/ShipGroup.h"
#include "game/Root.h"
#include "interface/MapRadarInterface.h"
#include "ships/hulls/ShipCarcass.h"
#include "ships/physics/CollisionManager.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace
{
// The fewest bytes a visible flight (its UniqID) and a radar (its id and class id) take.
constexpr int64_t kMinVisibleBytes = 4;
constexpr int64_t kMinRadarBytes = 8;

bool ReadSeparatorWord(StreamIn& in)
{
    uint32_t word = 0;
    return in.ReadUInt32(word) && word == Serializable::kSeparator;
}

// The flight of the object: a flight itself, or a ship's; null for anything else.
ShipFlight* FlightOfObject(GameObject* object)
{
    if (ShipCarcass* ship = RTTI_cast<ShipCarcass>(object))
        return ship->GetFlight();
    return RTTI_cast<ShipFlight>(object);
}
} // namespace

// GroupAIControl.

GroupAIControl::GroupAIControl()
{
    NoteVisibleChanged();
    AddVariable(m_visibilityTimer, "");
    AddVariable(m_dirty, "");
    AddVariable(m_purgeTimer, "");
}

GroupAIControl::~GroupAIControl()
{
    ReleaseVisible();
}

ShipGroup* GroupAIControl::GetGroup() const
{
    return static_cast<ShipGroup*>(GetOwner());
}

void GroupAIControl::ReleaseVisible()
{
    m_visible.DeleteAllRefs();
    NoteVisibleChanged();
}

void GroupAIControl::NoteVisibleChanged()
{
    static uint64_t lastStamp = 0;
    m_visibleIdsCurrent = false;
    m_visibleStamp = ++lastStamp;
}

const std::unordered_set<uint32_t>& GroupAIControl::VisibleIds()
{
    if (!m_visibleIdsCurrent)
    {
        m_visibleIds.clear();
        // An entry still waiting for its object (a load not yet bound) makes the ids again next time.
        bool complete = true;
        for (auto it = m_visible.Begin(); it != m_visible.End(); ++it)
        {
            if (const GameObject* flight = (*it)->Peek())
                m_visibleIds.insert(flight->GetUniqID().Get());
            else
                complete = false;
        }
        m_visibleIdsCurrent = complete;
    }
    return m_visibleIds;
}

void GroupAIControl::Update(float dt)
{
    const AIParameters* parameters = g_AIParameters;
    const float period = parameters != nullptr ? parameters->m_groupVisibleUpdatePeriod : 0.5f;
    const float checkTime = parameters != nullptr ? parameters->m_groupVisibleListCheckTime : 1.0f;
    if (!m_dirty.Get())
    {
        m_visibilityTimer.Set(m_visibilityTimer.Get() + dt);
        if (m_visibilityTimer.Get() >= period)
        {
            m_visibilityTimer.Set(0.0f);
            m_dirty.Set(true);
            if (ControlPair* owner = GetOwner())
            {
                ForceMessage message(ForceMessage::MSG_VISIBLE_CHANGED);
                owner->ProcessMessage(&message);
            }
        }
    }
    m_purgeTimer.Set(m_purgeTimer.Get() + dt);
    if (m_purgeTimer.Get() >= checkTime)
    {
        m_purgeTimer.Set(0.0f);
        Purge(false);
    }
}

void GroupAIControl::Purge(bool keepEmpty)
{
    for (int32_t i = m_visible.GetCount() - 1; i >= 0; --i)
    {
        const GameObject* flight = m_visible.GetItem(i)->Peek();
        if (flight == nullptr ? !keepEmpty : flight->IsDead())
        {
            delete m_visible.RemoveAt(i);
            NoteVisibleChanged();
        }
    }
}

void GroupAIControl::AddFlightsOf(IndexedList<BaseCarcass>& objects)
{
    for (auto it = objects.Begin(); it != objects.End(); ++it)
    {
        ShipCarcass* ship = RTTI_cast<ShipCarcass>(*it);
        ShipFlight* flight = ship != nullptr ? ship->GetFlight() : nullptr;
        if (flight != nullptr && m_listed.Insert(flight))
        {
            m_visible.Append(new GameObjectRef(flight));
            NoteVisibleChanged();
        }
    }
}

void GroupAIControl::Rebuild()
{
    m_dirty.Set(false);
    m_purgeTimer.Set(0.0f);
    ReleaseVisible();
    m_listed.Clear();
    if (ShipGroup* group = GetGroup())
        AddFlightsSeenByMembers(*group);
    IndexedList<BaseCarcass> seen;
    for (auto& [id, radar] : m_radars)
    {
        seen.Clear();
        radar->CollectDetected(seen);
        AddFlightsOf(seen);
    }
}

void GroupAIControl::AddFlightsSeenByMembers(ShipGroup& group)
{
    // Each live member in turn adds the flights its sensors find, as FilterVisibleShips finds them.
    // The hulls are fetched once for all members, and a member looks only at the ships of
    // flights not listed yet: members mostly see the same ships.
    std::vector<Sensor>& sensors = m_sensors;
    sensors.clear();
    group.ForEachLiveFlight(
        [&sensors](ShipFlight& flight)
        {
            for (auto member = flight.ShipsBegin(); member != flight.ShipsEnd(); ++member)
            {
                ShipCarcass* ship = (*member)->GetShip();
                if (ship->IsActive() && !ship->IsDead())
                    sensors.push_back({ship, ship->GetPosition(), ship->GetSensorLength()});
            }
        });
    CollisionManager* collision = Root::Find<CollisionManager>();
    if (sensors.empty() || collision == nullptr)
        return;

    // One sphere around every member's sensor sphere; the margin covers rounding.
    Vector3 centre = Vector3::kZero;
    for (const Sensor& sensor : sensors)
        centre += sensor.position;
    centre = centre * (1.0f / static_cast<float>(sensors.size()));
    float radius = 0.0f;
    for (const Sensor& sensor : sensors)
        radius = std::max(radius, (sensor.position - centre).Length() + sensor.length);
    radius = radius * 1.001f + 1.0f;

    std::vector<Candidate>& pending = m_pending;
    pending.clear();
    collision->VisitCarcassesInSphere(radius, centre,
                                      [&pending](BaseCarcass& carcass)
                                      {
                                          ShipCarcass* ship = RTTI_cast<ShipCarcass>(&carcass);
                                          ShipFlight* flight = ship != nullptr ? ship->GetFlight() : nullptr;
                                          if (flight != nullptr)
                                              pending.push_back({ship, flight, ship->GetPosition(),
                                                                 ship->GetSize() * 0.5f});
                                      });
    for (const Sensor& sensor : sensors)
    {
        // The flights this member sees join the list in the order its sweep meets their ships.
        bool added = false;
        for (const Candidate& candidate : pending)
        {
            // The sphere query's own reach test, for this member's sensor sphere.
            const float reach = candidate.halfSize + sensor.length;
            if ((candidate.position - sensor.position).LengthSq() > reach * reach)
                continue;
            if (m_listed.Contains(candidate.flight))
            {
                // A flight this sweep has listed needs no sensor test. The ship's signature is still
                // read as the test reads it: a ship keeps the first one it works out until its
                // next update.
                candidate.ship->GetSignature();
                continue;
            }
            if (sensor.ship->CanSee(candidate.ship))
            {
                m_listed.Insert(candidate.flight);
                m_visible.Append(new GameObjectRef(candidate.flight));
                added = true;
            }
        }
        if (added)
        {
            NoteVisibleChanged();
            std::erase_if(pending,
                          [this](const Candidate& candidate) { return m_listed.Contains(candidate.flight); });
        }
    }
}

const IndexedList<GameObjectRef>& GroupAIControl::GetVisibleList()
{
    if (m_dirty.Get())
        Rebuild();
    return m_visible;
}

bool GroupAIControl::SeesObject(GameObject* object)
{
    // A ship is seen when its flight is: the list holds flights.
    ShipFlight* flight = FlightOfObject(object);
    if (flight == nullptr || flight->IsDead())
        return false;
    GetVisibleList();
    // Ids are never given twice, so a listed id is this very flight.
    return VisibleIds().contains(flight->GetUniqID().Get());
}

void GroupAIControl::CollectVisible(IndexedList<ShipFlight>& list)
{
    const IndexedList<GameObjectRef>& visible = GetVisibleList();
    list.Clear();
    for (auto it = visible.Begin(); it != visible.End(); ++it)
    {
        if (GameObject* flight = (*it)->Get())
            list.Append(static_cast<ShipFlight*>(flight));
    }
}

int32_t GroupAIControl::RegisterRadar(std::unique_ptr<MapRadarInterface> radar)
{
    // Radar ids come from the game objects' counter, so no radar shares an id with an object.
    const auto id = static_cast<int32_t>(UniqID::Next().Get());
    m_radars[id] = std::move(radar);
    return id;
}

void GroupAIControl::UnregisterRadar(int32_t id)
{
    m_radars.erase(id);
}

void GroupAIControl::ClearRadars()
{
    m_radars.clear();
}

bool GroupAIControl::Save(StreamOut& out)
{
    Serializable::WriteSeparator(out);
    if (!VarStruct::Save(out))
        return false;
    bool ok = Serializable::WriteSeparator(out);
    // An empty entry (a loaded id of no object) is written as 0.
    Purge(true);
    ok = out.WriteInt32(m_visible.GetCount()) && ok;
    for (auto it = m_visible.Begin(); it != m_visible.End(); ++it)
        ok = (*it)->Save(out) && ok;
    ok = Serializable::WriteSeparator(out) && ok;
    ok = out.WriteInt32(static_cast<int32_t>(m_radars.size())) && ok;
    for (auto& [id, radar] : m_radars)
    {
        ok = out.WriteInt32(id) && ok;
        ok = Serializable::SaveWithClassID(*radar, out) && ok;
    }
    return Serializable::WriteSeparator(out) && ok;
}

bool GroupAIControl::Load(StreamIn& in)
{
    if (!ReadSeparatorWord(in) || !VarStruct::Load(in) || !ReadSeparatorWord(in))
        return false;
    int32_t count = 0;
    if (!in.ReadCount(count, kMinVisibleBytes))
        return false;
    ReleaseVisible();
    bool ok = true;
    for (int32_t i = 0; i < count; ++i)
    {
        auto* reference = new GameObjectRef();
        ok = reference->Load(in) && ok;
        m_visible.Append(reference);
        NoteVisibleChanged();
    }
    if (!ReadSeparatorWord(in) || !in.ReadCount(count, kMinRadarBytes))
        return false;
    // The map owns its radars: those the record replaces are deleted.
    m_radars.clear();
    for (int32_t i = 0; i < count; ++i)
    {
        int32_t id = 0;
        if (!in.ReadInt32(id))
            return false;
        std::unique_ptr<SerializableObject> object = Serializable::CreateAndLoad(in);
        if (object == nullptr)
            return false;
        if (!object->IsKindOf(MapRadarInterface::GetStaticClassID()))
        {
            ok = false;
            continue;
        }
        m_radars[id].reset(static_cast<MapRadarInterface*>(object.release()));
    }
    return ReadSeparatorWord(in) && ok;
}

// TeamAIControl.

TeamAIControl::TeamAIControl()
{
    AddVariable(m_color, "");
}
