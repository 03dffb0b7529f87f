#include "ships/SystemModule.h"

#include "core/ClassRegistry.h"
#include "ships/hulls/ShipCarcass.h"

namespace
{
const ClassRegistrar kSystemModuleRegistrar(25, "SystemModule", 13);
const ClassID CLSID_SystemModule(25);

// The launchers' abstract class, whose array a ship builds: the class row the array tests its
// modules against. Its own class comes with the launchers and takes this row over.
const ClassRegistrar kRocketModuleRegistrar(21, "RocketModule", 14);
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
    if (ShipCarcass* ship = GetShip())
        ship->RemoveModule(this);
    if (!IsDead())
        Kill();
}
