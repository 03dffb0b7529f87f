#include "ships/SystemModule.h"

#include "core/ClassRegistry.h"
#include "script/ScriptParam.h"
#include "ships/hulls/ShipCarcass.h"

namespace
{
const ClassRegistrar kSystemModuleRegistrar(25, "SystemModule", 13);
const ClassID CLSID_SystemModule(25);

// The abstract weapon classes whose arrays a ship builds: the class rows the arrays test their
// modules against. Their own classes come with the weapons and take these rows over.
const ClassRegistrar kWeaponModuleRegistrar(14, "WeaponModule", 13);
const ClassRegistrar kGunModuleRegistrar(15, "GunModule", 14);
const ClassRegistrar kBigGunRegistrar(16, "BigGun", 15);
const ClassRegistrar kRocketModuleRegistrar(21, "RocketModule", 14);

// The script class of a pilot's handle.
constexpr int kPilotHandleClass = 22;
} // namespace

const ClassID& SystemModule::GetStaticClassID()
{
    return CLSID_SystemModule;
}

bool SystemModule::IsKindOf(const ClassID& id) const
{
    return id == CLSID_SystemModule || BaseModule::IsKindOf(id);
}

float SystemModule::CallPilotHook(const char* hook, float value)
{
    ShipCarcass* ship = GetShip();
    if (ship == nullptr || ship->GetPilot() == nullptr)
        return value;
    ScriptParam call(hook, 2, 1);
    call.PushHandle(kPilotHandleClass, ship->GetPilotUniqID());
    call.PushNumber(value);
    call.Execute();
    return static_cast<float>(call.GetNumber(1));
}

void SystemModule::LeaveShipAndDie()
{
    if (ShipCarcass* ship = GetShip())
        ship->RemoveModule(this);
    if (!IsDead())
        Kill();
}
