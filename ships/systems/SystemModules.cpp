/*
 * Supplies the values and attach effects through which fitted modules change their ship. The
 * constructors register the stored variables under their data keys; after that nothing here runs
 * on a clock. Modules act either when asked, as the radar, cloaks and jammers are, or in OnAttach
 * and OnDetach, which fill the energy, move the fire-rate bonus or hang and remove a bubble. In
 * the two flight modules an engaged flag, switched from outside, decides where the cloak applies
 * and whether the jammer power counts.
 */
#include "ships/systems/SystemModules.h"

#include "core/ClassFactory.h"
#include "core/ClassRegistry.h"
#include "core/MathUtil.h"
#include "effects/EffectCreation.h"
#include "engine/MeshObject.h"
#include "ships/hulls/ShipCarcass.h"

#include <cmath>

DEFINE_SYSTEM_MODULE(RadarModule, 26, 25)
DEFINE_SYSTEM_MODULE(CloakingModule, 27, 25)
DEFINE_SYSTEM_MODULE(FlightCloakingModule, 28, 27)
DEFINE_SYSTEM_MODULE(ShieldModule, 29, 25)
DEFINE_SYSTEM_MODULE(MovingForceModule, 30, 25)
DEFINE_SYSTEM_MODULE(JammerModule, 33, 25)
DEFINE_SYSTEM_MODULE(FlightAMSModule, 34, 25)
DEFINE_SYSTEM_MODULE(ConstWeaponBoosterModule, 38, 25)
DEFINE_SYSTEM_MODULE(ImproveManeuverabilityModule, 39, 25)
DEFINE_SYSTEM_MODULE(LaserDissipatorModule, 40, 25)

namespace
{
// The description of the dissipator's shield bubble, which is also what its detach looks for.
constexpr const char* kDissipatorBubble = "LaserDissipator.bfx";
} // namespace

RadarModule::RadarModule(const char* name) : SystemModule(name)
{
    SetVariableName("RadarModule");
    AddVariable(m_resolution, "resolution");
    AddVariable(m_maxDistance, "max_distance");
}

bool RadarModule::Detects(float signature, float distance) const
{
    // The smallest visible signature grows with distance. At a resolution of 60 degrees and a
    // distance of 100 the chord is 2 × 100 × sin(30°), about 100, so a signature of 80 is missed
    // there but seen at 50, where about 50 is enough.
    return distance <= m_maxDistance.Get() &&
           2.0f * distance * std::sin(m_resolution.Get() * kDegreesToRadians * 0.5f) <= signature;
}

CloakingModule::CloakingModule(const char* name) : SystemModule(name)
{
    SetVariableName("CloakingModule");
    AddVariable(m_cloakingRatio, "cloaking_ratio");
}

FlightCloakingModule::FlightCloakingModule(const char* name) : CloakingModule(name)
{
    SetVariableName("FlightCloakingModule");
    AddVariable(m_engaged, "");
}

float FlightCloakingModule::ApplyCloaking(float signature) const
{
    // This and ApplyFlightCloaking are opposites, so the ratio counts in just one of them. With a
    // ratio of 0.5 and a signature of 80, an engaged module returns 80 here and 40 there;
    // disengaged, the two results swap.
    return m_engaged.Get() ? signature : CloakingModule::ApplyCloaking(signature);
}

float FlightCloakingModule::ApplyFlightCloaking(float signature) const
{
    // The class name in the call is needed: a plain ApplyCloaking would pick the override above,
    // which returns the signature unchanged while engaged.
    return m_engaged.Get() ? CloakingModule::ApplyCloaking(signature) : signature;
}

ShieldModule::ShieldModule(const char* name) : SystemModule(name)
{
    SetVariableName("ShieldModule");
    AddVariable(m_shieldEnergy, "shield_energy");
    AddVariable(m_shieldRestore, "shield_restore");
}

void ShieldModule::OnAttach()
{
    // Fills to the maximum the ship reports at this moment, so this module's energy is included
    // only if the ship already counts the module when OnAttach runs.
    if (ShipCarcass* ship = GetShip())
        ship->SetEnergy(ship->GetMaxEnergy());
}

MovingForceModule::MovingForceModule(const char* name) : SystemModule(name)
{
    SetVariableName("MovingForceModule");
    AddVariable(m_ratio, "moving_force_ratio");
}

JammerModule::JammerModule(const char* name) : SystemModule(name)
{
    SetVariableName("JammerModule");
    AddVariable(m_power, "jammer_power");
    AddVariable(m_fxName, "fx_name");
}

float JammerModule::GetJammerPower()
{
    return CallPilotHook("ModifyJammerPower", m_power.Get());
}

void JammerModule::ShowJamming()
{
    ShipCarcass* ship = GetShip();
    MeshObject* mesh = ship != nullptr ? ship->GetMesh() : nullptr;
    if (mesh == nullptr)
        return;
    const String description = m_fxName.Get() + ".pst";
    // Normalizing turns the two directions into about (0.71, 0, -0.71) and (-0.71, 0, -0.71), so
    // both have unit length.
    for (const float side : {1.0f, -1.0f})
        CreateParticleSystem(description.c_str(), Vector3::kZero, Vector3(side, 0.0f, -1.0f).GetNormalized(),
                             mesh, 1);
}

FlightAMSModule::FlightAMSModule(const char* name) : SystemModule(name)
{
    SetVariableName("FlightAMSModule");
    AddVariable(m_engaged, "");
    AddVariable(m_power, "jammer_power");
}

float FlightAMSModule::GetJammerPower() const
{
    // A ship alone in its flight also uses it unengaged; flights come with the forces.
    return m_engaged.Get() ? m_power.Get() : 0.0f;
}

float FlightAMSModule::GetAMSPower()
{
    // The hook is called even while the module is disengaged and is then handed 0. GetJammerPower
    // is virtual, so an override's value would be passed on instead.
    return CallPilotHook("ModifyJammerPower", GetJammerPower());
}

ConstWeaponBoosterModule::ConstWeaponBoosterModule(const char* name) : SystemModule(name)
{
    SetVariableName("ConstWeaponBoosterModule");
    AddVariable(m_increase, "rate_of_fire_increase");
}

void ConstWeaponBoosterModule::OnAttach()
{
    if (ShipCarcass* ship = GetShip())
        ship->AddFireRateBonus(m_increase.Get());
}

void ConstWeaponBoosterModule::OnDetach()
{
    // The ship holds only a sum, so the bonus cancels out only if the increase is the same as it
    // was on attach.
    if (ShipCarcass* ship = GetShip())
        ship->SubtractFireRateBonus(m_increase.Get());
}

ImproveManeuverabilityModule::ImproveManeuverabilityModule(const char* name) : SystemModule(name)
{
    SetVariableName("ImproveManeuverabilityModule");
    AddVariable(m_rate, "rateOfManeuverability");
}

LaserDissipatorModule::LaserDissipatorModule(const char* name) : SystemModule(name)
{
    SetVariableName("LaserDissipatorModule");
    AddVariable(m_reduceRatio, "damage_reduce_ratio");
}

void LaserDissipatorModule::OnAttach()
{
    // The bubble is a script effect of the hull, sized to its mesh and kept in its save by name;
    // the hull makes nothing while the bound-ellipse effect does not exist.
    ShipCarcass* ship = GetShip();
    if (ship != nullptr && ship->GetMesh() != nullptr)
        ship->AddMeshFX(String("BOUNDELLIPSEFX"), String(kDissipatorBubble), Vector3::kZero);
}

void LaserDissipatorModule::OnDetach()
{
    ShipCarcass* ship = GetShip();
    // No handle is kept from OnAttach; the bubble is found again by its description name, so both
    // calls must use the same constant.
    if (ship != nullptr && ship->GetMesh() != nullptr)
        ship->RemoveMeshFX(kDissipatorBubble);
}
