/*
 * Tests, while a trigger is not passive, whether a carcass, a flight's ship or a side's ship
 * overlaps a sphere, and raises the kind's event. The fixed base class runs the whole poll and
 * asks its kinds for the overlap and the event number; the carried one moves the sphere onto its
 * owner before its kinds test. The state keeps the last accepted result, which lets the edge kinds
 * react to changes alone. Reset answers false while something its kind requires is unset or gone.
 */
#include "triggers/VolumeTriggers.h"

#include "forces/ShipFlight.h"
#include "ships/hulls/ShipCarcass.h"

namespace
{
// These objects enter the kinds during static initialisation. The two shared base classes have no
// row, so kinds derived through them also name 58 as parent.
const TriggerRegistration<TriggerInsideVolume> kInsideVolume("TriggerInsideVolume", 58);
const TriggerRegistration<TriggerInsideObjectVolume> kInsideObjectVolume("TriggerInsideObjectVolume", 58);
const TriggerRegistration<TriggerSideInsideObjectVolume> kSideInsideObjectVolume("TriggerSideInsideObjectVolume",
                                                                                 58);
const TriggerRegistration<TriggerSideInsideVolume> kSideInsideVolume("TriggerSideInsideVolume", 58);
const TriggerRegistration<TriggerFlightInsideVolume> kFlightInsideVolume("TriggerFlightInsideVolume", 58);
const TriggerRegistration<TriggerFlightInsideObjectVolume> kFlightInsideObjectVolume(
    "TriggerFlightInsideObjectVolume", 58);

// The test's sense: "inside" unless the inside flag is 0.
int32_t Sense(bool overlaps, int32_t inside)
{
    // With the flag 0, an object already outside gives 1, so a trigger in state 0 raises its event
    // on the first poll.
    return (inside != 0 ? overlaps : !overlaps) ? 1 : 0;
}
} // namespace

void FixedVolumeTrigger::SetVolume(const Vector3& centre, float radius, int32_t inside)
{
    m_sphere = {radius, centre};
    m_inside = inside;
}

bool FixedVolumeTrigger::Reset()
{
    return m_sphere.radius != 0.0f && Trigger::Reset();
}

int32_t FixedVolumeTrigger::UpdateTriggerState(float)
{
    if (m_passive != 0)
        return 0;
    // A gone object leaves the state untouched, so its loss is not mistaken for leaving the
    // sphere.
    bool present = true;
    const bool overlapping = Overlapping(present);
    if (!present)
        return 0;
    ApplyEdge(Sense(overlapping, m_inside), GetEvent());
    return 1;
}

void FixedVolumeTrigger::MoveToTrash()
{
    m_watched.Release();
    Trigger::MoveToTrash();
}

void CarriedVolumeTrigger::SetObjects(GameObject* watched, GameObject* owner, float radius)
{
    m_watched.Assign(watched);
    m_owner.Assign(owner);
    // The centre is left alone; FollowOwner sets it on a poll that finds both objects.
    m_sphere.radius = radius;
}

bool CarriedVolumeTrigger::Reset()
{
    // Both are refreshed, so a dead one found on the way is let go of.
    const bool watchedAlive = m_watched.Get() != nullptr;
    const bool ownerAlive = m_owner.Get() != nullptr;
    return watchedAlive && ownerAlive && Trigger::Reset();
}

void CarriedVolumeTrigger::MoveToTrash()
{
    m_watched.Release();
    m_owner.Release();
    Trigger::MoveToTrash();
}

BaseCarcass* CarriedVolumeTrigger::FollowOwner()
{
    const bool watchedAlive = m_watched.Get() != nullptr;
    BaseCarcass* owner = CarcassOf(m_owner);
    // The owner must be a carcass, but the watched object may be a flight, so it is checked for
    // life alone.
    if (!watchedAlive || owner == nullptr)
    {
        SetPassive(1);
        return nullptr;
    }
    m_sphere.centre = owner->GetPosition();
    return owner;
}

bool TriggerInsideVolume::Overlapping(bool& present)
{
    BaseCarcass* object = CarcassOf(m_watched);
    present = object != nullptr;
    return present && Overlaps(SphereOf(*object), m_sphere);
}

bool TriggerInsideVolume::TransferFields(TriggerRecord& record)
{
    // This order is the record's layout for saving and loading alike.
    return record.Ref(m_watched) && record.Sphere(m_sphere) && record.Int(m_inside);
}

void TriggerInsideObjectVolume::SetVolume(float radius, int32_t inside)
{
    m_sphere.radius = radius;
    m_inside = inside;
}

int32_t TriggerInsideObjectVolume::UpdateTriggerState(float)
{
    if (m_passive != 0 || FollowOwner() == nullptr)
        return 0;
    BaseCarcass* object = CarcassOf(m_watched);
    // A live watched object that is no carcass counts as not overlapping, which gives 1 when the
    // inside flag is 0.
    const bool overlapping = object != nullptr && Overlaps(SphereOf(*object), m_sphere);
    ApplyEdge(Sense(overlapping, m_inside), kEventInsideObjectVolume);
    return 1;
}

bool TriggerInsideObjectVolume::TransferFields(TriggerRecord& record)
{
    return record.Ref(m_watched) && record.Ref(m_owner) && record.Sphere(m_sphere) && record.Int(m_inside);
}

void TriggerSideInsideObjectVolume::SetObject(GameObject* owner, float radius)
{
    m_owner.Assign(owner);
    m_sphere.radius = radius;
}

bool TriggerSideInsideObjectVolume::Reset()
{
    return m_owner.Get() != nullptr && Trigger::Reset();
}

int32_t TriggerSideInsideObjectVolume::UpdateTriggerState(float)
{
    BaseCarcass* owner = CarcassOf(m_owner);
    if (owner == nullptr || m_passive != 0)
        return 0;
    // List order decides when several ships differ from the state. In state 0, ships outside are
    // passed over and the first one inside fires; in state 1, the first one outside returns the
    // state to 0 without an event.
    return ForEachSideShip(m_side, [&](ShipCarcass& ship) {
               if (&ship == owner)
                   return false;
               m_sphere.centre = owner->GetPosition();
               const int32_t result = Overlaps(SphereOf(ship), m_sphere) ? 1 : 0;
               if (result == m_state)
                   return false;
               m_state = result;
               if (result != 0)
               {
                   // Passive is set before the event, so a script action may arm the trigger again
                   // without being overruled.
                   SetPassive(1);
                   Raise(kEventSideInsideObjectVolume);
               }
               return true;
           })
               ? 1
               : 0;
}

void TriggerSideInsideObjectVolume::MoveToTrash()
{
    m_owner.Release();
    Trigger::MoveToTrash();
}

bool TriggerSideInsideObjectVolume::TransferFields(TriggerRecord& record)
{
    return record.Ref(m_owner) && record.Text(m_side) && record.Sphere(m_sphere);
}

void TriggerSideInsideVolume::SetVolume(const Vector3& centre, float radius, int32_t inside)
{
    m_sphere = {radius, centre};
    m_inside = inside;
}

ShipCarcass* TriggerSideInsideVolume::GetEntrant()
{
    return RTTI_cast<ShipCarcass>(m_entrant.Get());
}

bool TriggerSideInsideVolume::Reset()
{
    return !m_side.IsEmpty() && Trigger::Reset();
}

int32_t TriggerSideInsideVolume::UpdateTriggerState(float)
{
    if (m_side.IsEmpty() || m_passive != 0)
        return 0;
    int32_t overlap = 0;
    if (m_inside != 0)
    {
        // The first ship whose test differs from the state decides.
        ShipCarcass* ship = FindSideShip(m_side, m_sphere, m_state, overlap);
        if (ship == nullptr)
            return 0;
        m_state = overlap;
        if (overlap != 0)
        {
            // The entrant is stored before the event, so a script run by it can already ask for
            // the ship.
            m_entrant.Assign(ship);
            SetPassive(1);
            Raise(kEventSideInsideVolume);
        }
        return 1;
    }
    // Passing 0 finds the first ship that overlaps. With none, even because the side has no live
    // ships, the trigger fires whatever its state was.
    if (FindSideShip(m_side, m_sphere, 0, overlap) != nullptr)
    {
        m_state = 0;
        return 0;
    }
    FireQuietFirst(kEventSideInsideVolume);
    return 1;
}

bool TriggerSideInsideVolume::TransferFields(TriggerRecord& record)
{
    return record.Ref(m_entrant) && record.Text(m_side) && record.Sphere(m_sphere) && record.Int(m_inside);
}

bool TriggerFlightInsideVolume::Overlapping(bool& present)
{
    const auto* flight = RTTI_cast<ShipFlight>(m_watched.Get());
    present = flight != nullptr;
    return present && FlightOverlaps(*flight, m_sphere);
}

bool TriggerFlightInsideVolume::TransferFields(TriggerRecord& record)
{
    // The reserved word is part of the record's length, so dropping it would shift whatever is
    // read next.
    return record.Ref(m_watched) && record.Sphere(m_sphere) && record.Int(m_inside) && record.Reserved(1);
}

int32_t TriggerFlightInsideObjectVolume::UpdateTriggerState(float)
{
    if (m_passive != 0 || FollowOwner() == nullptr)
        return 0;
    const auto* flight = RTTI_cast<ShipFlight>(m_watched.Get());
    // The state is overwritten, not compared: two polls with a ship inside, answered 0 and then 1,
    // raise two events before the trigger goes passive.
    m_state = flight != nullptr && FlightOverlaps(*flight, m_sphere) ? 1 : 0;
    if (m_state != 0 && Raise(kEventFlightInsideObjectVolume) != 0)
        SetPassive(1);
    return 1;
}

bool TriggerFlightInsideObjectVolume::TransferFields(TriggerRecord& record)
{
    return record.Ref(m_watched) && record.Ref(m_owner) && record.Sphere(m_sphere);
}
