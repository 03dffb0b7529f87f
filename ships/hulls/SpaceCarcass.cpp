/*
 * Gives hulls an optional countdown to self-destruction and, for portals, a gate point obtained
 * from the mission script. A portal's update tries to find the gate until it succeeds, then runs
 * the countdown it inherits. The gate is kept in the mesh's frame and turned into world
 * coordinates on request, so it follows the mesh.
 */
#include "ships/hulls/SpaceCarcass.h"

#include "core/ClassFactory.h"
#include "core/ClassRegistry.h"
#include "core/Log.h"
#include "engine/MeshObject.h"
#include "script/ScriptParam.h"
#include "ships/physics/KinematicCarcass.h"

namespace
{
const ClassRegistrar kSpaceCarcassRegistrar(9, "SpaceCarcass", 2);
const ClassID CLSID_SpaceCarcass(9);
const ClassFactoryRegistrar kSpaceCarcassCreator(CLSID_SpaceCarcass, &CreateNew<SpaceCarcass>);

const ClassRegistrar kPortalRegistrar(12, "Portal", 9);
const ClassID CLSID_Portal(12);
const ClassFactoryRegistrar kPortalCreator(CLSID_Portal, &CreateNew<Portal>);

// Exactly this lifetime means no timer.
constexpr float kNoLifetime = -1.0f;
} // namespace

SpaceCarcass::SpaceCarcass(const char* name) : BaseCarcass(name)
{
    SetVariableName("SpaceCarcass");
    AddVariable(m_lifetime, "");
}

const ClassID& SpaceCarcass::GetStaticClassID()
{
    return CLSID_SpaceCarcass;
}

bool SpaceCarcass::IsKindOf(const ClassID& id) const
{
    return id == CLSID_SpaceCarcass || BaseCarcass::IsKindOf(id);
}

void SpaceCarcass::SetDamping(float damping)
{
    GetBody().SetDamping(damping);
}

void SpaceCarcass::Update(float dt)
{
    BaseCarcass::Update(dt);
    // Other negative lifetimes are not exempt: -2 destroys the hull on its first active update.
    if (IsDead() || !IsActive() || m_lifetime.Get() == kNoLifetime)
        return;
    m_lifetime.Set(m_lifetime.Get() - dt);
    // Zero itself survives: 1.0 with steps of 0.5 goes to 0.5, 0, then -0.5, which destroys on the
    // third update.
    if (m_lifetime.Get() < 0.0f)
    {
        Destroy();
        // Stops the countdown, so a later update cannot call Destroy again.
        m_lifetime.Set(kNoLifetime);
    }
}

Portal::Portal()
{
    SetVariableName("Portal");
}

const ClassID& Portal::GetStaticClassID()
{
    return CLSID_Portal;
}

bool Portal::IsKindOf(const ClassID& id) const
{
    return id == CLSID_Portal || SpaceCarcass::IsKindOf(id);
}

void Portal::Update(float dt)
{
    // Runs even while the portal is inactive, as the activity check sits in the base update.
    if (m_gateKnown == 0)
        FindGate();
    SpaceCarcass::Update(dt);
}

bool Portal::FindGate()
{
    const RefPoint* point =
        GetMesh() != nullptr ? GetMesh()->FindRefPointByType(RefPoint::kPortalIn) : nullptr;
    if (point == nullptr)
        return false;
    // The point names a global function of the mission script.
    ScriptParam call(point->GetName().c_str(), 0, 1);
    call.Execute();
    m_gateOffset = call.GetVector3(1);
    // Ends the retries in Update; calling FindGate directly still asks the script again.
    m_gateKnown = 1;
    return true;
}

Vector3 Portal::GetGatePosition() const
{
    if (m_gateKnown == 0)
        LogError(
            "[Portal::GetGatePosition] заданный портал не содержит необходимых рефпоинтов PORTALIN, либо "
            "заданы неверные параметры\n");
    if (GetMesh() == nullptr)
        return GetPosition();
    return GetMesh()->GetWorldTransform().TransformPoint(m_gateOffset);
}
