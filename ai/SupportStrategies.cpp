/*
 * Keeps a ship following its leader while it does one support duty: cloaking, missile defence or
 * repair of its flight. Start switches the duty on through PilotServices and begins the following,
 * Process runs the current subtask and returns to following once that is over, and Stop switches
 * the duty off. Cloaking also keeps a flag on the flight in step with its state. Repair adds a
 * patient, a beam and a visible effect, which EndRepair gives up together.
 */
#include "ai/SupportStrategies.h"

#include "ai/AIParameters.h"
#include "ai/PilotServices.h"
#include "core/Stream.h"
#include "effects/EffectCreation.h"
#include "effects/RayFX.h"
#include "forces/PilotHolder.h"
#include "forces/ShipFlight.h"
#include "ships/hulls/ShipCarcass.h"

namespace
{
// Strategies are members of the pilot AI, never created from their ids.
const ClassRegistrar kCloakingRow(Cloaking::kClassID.GetID(), "Cloaking", 109);
const ClassRegistrar kMissileDefenceRow(MissileDefence::kClassID.GetID(), "MissileDefence", 109);
const ClassRegistrar kRepairRow(Repair::kClassID.GetID(), "Repair", 109);

// The hit points the ship has lost.
float LostHitPoints(const ShipCarcass& ship)
{
    return ship.GetMaxHitPoints() - ship.GetHitPoints();
}
} // namespace

SupportStrategy::SupportStrategy()
{
    m_subtasks.Add(m_followLeader);
    m_subtasks.Add(m_underAttack);
}

void SupportStrategy::Attach(PilotServices* services)
{
    Task::Attach(services);
    m_subtasks.Attach(services);
}

void SupportStrategy::FollowLeader()
{
    m_subtasks.Switch(m_followLeader, [](::FollowLeader& task) { task.Start(); });
}

// The return to following happens in the same tick in which the current task ends, so the next
// tick has a task to run. With no current task nothing happens; Start has to come first.
void SupportStrategy::ProcessTask(float dt)
{
    if (Task* current = m_subtasks.GetCurrent())
    {
        current->Process(dt);
        if (current->IsOver())
            FollowLeader();
    }
}

bool SupportStrategy::SaveState(StreamOut& out)
{
    bool ok = WriteSeparator(out);
    ok = m_followLeader.SaveState(out) && ok;
    ok = m_underAttack.SaveState(out) && ok;
    return m_subtasks.SaveCurrent(out) && ok;
}

bool SupportStrategy::LoadState(StreamIn& in)
{
    bool ok = ReadSeparator(in);
    ok = m_followLeader.LoadState(in) && ok;
    ok = m_underAttack.LoadState(in) && ok;
    return m_subtasks.LoadCurrent(in) && ok;
}

// Without this, a strategy destroyed while its flag is up would leave the flight marked.
Cloaking::~Cloaking()
{
    SetFlightFlag(0);
}

// The services answer with the flight the ship belongs to now, which may not be the one whose flag
// was raised. Each raise therefore remembers its flight, and lowering clears the present flight
// and the remembered one. Without services nothing changes.
void Cloaking::SetFlightFlag(int value)
{
    PilotServices* services = GetServices();
    if (services == nullptr)
        return;
    services->SetFlightFlag(value);
    ShipFlight* flight = services->GetFlight();
    if (value != 0)
    {
        m_raisedOn.Assign(flight);
        return;
    }
    // A flag left up would make that flight count itself cloaked for good.
    if (GameObject* raised = m_raisedOn.Get(); raised != nullptr && raised != flight)
        static_cast<ShipFlight*>(raised)->SetCloakFlag(0);
    m_raisedOn.Release();
}

void Cloaking::Attach(PilotServices* services)
{
    // This call still goes through the old services, whose flight has to drop the flag before the
    // pointer to them is replaced. The call after the base's Attach clears it on the new ship's
    // flight.
    SetFlightFlag(0);
    SupportStrategy::Attach(services);
    SetFlightFlag(0);
}

void Cloaking::FollowLeader()
{
    // The flag goes down inside the switch, ahead of the task's Start, and the next Process raises
    // it again.
    GetSubtasks().Switch(GetFollowLeader(),
                         [this](::FollowLeader& task)
                         {
                             SetFlightFlag(0);
                             task.Start();
                         });
}

void Cloaking::Start()
{
    SetFlightFlag(1);
    if (PilotServices* services = GetServices())
        services->StartCloaking();
    FollowLeader();
}

void Cloaking::Process(float dt)
{
    if (dt == 0.0f || !IsAttached())
        return;
    // Raised anew on every tick, because the switch to following lowers it, also at the end of
    // Start.
    SetFlightFlag(1);
    if (Task* current = GetSubtasks().GetCurrent())
    {
        current->Process(dt);
        if (current->IsOver())
        {
            SetFlightFlag(0);
            FollowLeader();
        }
    }
}

// Process should not be called after this without a new Start, since it would raise the flag
// again.
void Cloaking::Stop()
{
    SetFlightFlag(0);
    if (PilotServices* services = GetServices())
        services->StopCloaking();
}

void MissileDefence::Start()
{
    if (PilotServices* services = GetServices())
        services->StartAMS();
    FollowLeader();
}

void MissileDefence::Process(float dt)
{
    if (dt == 0.0f || !IsAttached())
        return;
    ProcessTask(dt);
}

void MissileDefence::Stop()
{
    if (PilotServices* services = GetServices())
        services->StopAMS();
}

// Passing null makes SetRepairEffect switch the effect off on the ship that still shows it, so no
// ship keeps it after the strategy is gone.
Repair::~Repair()
{
    m_beam.reset();
    SetRepairEffect(nullptr, false);
}

void Repair::Start()
{
    if (PilotServices* services = GetServices())
        services->StartRepairers();
    FollowLeader();
}

void Repair::Stop()
{
    if (PilotServices* services = GetServices())
        services->StopRepairers();
    EndRepair();
}

// Tells a ship about its effect only when the state changes, so Process may call this every tick.
// Going from ship A to ship B switches A off, resets the state to 0, and then the change from 0 to
// 1 switches B on.
void Repair::SetRepairEffect(ShipCarcass* ship, bool on)
{
    ShipCarcass* held = m_effectShip.Get();
    if (ship != held)
    {
        if (m_effectOn == 1 && held != nullptr)
            held->SetRepairEffect(false);
        m_effectOn = 0;
        m_effectShip.Assign(ship);
    }
    const int32_t old = m_effectOn;
    m_effectOn = on ? 1 : 0;
    if (m_effectOn != old && ship != nullptr)
        ship->SetRepairEffect(on);
}

void Repair::EndRepair()
{
    // Has to come before the patient is released, since the ship to switch off is read from it.
    SetRepairEffect(m_patient.Get(), false);
    m_beam.reset();
    m_patient.Release();
}

void Repair::DrawBeam(ShipCarcass& patient, const Vector3& position)
{
    // The beam is created and styled once and then reused; only its ends move with the two ships
    // on later calls.
    if (m_beam == nullptr)
    {
        m_beam.reset(CreateTractorBeam());
        m_beam->SetColor(kBeamColor);
        m_beam->SetWidth(kBeamWidth);
        m_beam->SetBlendMode(kBeamBlendMode);
    }
    m_beam->SetStart(patient.GetPosition());
    m_beam->SetEnd(position);
}

// Picks the ship in reach that has lost the largest share of its hit points, not the largest
// number. One at 300 of 400 has lost 0.25 and one at 60 of 100 has lost 0.4, so the second is
// chosen. As worst starts at 0 and the comparison is strict, an undamaged ship is never picked and
// the earlier of two equals stays.
ShipCarcass* Repair::ChoosePatient(const Vector3& position, float reach)
{
    ShipFlight* flight = GetServices()->GetFlight();
    if (flight == nullptr)
        return nullptr;
    ShipCarcass* chosen = nullptr;
    float worst = 0.0f;
    const IndexedList<PilotHolder>& members = flight->GetMembers();
    for (int32_t i = 0; i < members.GetCount(); ++i)
    {
        ShipCarcass* ship = members.GetItem(i)->GetShip();
        // A hull without hit points to lose has no part of them to lose either.
        if (ship == nullptr || ship->GetMaxHitPoints() <= 0.0f)
            continue;
        const float damage = LostHitPoints(*ship) / ship->GetMaxHitPoints();
        if (damage > worst && (ship->GetPosition() - position).Length() <= reach)
        {
            chosen = ship;
            worst = damage;
        }
    }
    return chosen;
}

void Repair::Process(float dt)
{
    if (dt == 0.0f || !IsAttached())
        return;
    ProcessTask(dt);
    PilotServices& services = *GetServices();
    const float timeLimit = GetAIParameter(&AIParameters::m_repairTimeLimit);
    const float reach = GetAIParameter(&AIParameters::m_repairDistance);
    m_timer += dt;
    const Vector3 position = services.GetPosition();
    // While it repairs nobody it looks again every tick.
    if (m_timer > timeLimit || m_patient.Get() == nullptr)
    {
        // Taking off the limit instead of setting zero carries the surplus over: with a limit of
        // 2, a timer at 2.1 goes on from 0.1.
        if (m_patient.Get() != nullptr)
            m_timer -= timeLimit;
        if (ShipCarcass* chosen = ChoosePatient(position, reach))
        {
            m_patient.Assign(chosen);
            SetRepairEffect(chosen, true);
            DrawBeam(*chosen, position);
        }
        else
        {
            EndRepair();
        }
    }
    // A patient that died is let go of here; the next tick's choice takes its beam and effect away.
    ShipCarcass* patient = m_patient.Get();
    if (patient == nullptr)
        return;
    // Checked on every tick, because between two choices the patient may fly out of reach or be
    // fully mended.
    if ((patient->GetPosition() - position).Length() <= reach && LostHitPoints(*patient) > 0.0f)
    {
        // The rate is multiplied by dt, so the repair over a second does not depend on the tick
        // length: a rate of 20 with a dt of 0.05 gives 1.
        services.RepairCarcass(patient, services.GetRepairRate() * dt);
        SetRepairEffect(patient, true);
        // A loaded repair holds its patient without the beam, which is not kept: drawn here.
        DrawBeam(*patient, position);
    }
    else
    {
        EndRepair();
    }
}

// The beam and the effect state are not written; Process brings both back once it has a patient in
// reach to repair.
bool Repair::SaveState(StreamOut& out)
{
    bool ok = SupportStrategy::SaveState(out);
    ok = out.WriteFloat(m_timer) && ok;
    return m_patient.Save(out) && ok;
}

bool Repair::LoadState(StreamIn& in)
{
    bool ok = SupportStrategy::LoadState(in);
    ok = in.ReadFloat(m_timer) && ok;
    return m_patient.Load(in) && ok;
}
