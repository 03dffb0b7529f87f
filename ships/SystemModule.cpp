/*
 * Gives system modules their class identity, id 25, and a shared way to end.
 */
#include "ships/SystemModule.h"

#include "core/ClassRegistry.h"
#include "ships/hulls/ShipCarcass.h"

namespace
{
const ClassRegistrar kSystemModuleRegistrar(25, "SystemModule", 13);
const ClassID CLSID_SystemModule(25);
} // namespace

const ClassID& SystemModule::GetStaticClassID()
{
    return CLSID_SystemModule;
}

bool SystemModule::IsKindOf(const ClassID& id) const
{
    return id == CLSID_SystemModule || BaseModule::IsKindOf(id);
}

void SystemModule::LeaveShipAndDie()
{
    // The ship lets go of the module first; one already dead by then is not killed again.
    if (ShipCarcass* ship = GetShip())
        ship->RemoveModule(this);
    if (!IsDead())
        Kill();
}
