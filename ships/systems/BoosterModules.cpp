/*
 * Runs two timed boosters from activation to removal. Init copies the boost time, which must be
 * loaded by then, into the remaining time; Update counts that down while the booster is activated,
 * and Expire undoes the effect before the module leaves its ship. The engine booster only answers
 * with a different ratio while activated, whereas the weapon booster changes a bonus kept by the
 * ship and so has to subtract what it added.
 */
#include "ships/systems/BoosterModules.h"

#include "core/ClassFactory.h"
#include "core/ClassRegistry.h"
#include "ships/hulls/ShipCarcass.h"

DEFINE_SYSTEM_MODULE(LimitedEngineBoosterModule, 37, 30)
DEFINE_SYSTEM_MODULE(WeaponBoosterModule, 35, 25)

LimitedEngineBoosterModule::LimitedEngineBoosterModule(const char* name) : MovingForceModule(name)
{
    SetVariableName("LimitedEngineBoosterModule");
    AddVariable(m_boostTime, "boost_time");
    AddVariable(m_remaining, "");
    AddVariable(m_activated, "");
    GetReceiver().Set(kPlaceToHangarBit);
}

LimitedEngineBoosterModule::~LimitedEngineBoosterModule()
{
    ShipCarcass* ship = GetShip();
    if (m_effectShown && ship != nullptr)
        ship->SetBoosterEffect(false);
}

bool LimitedEngineBoosterModule::Init()
{
    const bool initialised = MovingForceModule::Init();
    m_remaining.Set(m_boostTime.Get());
    return initialised;
}

float LimitedEngineBoosterModule::GetMovingForceRatio() const
{
    return m_activated.Get() ? MovingForceModule::GetMovingForceRatio() : 1.0f;
}

void LimitedEngineBoosterModule::SetBoostEffect(bool on)
{
    if (on == m_effectShown)
        return;
    m_effectShown = on;
    if (ShipCarcass* ship = GetShip())
        ship->SetBoosterEffect(on);
}

void LimitedEngineBoosterModule::Update(float dt)
{
    // The time is tested before it is reduced: with 1.0 left and a dt of 0.4 it goes 0.6, 0.2,
    // -0.2, and the fourth update expires the module.
    if (m_remaining.Get() <= 0.0f)
    {
        Expire();
        return;
    }
    if (GetShip() != nullptr && m_activated.Get())
    {
        // Called on each activated update, but the shown flag lets only the first one through to
        // the ship.
        SetBoostEffect(true);
        m_remaining.Set(m_remaining.Get() - dt);
    }
}

int LimitedEngineBoosterModule::OnCommand(Command* /*command*/)
{
    if (m_remaining.Get() <= 0.0f || m_activated.Get())
        Expire();
    return 1;
}

void LimitedEngineBoosterModule::Expire()
{
    SetBoostEffect(false);
    LeaveShipAndDie();
}

WeaponBoosterModule::WeaponBoosterModule(const char* name) : SystemModule(name)
{
    SetVariableName("WeaponBoosterModule");
    AddVariable(m_activated, "");
    AddVariable(m_increase, "rate_of_fire_increase");
    AddVariable(m_boostTime, "boost_time");
    AddVariable(m_remaining, "");
    GetReceiver().Set(kPlaceToHangarBit);
}

bool WeaponBoosterModule::Init()
{
    m_remaining.Set(m_boostTime.Get());
    return SystemModule::Init();
}

void WeaponBoosterModule::Activate()
{
    if (GetShip() != nullptr && m_remaining.Get() >= 0.0f && !m_activated.Get())
        ApplyBoost();
}

void WeaponBoosterModule::ApplyBoost()
{
    ShipCarcass* ship = GetShip();
    if (m_activated.Get() || ship == nullptr)
        return;
    ship->AddFireRateBonus(m_increase.Get());
    m_activated.Set(true);
}

void WeaponBoosterModule::RemoveBoost()
{
    ShipCarcass* ship = GetShip();
    if (!m_activated.Get() || ship == nullptr)
        return;
    // This needs the ship, so it must happen before the module leaves it. Clearing the flag
    // afterwards means a second call, from OnDetach after Expire for instance, subtracts nothing.
    ship->SubtractFireRateBonus(m_increase.Get());
    m_activated.Set(false);
}

void WeaponBoosterModule::Update(float dt)
{
    if (!m_activated.Get())
        return;
    m_remaining.Set(m_remaining.Get() - dt);
    // Tested after the subtraction, so the update that uses up the time also ends the boost.
    if (m_remaining.Get() <= 0.0f)
        Expire();
}

int WeaponBoosterModule::OnCommand(Command* /*command*/)
{
    // An idle booster at exactly 0 is kept, matching Activate, which still accepts 0.
    if (m_activated.Get() || m_remaining.Get() < 0.0f)
        Expire();
    return 1;
}

void WeaponBoosterModule::Expire()
{
    RemoveBoost();
    LeaveShipAndDie();
}
