#include "ships/SystemModule.h"

#include "core/ClassRegistry.h"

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
} // namespace

const ClassID& SystemModule::GetStaticClassID()
{
    return CLSID_SystemModule;
}

bool SystemModule::IsKindOf(const ClassID& id) const
{
    return id == CLSID_SystemModule || BaseModule::IsKindOf(id);
}
