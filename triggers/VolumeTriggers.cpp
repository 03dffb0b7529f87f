#include "triggers/VolumeTriggers.h"

#include "forces/ShipFlight.h"
#include "ships/hulls/ShipCarcass.h"

namespace
{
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
    return (inside != 0 ? overlaps : !overlaps) ? 1 : 0;
}
} // namespace

void TriggerInsideVolume::SetVolume(const Vector3& centre, float radius, int32_t inside)
{
    m_sphere = {radius, centre};
    m_inside = inside;
}

bool TriggerInsideVolume::Reset()
{
    return m_sphere.radius != 0.0f && Trigger::Reset();
}

int32_t TriggerInsideVolume::UpdateTriggerState(float)
{
    if (m_passive != 0)
        return 0;
    BaseCarcass* object = CarcassOf(m_object);
    if (object == nullptr)
        return 0;
    ApplyEdge(Sense(Overlaps(SphereOf(*object), m_sphere), m_inside), kEventInsideVolume);
    return 1;
}

void TriggerInsideVolume::MoveToTrash()
{
    m_object.Release();
    Trigger::MoveToTrash();
}

bool TriggerInsideVolume::TransferFields(TriggerRecord& record)
{
    return record.Ref(m_object) && record.Sphere(m_sphere) && record.Int(m_inside);
}

void TriggerInsideObjectVolume::SetObjects(GameObject* object, GameObject* owner, float radius)
{
    m_object.Assign(object);
    m_owner.Assign(owner);
    m_sphere.radius = radius;
}

void TriggerInsideObjectVolume::SetVolume(float radius, int32_t inside)
{
    m_sphere.radius = radius;
    m_inside = inside;
}

bool TriggerInsideObjectVolume::Reset()
{
    // Both are refreshed, so a dead one found on the way is let go of.
    const bool objectAlive = m_object.Get() != nullptr;
    const bool ownerAlive = m_owner.Get() != nullptr;
    return objectAlive && ownerAlive && Trigger::Reset();
}

int32_t TriggerInsideObjectVolume::UpdateTriggerState(float)
{
    if (m_passive != 0)
        return 0;
    BaseCarcass* object = CarcassOf(m_object);
    BaseCarcass* owner = CarcassOf(m_owner);
    if (object == nullptr || owner == nullptr)
    {
        SetPassive(1);
        return 0;
    }
    m_sphere.centre = owner->GetPosition();
    ApplyEdge(Sense(Overlaps(SphereOf(*object), m_sphere), m_inside), kEventInsideObjectVolume);
    return 1;
}

void TriggerInsideObjectVolume::MoveToTrash()
{
    m_object.Release();
    m_owner.Release();
    Trigger::MoveToTrash();
}

bool TriggerInsideObjectVolume::TransferFields(TriggerRecord& record)
{
    return record.Ref(m_object) && record.Ref(m_owner) && record.Sphere(m_sphere) && record.Int(m_inside);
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
    if (m_inside != 0)
    {
        return ForEachSideShip(m_side, [&](ShipCarcass& ship) {
                   const int32_t result = Overlaps(SphereOf(ship), m_sphere) ? 1 : 0;
                   if (result == m_state)
                       return false;
                   m_state = result;
                   if (result != 0)
                   {
                       m_entrant.Assign(&ship);
                       SetPassive(1);
                       Raise(kEventSideInsideVolume);
                   }
                   return true;
               })
                   ? 1
                   : 0;
    }
    if (ForEachSideShip(m_side, [&](ShipCarcass& ship) { return Overlaps(SphereOf(ship), m_sphere); }))
    {
        m_state = 0;
        return 0;
    }
    m_state = 1;
    SetPassive(1);
    Raise(kEventSideInsideVolume);
    return 1;
}

bool TriggerSideInsideVolume::TransferFields(TriggerRecord& record)
{
    return record.Ref(m_entrant) && record.Text(m_side) && record.Sphere(m_sphere) && record.Int(m_inside);
}

void TriggerFlightInsideVolume::SetVolume(const Vector3& centre, float radius, int32_t inside)
{
    m_sphere = {radius, centre};
    m_inside = inside;
}

bool TriggerFlightInsideVolume::Reset()
{
    return m_sphere.radius != 0.0f && Trigger::Reset();
}

int32_t TriggerFlightInsideVolume::UpdateTriggerState(float)
{
    if (m_passive != 0)
        return 0;
    const auto* flight = RTTI_cast<ShipFlight>(m_flight.Get());
    if (flight == nullptr)
        return 0;
    ApplyEdge(Sense(FlightOverlaps(*flight, m_sphere), m_inside), kEventFlightInsideVolume);
    return 1;
}

void TriggerFlightInsideVolume::MoveToTrash()
{
    m_flight.Release();
    Trigger::MoveToTrash();
}

bool TriggerFlightInsideVolume::TransferFields(TriggerRecord& record)
{
    return record.Ref(m_flight) && record.Sphere(m_sphere) && record.Int(m_inside) && record.Reserved(1);
}

void TriggerFlightInsideObjectVolume::SetObjects(GameObject* flight, GameObject* owner, float radius)
{
    m_flight.Assign(flight);
    m_owner.Assign(owner);
    m_sphere.radius = radius;
}

bool TriggerFlightInsideObjectVolume::Reset()
{
    const bool flightAlive = m_flight.Get() != nullptr;
    const bool ownerAlive = m_owner.Get() != nullptr;
    return flightAlive && ownerAlive && Trigger::Reset();
}

int32_t TriggerFlightInsideObjectVolume::UpdateTriggerState(float)
{
    if (m_passive != 0)
        return 0;
    const auto* flight = RTTI_cast<ShipFlight>(m_flight.Get());
    BaseCarcass* owner = CarcassOf(m_owner);
    if (flight == nullptr || owner == nullptr)
    {
        SetPassive(1);
        return 0;
    }
    m_sphere.centre = owner->GetPosition();
    m_state = FlightOverlaps(*flight, m_sphere) ? 1 : 0;
    if (m_state != 0 && Raise(kEventFlightInsideObjectVolume) != 0)
        SetPassive(1);
    return 1;
}

void TriggerFlightInsideObjectVolume::MoveToTrash()
{
    m_flight.Release();
    m_owner.Release();
    Trigger::MoveToTrash();
}

bool TriggerFlightInsideObjectVolume::TransferFields(TriggerRecord& record)
{
    return record.Ref(m_flight) && record.Ref(m_owner) && record.Sphere(m_sphere);
}
