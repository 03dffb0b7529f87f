#include "triggers/Trigger.h"

#include "core/ClassRegistry.h"
#include "core/Stream.h"
#include "engine/Layer.h"
#include "engine/LayerId.h"
#include "engine/LayerManager.h"
#include "engine/MeshObject.h"
#include "forces/GameTeam.h"
#include "forces/PilotHolder.h"
#include "forces/ShipFlight.h"
#include "game/Root.h"
#include "pilots/GamePilot.h"
#include "ships/hulls/ShipCarcass.h"

#include <utility>

namespace
{
const ClassRegistrar kTriggerRow(58, "Trigger", 0);
const ClassID CLSID_Trigger(58);

Trigger::EventReceiver& Receiver()
{
    static Trigger::EventReceiver receiver;
    return receiver;
}
} // namespace

bool SerializableInt::SaveState(StreamOut& out)
{
    return out.WriteInt32(m_value);
}

bool SerializableInt::LoadState(StreamIn& in)
{
    return in.ReadInt32(m_value);
}

bool TriggerEvent::SaveState(StreamOut& out)
{
    return SerializableInt::SaveState(out) && out.WriteUInt32(m_object.Get());
}

bool TriggerEvent::LoadState(StreamIn& in)
{
    uint32_t id = 0;
    if (!SerializableInt::LoadState(in) || !in.ReadUInt32(id))
        return false;
    if (id != 0)
        m_object.Set(id);
    return true;
}

bool TriggerRecord::Int(int32_t& value)
{
    m_ok = m_ok && (m_in != nullptr ? m_in->ReadInt32(value) : m_out->WriteInt32(value));
    return m_ok;
}

bool TriggerRecord::Float(float& value)
{
    m_ok = m_ok && (m_in != nullptr ? m_in->ReadFloat(value) : m_out->WriteFloat(value));
    return m_ok;
}

bool TriggerRecord::Vector(Vector3& value)
{
    m_ok = m_ok && (m_in != nullptr ? m_in->ReadVector3(value) : m_out->WriteVector3(value));
    return m_ok;
}

bool TriggerRecord::Sphere(BoundingSphere& sphere)
{
    return Float(sphere.radius) && Vector(sphere.centre);
}

bool TriggerRecord::Ref(GameObjectRef& reference)
{
    m_ok = m_ok && (m_in != nullptr ? reference.Load(*m_in) : reference.Save(*m_out));
    return m_ok;
}

bool TriggerRecord::Text(HashString& text)
{
    if (m_out != nullptr)
    {
        m_ok = m_ok && m_out->WriteString(text.GetString());
        return m_ok;
    }
    String read;
    m_ok = m_ok && m_in->ReadString(read);
    if (m_ok)
        text = HashString(read);
    return m_ok;
}

bool TriggerRecord::Reserved(int32_t words)
{
    for (int32_t i = 0; i < words; ++i)
    {
        int32_t unused = 0;
        Int(unused);
    }
    return m_ok;
}

void Trigger::SetEventReceiver(EventReceiver receiver)
{
    Receiver() = std::move(receiver);
}

Trigger::Trigger()
{
    if (LayerManager* layers = Root::GetLayerManager())
        layers->AddToLayer(LAYER_TRIGGERS, *this);
}

const ClassID& Trigger::GetStaticClassID()
{
    return CLSID_Trigger;
}

bool Trigger::IsKindOf(const ClassID& id) const
{
    return id == CLSID_Trigger || GameObject::IsKindOf(id);
}

bool Trigger::SaveState(StreamOut& out)
{
    TriggerRecord record(out);
    return GameObject::SaveState(out) && record.Int(m_state) && record.Int(m_passive) &&
           record.Int(m_associatedData) && TransferFields(record);
}

bool Trigger::LoadState(StreamIn& in)
{
    TriggerRecord record(in);
    return GameObject::LoadState(in) && record.Int(m_state) && record.Int(m_passive) &&
           record.Int(m_associatedData) && TransferFields(record);
}

bool Trigger::Reset()
{
    m_state = 0;
    return AssignUID();
}

int32_t Trigger::RaiseEvent(std::unique_ptr<TriggerEvent> event)
{
    const EventReceiver& receiver = Receiver();
    return receiver ? receiver(std::move(event)) : 0;
}

int32_t Trigger::Raise(int32_t event)
{
    return RaiseEvent(std::make_unique<TriggerEvent>(event, GetUniqID().Get()));
}

void Trigger::FireOnce(int32_t event)
{
    m_state = 1;
    Raise(event);
    SetPassive(1);
}

void Trigger::FireQuietFirst(int32_t event)
{
    m_state = 1;
    SetPassive(1);
    Raise(event);
}

void Trigger::ApplyEdge(int32_t result, int32_t event)
{
    if (result == m_state)
        return;
    m_state = result;
    if (result != 0 && Raise(event) != 0)
        SetPassive(1);
}

BoundingSphere Trigger::SphereOf(BaseCarcass& carcass)
{
    BoundingSphere sphere;
    if (const MeshObject* mesh = carcass.GetMesh())
        mesh->GetOwnWorldSphere(sphere);
    else
        sphere.centre = carcass.GetPosition();
    return sphere;
}

bool Trigger::Overlaps(const BoundingSphere& a, const BoundingSphere& b)
{
    const float reach = a.radius + b.radius;
    return (a.centre - b.centre).LengthSq() <= reach * reach;
}

bool Trigger::FlightOverlaps(const ShipFlight& flight, const BoundingSphere& sphere)
{
    for (auto it = flight.MembersBegin(); it != flight.MembersEnd(); ++it)
    {
        ShipCarcass* ship = (*it)->GetShip();
        if (ship != nullptr && Overlaps(SphereOf(*ship), sphere))
            return true;
    }
    return false;
}

bool Trigger::ForEachSideShip(const HashString& side, const std::function<bool(ShipCarcass&)>& visit)
{
    LayerManager* layers = Root::Find<LayerManager>();
    const Layer* carcasses = layers != nullptr ? layers->GetLayer(LAYER_GAMECARCAS) : nullptr;
    if (carcasses == nullptr)
        return false;
    for (const LayerLink* link = carcasses->GetFirstLink(); link != nullptr && link->item != nullptr;
         link = link->next)
    {
        GameObject* object = GameObject::FromLayerItem(link->item);
        auto* ship = RTTI_cast<ShipCarcass>(object);
        if (ship == nullptr || ship->IsDead() || !ship->IsActive())
            continue;
        // The team's own name, not a copy: every side trigger walks every ship each poll.
        GamePilot* pilot = ship->GetPilot();
        const GameTeam* team = pilot != nullptr ? pilot->GetTeam() : nullptr;
        if (!(team != nullptr ? team->GetName() == side : side.IsEmpty()))
            continue;
        if (visit(*ship))
            return true;
    }
    return false;
}

BaseCarcass* Trigger::CarcassOf(GameObjectRef& reference)
{
    return RTTI_cast<BaseCarcass>(reference.Get());
}
