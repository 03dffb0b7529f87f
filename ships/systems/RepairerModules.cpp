/*
 * Restores a carcass's hit points by speed times dt on each update and keeps the ship's repair
 * effect in step with that work. Both kinds of repairer share two helpers, one that bounds the new
 * hit points and one that reports a changed effect flag to the ship. The plain repairer works
 * whenever its ship is damaged; the limited one waits for Activate, counts down the time that Init
 * took from its limit, and ends in Expire.
 */
#include "ships/systems/RepairerModules.h"

#include "core/ClassFactory.h"
#include "core/ClassRegistry.h"
#include "ships/hulls/ShipCarcass.h"

#include <algorithm>

DEFINE_SYSTEM_MODULE(RepairerModule, 31, 25)
DEFINE_SYSTEM_MODULE(FlightRepairerModule, 32, 31)
DEFINE_SYSTEM_MODULE(LimitedRepairerModule, 36, 25)

namespace
{
constexpr const char* kRepairHook = "ModifyRepairmentSpeed";

// The hit points after a repair of the amount, kept between 0 and the maximum (which may be
// negative in a broken description).
float RepairedHitPoints(const ShipCarcass& ship, float amount)
{
    // The bounds swap for a negative maximum because std::clamp requires low not to exceed high: a
    // maximum of -5 gives the range -5 to 0. Normally, 95 of 100 hit points plus 10 gives 100.
    const float maximum = ship.GetMaxHitPoints();
    const float low = maximum > 0.0f ? 0.0f : maximum;
    const float high = maximum > 0.0f ? maximum : 0.0f;
    return std::clamp(ship.GetHitPoints() + amount, low, high);
}

// The new state of a repairer's effect flag; the ship is told only of a change.
bool SwitchRepairEffect(bool shown, bool on, ShipCarcass* ship)
{
    if (shown != on && ship != nullptr)
        ship->SetRepairEffect(on);
    return on;
}
} // namespace

RepairerModule::RepairerModule(const char* name) : SystemModule(name)
{
    SetVariableName("RepairerModule");
    AddVariable(m_speed, "repairment_speed");
    AddVariable(m_effectShown, "");
}

RepairerModule::~RepairerModule()
{
    // Uses the helper directly, since a virtual SetRepairEffect called from a destructor would not
    // reach a derived override anyway.
    if (m_effectShown.Get())
        SwitchRepairEffect(true, false, GetShip());
}

float RepairerModule::GetRepairmentSpeed()
{
    return CallPilotHook(kRepairHook, m_speed.Get());
}

void RepairerModule::SetRepairEffect(bool on)
{
    m_effectShown.Set(SwitchRepairEffect(m_effectShown.Get(), on, GetShip()));
}

void RepairerModule::Update(float dt)
{
    ShipCarcass* ship = GetShip();
    if (ship == nullptr)
        return;
    if (ship->GetHitPoints() >= ship->GetMaxHitPoints())
    {
        SetRepairEffect(false);
        return;
    }
    // The update that reaches the maximum still shows the effect; the next one finds the carcass
    // whole and hides it.
    ship->SetHitPoints(RepairedHitPoints(*ship, GetRepairmentSpeed() * dt));
    SetRepairEffect(true);
}

FlightRepairerModule::FlightRepairerModule(const char* name) : RepairerModule(name)
{
    SetVariableName("FlightRepairerModule");
    AddVariable(m_engaged, "");
}

LimitedRepairerModule::LimitedRepairerModule(const char* name) : SystemModule(name)
{
    SetVariableName("LimitedRepairerModule");
    AddVariable(m_activated, "");
    AddVariable(m_speed, "repairment_speed");
    AddVariable(m_limit, "repairment_limit");
    AddVariable(m_remaining, "");
    GetReceiver().Set(kPlaceToHangarBit);
}

LimitedRepairerModule::~LimitedRepairerModule()
{
    if (m_effectShown)
        SwitchRepairEffect(true, false, GetShip());
}

bool LimitedRepairerModule::Init()
{
    if (!SystemModule::Init())
        return false;
    m_remaining.Set(m_limit.Get());
    return true;
}

float LimitedRepairerModule::GetRepairmentSpeed()
{
    return CallPilotHook(kRepairHook, m_speed.Get());
}

void LimitedRepairerModule::SetRepairEffect(bool on)
{
    // This flag is a plain member, not a registered variable, so a newly built module starts with
    // it off and its first working update tells the ship.
    m_effectShown = SwitchRepairEffect(m_effectShown, on, GetShip());
}

void LimitedRepairerModule::Update(float dt)
{
    ShipCarcass* ship = GetShip();
    if (!m_activated.Get() || ship == nullptr)
        return;
    if (m_remaining.Get() <= 0.0f)
    {
        Expire();
        return;
    }
    // A last step is not shortened: with 0.1 left and a dt of 0.5 it repairs for the full 0.5,
    // leaves -0.4, and the next update expires the module.
    const float hitPoints = RepairedHitPoints(*ship, GetRepairmentSpeed() * dt);
    m_remaining.Set(m_remaining.Get() - dt);
    ship->SetHitPoints(hitPoints);
    SetRepairEffect(true);
}

int LimitedRepairerModule::OnCommand(Command* /*command*/)
{
    if (m_remaining.Get() <= 0.0f || m_activated.Get())
        Expire();
    return 1;
}

void LimitedRepairerModule::Expire()
{
    // The effect goes off first, while GetShip can still return the ship to be told.
    SetRepairEffect(false);
    LeaveShipAndDie();
}
