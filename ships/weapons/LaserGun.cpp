/*
 * Gives the burst cycle of GunModule a straight aim with no flight time and a shot of speed 0, and
 * stores the laser's damage and graph types after the weapon's own state.
 */
#include "ships/weapons/LaserGun.h"

#include "ai/AIParameters.h"
#include "core/ClassFactory.h"
#include "core/ClassRegistry.h"
#include "core/Stream.h"
#include "ships/hulls/ShipCarcass.h"

DEFINE_CONCRETE_WEAPON(LaserGun, 19, 16)

LaserGun::LaserGun(const char* name) : BigGun(name)
{
    SetVariableName("LaserGun");
    AddVariable(m_damage, "damage");
    AddVariable(m_sfxIndex, "sfx_index");
}

bool LaserGun::SaveState(StreamOut& out)
{
    return WeaponModule::SaveState(out) && out.WriteInt32(m_damageType) && out.WriteInt32(m_graphType);
}

bool LaserGun::LoadState(StreamIn& in)
{
    return WeaponModule::LoadState(in) && in.ReadInt32(m_damageType) && in.ReadInt32(m_graphType);
}

bool LaserGun::OnLoaded(const XML::XMLElement& element)
{
    if (!BigGun::OnLoaded(element))
        return false;
    ReadShotTypes(element, m_damageType, m_graphType);
    return true;
}

void LaserGun::CalcPredictedPointToShoot()
{
    const ShipCarcass* ship = GetShip();
    const BaseCarcass* target = GetTarget();
    if (ship == nullptr || target == nullptr)
    {
        // -1 stands for no solution, so an aim from an earlier tick is not chosen once the ship or
        // the target is gone.
        SetChosenSolution(-1);
        return;
    }
    SetSolution(0, {target->GetPosition() - ship->GetPosition(), 0.0f, true});
    SetChosenSolution(0);
    SetEngaged(true);
}

void LaserGun::Fire(ModulePoint& point, const Vector3& direction, int32_t /*flag*/)
{
    // Without AI parameters both scales are 0, which does not make the shot exact: a skill scaled
    // to 0 gives the full 15 degrees of scatter, unless a sure shot is armed, while the dispersion
    // vanishes.
    const float skillScale = g_AIParameters != nullptr ? g_AIParameters->m_laserGunneryParam : 0.0f;
    const float dispersionScale = g_AIParameters != nullptr ? g_AIParameters->m_laserDispersion : 0.0f;
    ShootProjectile(point, direction, {m_damage.Get(), m_damageType, m_graphType, m_sfxIndex.Get(), 0.0f},
                    skillScale, dispersionScale);
}
