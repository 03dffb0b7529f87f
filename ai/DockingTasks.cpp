/*
 * Brings a ship into a carrier or to a portal. Dock flies the last stretch into a hangar;
 * LeadToHangar queues for the hangar with a ticket, sends the wingmen off and then docks its own
 * ship; LeadToPortal flies to a portal's gate and on to the portal itself. The two leading tasks
 * are step machines: Process runs the method of the current step, which returns 0 when it is done,
 * and then moves m_step on, while a detour leads back to the approach. Collisions are switched off
 * for the way into a hangar, and it takes Stop to switch them on again.
 */
#include "ai/DockingTasks.h"

#include "ai/AIParameters.h"
#include "ai/CommandKinds.h"
#include "ai/Hangar.h"
#include "ai/HangarImplementation.h"
#include "ai/PilotServices.h"
#include "core/Log.h"
#include "core/Stream.h"
#include "forces/Control.h"
#include "forces/GamePlayer.h"
#include "forces/ShipFlight.h"
#include "forces/ShipGroup.h"
#include "forces/TeamManager.h"
#include "game/Root.h"
#include "pilots/GamePilot.h"
#include "pilots/PilotManager.h"
#include "ships/hulls/BigCarcass.h"
#include "ships/hulls/BigShipHangar.h"
#include "ships/hulls/FighterCarcasses.h"
#include "ships/hulls/SpaceCarcass.h"

#include <algorithm>

namespace
{
const TaskRegistration<Dock> kDockRegistration("Dock");
const TaskRegistration<LeadToHangar> kLeadToHangarRegistration("LeadToHangar");
const TaskRegistration<LeadToPortal> kLeadToPortalRegistration("LeadToPortal");

// Along the corridor a docking ship keeps this share of its maximum speed.
constexpr float kCorridorSpeedShare = 0.2f;

// A big ship's hangar machinery; none for any other hull.
Hangar* FindBigShipHangar(BaseCarcass* carrier)
{
    auto* ship = RTTI_cast<BigShip>(carrier);
    BigShipHangar* hangar = ship != nullptr ? ship->GetHangar() : nullptr;
    return hangar != nullptr ? hangar->GetImplementation() : nullptr;
}

// Replaceable through SetHangarFinder, which puts the default in place of null, so it can be
// called without a test. DockInto does not use it and asks the big ship for its hangar directly.
HangarFinder g_hangarFinder = &FindBigShipHangar;

// The live carrier and its machinery; both null when either is missing.
struct Carrier
{
    BaseCarcass* hull = nullptr;
    Hangar* hangar = nullptr;
};

// Called anew in each step instead of keeping the pointers, because the carrier can be gone by the
// next tick. As both fields are set or neither is, callers need to test only the hangar.
Carrier Reach(TypedObjectRef<BaseCarcass>& reference)
{
    BaseCarcass* hull = reference.Get();
    Hangar* hangar = FindCarrierHangar(hull);
    return hangar != nullptr ? Carrier{hull, hangar} : Carrier{};
}

GamePlayer* FindPlayer()
{
    TeamManager* teams = Root::Find<TeamManager>();
    return teams != nullptr ? teams->GetGamePlayer() : nullptr;
}

// Stores the own ship in the carrier: the player's mothership takes it through the services, any
// other big ship into its own hangar (an interceptor; anything else is refused). True when the
// ship docked.
bool DockInto(PilotServices& services, BaseCarcass* carrier)
{
    // The mothership is tested first, so it is served by the services even when its hull is a big
    // ship with a hangar of its own.
    GamePlayer* player = FindPlayer();
    if (player != nullptr && carrier == player->GetMothership())
        return services.DockIntoMothership();
    auto* big = RTTI_cast<BigShip>(carrier);
    BigShipHangar* hangar = big != nullptr ? big->GetHangar() : nullptr;
    if (hangar == nullptr)
        return false;
    GamePilot* pilot = PilotManager::FindPilotByUID(services.GetPilotUID());
    ShipCarcass* ship = pilot != nullptr ? pilot->GetShip() : nullptr;
    return hangar->DockShip(RTTI_cast<Interceptor>(ship), 0) == 1;
}

// The ship of the flight's member at the index; null for none.
ShipCarcass* MemberShip(ShipFlight& flight, int32_t index)
{
    PilotHolder* holder = flight.GetMembers().GetItem(index);
    return holder != nullptr ? holder->GetShip() : nullptr;
}

float LeadToHangarAccuracy()
{
    return GetAIParameter(&AIParameters::m_leadToHangarPositioningAccuracy);
}

float LeadToPortalAccuracy()
{
    return GetAIParameter(&AIParameters::m_leadToPortalPositioningAccuracy);
}

bool WithinAccuracy(PilotServices& services, const Vector3& point, float accuracy)
{
    // The comparison is strict, so an accuracy of zero is never met.
    return (services.GetPosition() - point).Length() < accuracy;
}

// A step read from a save: false outside 0 to last.
bool ReadStep(StreamIn& in, int32_t last, int32_t& step)
{
    // The step is written only after the check, so a bad record leaves the caller's value alone.
    // The last step itself is allowed.
    int32_t value = 0;
    if (!in.ReadInt32(value) || value < 0 || value > last)
        return false;
    step = value;
    return true;
}
} // namespace

Hangar* FindCarrierHangar(BaseCarcass* carrier)
{
    return carrier != nullptr ? g_hangarFinder(carrier) : nullptr;
}

HangarFinder SetHangarFinder(HangarFinder finder)
{
    const HangarFinder previous = g_hangarFinder;
    g_hangarFinder = finder != nullptr ? finder : &FindBigShipHangar;
    return previous;
}

// Finds the nearest point of the segment from mouth to inner and compares the distance to it. With
// the mouth at 0, inner at 10 on one axis and a radius of 2, a point at 5 and 1 to the side gives
// along 0.5 and distance 1: inside. A point at -1 is clamped to the mouth and is inside too, so
// the ends are round. A segment of zero length becomes a sphere around the mouth.
bool IsInCorridor(const Vector3& point, const Vector3& mouth, const Vector3& inner, float radius)
{
    const Vector3 axis = inner - mouth;
    const float lengthSq = axis.LengthSq();
    float along = lengthSq > 0.0f ? (point - mouth).Dot(axis) / lengthSq : 0.0f;
    along = std::clamp(along, 0.0f, 1.0f);
    return (point - (mouth + axis * along)).Length() < radius;
}

// Dock.

void Dock::Attach(PilotServices* services)
{
    Task::Attach(services);
    m_follow.Attach(services);
}

// Collisions go off because the ship has to fly into the carrier's hull. Process only sets m_done
// at the end, so Stop has to be called after a finished docking as well.
void Dock::Start(BaseCarcass* carrier)
{
    m_done = 0;
    m_carrier.Assign(carrier);
    if (IsAttached())
        GetServices()->DisableCollisions();
}

void Dock::Stop()
{
    if (IsAttached())
        GetServices()->EnableCollisions();
}

void Dock::Process(float dt)
{
    if (dt == 0.0f || !IsAttached() || m_done != 0)
        return;
    const Carrier carrier = Reach(m_carrier);
    if (carrier.hangar == nullptr)
    {
        m_done = 1;
        return;
    }
    PilotServices& services = *GetServices();
    const Vector3 inner = carrier.hangar->GetInnerPoint();
    const Vector3 mouth = carrier.hangar->GetOuterPoint();
    const Vector3 own = services.GetPosition();
    // The task ends here whether or not the carrier took the ship; there is no second attempt.
    if ((inner - own).Length() < carrier.hangar->GetInnerRadius())
    {
        DockInto(services, carrier.hull);
        m_done = 1;
        return;
    }
    const Vector3 axis = inner - mouth;
    // When the two points coincide there is no direction to normalise, so the zero vector is kept
    // and only the carrier's velocity remains. Otherwise a maximum speed of 100 gives 20 along the
    // corridor, added to that velocity so that the ship keeps up with a moving carrier.
    const Vector3 along = axis.IsZero() ? axis : axis.GetNormalized();
    const Vector3 velocity =
        along * (kCorridorSpeedShare * services.GetMaxSpeed()) + carrier.hull->GetPhysicsVelocity();
    // A ship outside the corridor heads for the mouth first, and for the inner point only once it
    // is inside, so it does not cut through the hull from the side.
    const bool inside = IsInCorridor(own, mouth, inner, carrier.hangar->GetOuterRadius());
    m_follow.Process(inside ? inner : mouth, velocity, dt);
}

bool Dock::SaveState(StreamOut& out)
{
    bool ok = WriteSeparator(out);
    ok = m_follow.SaveState(out) && ok;
    ok = m_carrier.Save(out) && ok;
    return out.WriteInt32(m_done) && ok;
}

bool Dock::LoadState(StreamIn& in)
{
    return ReadSeparator(in) && m_follow.LoadState(in) && m_carrier.Load(in) && in.ReadInt32(m_done);
}

// LeadToHangar.

void LeadToHangar::Attach(PilotServices* services)
{
    Task::Attach(services);
    m_level.Attach(services);
    m_follow.Attach(services);
    m_avoidCollision.Attach(services);
}

void LeadToHangar::Start(BaseCarcass* carrier)
{
    m_carrier.Assign(carrier);
    m_finished = 0;
    const Carrier reached = Reach(m_carrier);
    // Storing the ticket raises the UniqID counter above it.
    m_ticket = reached.hangar != nullptr ? UniqID(static_cast<uint32_t>(reached.hangar->TakeTicket())) : UniqID();
    m_step = kApproaching;
}

// Gives the place in the queue back once: the ticket is cleared afterwards, so Finish followed by
// Stop does not return it twice. With the carrier gone there is no queue to leave and the ticket
// is just forgotten.
void LeadToHangar::LeaveQueue()
{
    if (!m_ticket.IsValid())
        return;
    if (Hangar* hangar = Reach(m_carrier).hangar)
        hangar->LeaveQueue(static_cast<int>(m_ticket.Get()));
    m_ticket = UniqID();
}

void LeadToHangar::Finish()
{
    m_finished = 1;
    LeaveQueue();
}

void LeadToHangar::Stop()
{
    // Must run before the carrier is released, since LeaveQueue finds the hangar through that
    // reference.
    LeaveQueue();
    if (Task::IsAttached())
        GetServices()->EnableCollisions();
    m_carrier.Release();
}

void LeadToHangar::StopSubtask()
{
    if (m_step == kAvoiding)
        m_avoidCollision.Stop();
}

String LeadToHangar::GetName()
{
    switch (m_step)
    {
    case kApproaching:
        return String("LeadToHangar\\Approaching");
    case kWingmenDocking:
        return String("LeadToHangar\\WingmenDocking");
    case kDocking:
        return String("LeadToHangar\\Docking");
    case kFinalizeDocking:
        return String("LeadToHangar\\FinalizeDocking");
    default:
        return String("LeadToHangar\\") + m_avoidCollision.GetName();
    }
}

Vector3 LeadToHangar::CarrierVelocity()
{
    BaseCarcass* carrier = m_carrier.Get();
    return carrier != nullptr ? carrier->GetPhysicsVelocity() : Vector3();
}

// The first switch runs a step, the second picks its successor, at most one change a tick. A step
// that finds no carrier also returns 0, so unless IsOver ends the task earlier it passes through
// the remaining steps, one a tick, and Finish closes it.
void LeadToHangar::Process(float dt)
{
    if (IsOver())
        return;
    int running = 0;
    switch (m_step)
    {
    case kApproaching:
        running = Approach(dt);
        break;
    case kWingmenDocking:
        running = SendWingmenHome();
        break;
    case kDocking:
        running = FlyIn(dt);
        break;
    case kFinalizeDocking:
        running = FinalizeDocking();
        break;
    default:
        running = Avoid(dt);
        break;
    }
    if (running != 0)
        return;
    switch (m_step)
    {
    case kApproaching:
        m_step = kWingmenDocking;
        break;
    case kWingmenDocking:
        // From here on the ship enters the carrier's hull, which it could not do with collisions
        // on.
        GetServices()->DisableCollisions();
        m_step = kDocking;
        break;
    case kDocking:
        m_step = kFinalizeDocking;
        break;
    case kFinalizeDocking:
        Finish();
        break;
    default:
        StopSubtask();
        m_step = kApproaching;
        break;
    }
}

int LeadToHangar::Approach(float dt)
{
    const Carrier carrier = Reach(m_carrier);
    if (carrier.hangar == nullptr)
        return 0;
    PilotServices& services = *GetServices();
    const int ticket = static_cast<int>(m_ticket.Get());
    const Vector3 hold = carrier.hangar->GetHoldPoint(ticket);
    BaseCarcass* obstacle = FindObstacleTowards(services, hold);
    if (obstacle != nullptr && obstacle != carrier.hull)
    {
        // The step is changed here, so the method must return 1. With 0 the second switch in
        // Process would see kAvoiding, stop the detour just started and go back to the approach.
        m_step = kAvoiding;
        m_avoidCollision.Start(hold);
        return 1;
    }
    m_follow.Process(hold, carrier.hull->GetPhysicsVelocity(), dt);
    // The gate is asked for only by a ship already at its hold point, because && skips TryLockGate
    // otherwise; swapping the two would let a distant ship lock it. Until the lock succeeds, the
    // ship keeps following the hold point.
    return WithinAccuracy(services, hold, LeadToHangarAccuracy()) &&
                   carrier.hangar->TryLockGate(ticket)
               ? 0
               : 1;
}

int LeadToHangar::Avoid(float dt)
{
    const Carrier carrier = Reach(m_carrier);
    if (carrier.hangar == nullptr)
        return 0;
    // The hold point is fetched again each tick, and the detour's target with it, because the
    // carrier can move.
    const Vector3 hold = carrier.hangar->GetHoldPoint(static_cast<int>(m_ticket.Get()));
    m_avoidCollision.SetTarget(hold);
    m_avoidCollision.Process(dt);
    const bool away = (GetServices()->GetPosition() - hold).Length() > LeadToHangarAccuracy();
    return away && !m_avoidCollision.IsOver() ? 1 : 0;
}

// Takes the members off from the end, one a round. With leader, A and B, first B and then A is
// removed, put into another flight and ordered to the hangar; then the first member is also the
// last and the loop ends. The step is over in one tick and does not wait for anyone to dock.
int LeadToHangar::SendWingmenHome()
{
    PilotServices& services = *GetServices();
    BaseCarcass* carrier = Reach(m_carrier).hull;
    ShipFlight* flight = services.GetFlight();
    // Without the group there is no flight to put a wingman into: nothing moves.
    ShipGroup* group = flight != nullptr ? flight->GetGroup() : nullptr;
    if (carrier == nullptr || group == nullptr)
        return 0;
    const UniqID own = services.GetShipUID();
    while (flight->GetShipCount() >= 1)
    {
        const int32_t count = flight->GetMemberCount();
        ShipCarcass* last = MemberShip(*flight, count - 1);
        if (MemberShip(*flight, 0) == last)
            break;
        if (last == nullptr)
        {
            LogError("Flight %s contains NULL pointer as flight->LastShip()\n", flight->GetFullName().c_str());
            break;
        }
        // The leader stays, wherever it stands among the members.
        if (last->GetUniqID() == own)
            break;
        // Without progress the same ship would be picked again and the loop would never end, so a
        // refused removal or an unchanged count breaks it.
        if (flight->RemoveShip(last) == 0 || flight->GetMemberCount() == count)
            break;
        group->GetOrCreateFlight(HashString())->AddShip(last);
        CommandComeToHangar order(carrier);
        last->OnCommand(&order);
    }
    return 0;
}

int LeadToHangar::FlyIn(float dt)
{
    const Carrier carrier = Reach(m_carrier);
    if (carrier.hangar == nullptr)
        return 0;
    PilotServices& services = *GetServices();
    const Vector3 inner = carrier.hangar->GetInnerPoint();
    if (!((services.GetPosition() - inner).Length() > carrier.hangar->GetInnerRadius()))
        return 0;
    m_follow.Process(inner, carrier.hull->GetPhysicsVelocity(), dt);
    ShipFlight* flight = services.GetFlight();
    // The own ship counts as one, so 2 means company. This is looked at only while the ship is
    // still outside the inner radius.
    if (flight != nullptr && flight->GetShipCount() >= 2)
    {
        // Someone joined the flight on the way in: the flight does not dock.
        Finish();
        return 0;
    }
    return 1;
}

int LeadToHangar::FinalizeDocking()
{
    const Carrier carrier = Reach(m_carrier);
    if (carrier.hangar == nullptr)
        return 0;
    PilotServices& services = *GetServices();
    // The flight learns of the docking only once it happened: a ship that stays in space keeps its
    // task and ring.
    ShipFlight* flight = services.GetFlight();
    // The flight and the ship's id are fetched before DockInto, since a stored ship may no longer
    // give them. DockInto stands first in the condition, so the ship docks even without a flight.
    const UniqID ship = services.GetShipUID();
    if (DockInto(services, carrier.hull) && flight != nullptr)
    {
        ForceMessage docked(ForceMessage::MSG_CMD_DOCK, static_cast<int32_t>(ship.Get()), 1);
        flight->ProcessMessage(&docked);
    }
    return 0;
}

bool LeadToHangar::SaveState(StreamOut& out)
{
    bool ok = WriteSeparator(out);
    ok = m_level.SaveState(out) && ok;
    ok = m_follow.SaveState(out) && ok;
    ok = m_avoidCollision.SaveState(out) && ok;
    ok = m_carrier.Save(out) && ok;
    ok = out.WriteInt32(static_cast<int32_t>(m_ticket.Get())) && ok;
    ok = out.WriteInt32(m_finished) && ok;
    return out.WriteInt32(m_step) && ok;
}

bool LeadToHangar::LoadState(StreamIn& in)
{
    int32_t ticket = 0;
    // Stops at the first failed read, unlike SaveState, which goes on writing after a failure. The
    // fields not reached keep their old values.
    if (!ReadSeparator(in) || !m_level.LoadState(in) || !m_follow.LoadState(in) || !m_avoidCollision.LoadState(in) ||
        !m_carrier.Load(in) || !in.ReadInt32(ticket) || !in.ReadInt32(m_finished))
        return false;
    m_ticket = UniqID(static_cast<uint32_t>(ticket));
    // kAvoiding is passed as the highest step number; a step numbered above it would be refused on
    // load.
    return ReadStep(in, kAvoiding, m_step);
}

// LeadToPortal.

void LeadToPortal::Attach(PilotServices* services)
{
    Task::Attach(services);
    m_level.Attach(services);
    m_follow.Attach(services);
    m_avoidCollision.Attach(services);
}

void LeadToPortal::Start(BaseCarcass* portal)
{
    // A carcass that is no portal becomes null here, and the next Process then finishes the task.
    m_portal.Assign(RTTI_cast<Portal>(portal));
    m_finished = 0;
    m_step = kApproaching;
}

void LeadToPortal::StopSubtask()
{
    if (m_step == kAvoiding)
        m_avoidCollision.Stop();
}

String LeadToPortal::GetName()
{
    switch (m_step)
    {
    case kApproaching:
        return String("LeadToPortal\\Approaching");
    case kFinalizeDocking:
        return String("LeadToPortal\\FinalizeDocking");
    default:
        return String("LeadToPortal\\") + m_avoidCollision.GetName();
    }
}

void LeadToPortal::Process(float dt)
{
    Portal* portal = m_portal.Get();
    // Must come before the IsOver test: the return there keeps a lost portal from being
    // dereferenced in the steps below.
    if (portal == nullptr)
        m_finished = 1;
    if (IsOver())
        return;
    int running = 0;
    switch (m_step)
    {
    case kApproaching:
        running = Approach(*portal, dt);
        break;
    case kFinalizeDocking:
        running = FlyThrough(*portal, dt);
        break;
    default:
        running = Avoid(*portal, dt);
        break;
    }
    if (running != 0)
        return;
    switch (m_step)
    {
    case kApproaching:
        m_step = kFinalizeDocking;
        break;
    case kFinalizeDocking:
        m_finished = 1;
        break;
    default:
        StopSubtask();
        m_step = kApproaching;
        break;
    }
}

int LeadToPortal::Approach(Portal& portal, float dt)
{
    PilotServices& services = *GetServices();
    const Vector3 gate = portal.GetGatePosition();
    BaseCarcass* obstacle = FindObstacleTowards(services, gate);
    // The portal itself may lie on the way to its gate and must not start a detour.
    if (obstacle != nullptr && obstacle != &portal)
    {
        m_step = kAvoiding;
        m_avoidCollision.Start(gate);
        return 1;
    }
    m_follow.Process(gate, portal.GetPhysicsVelocity(), dt);
    return WithinAccuracy(services, gate, LeadToPortalAccuracy()) ? 0 : 1;
}

int LeadToPortal::Avoid(Portal& portal, float dt)
{
    const Vector3 gate = portal.GetGatePosition();
    m_avoidCollision.SetTarget(gate);
    m_avoidCollision.Process(dt);
    const bool away = (GetServices()->GetPosition() - gate).Length() > LeadToPortalAccuracy();
    return away && !m_avoidCollision.IsOver() ? 1 : 0;
}

// The second leg aims at the portal's own position instead of the gate and looks for no obstacles,
// since the ship is already lined up at the gate.
int LeadToPortal::FlyThrough(Portal& portal, float dt)
{
    const Vector3 target = portal.GetPosition();
    m_follow.Process(target, portal.GetPhysicsVelocity(), dt);
    return WithinAccuracy(*GetServices(), target, LeadToPortalAccuracy()) ? 0 : 1;
}

bool LeadToPortal::SaveState(StreamOut& out)
{
    bool ok = WriteSeparator(out);
    ok = m_level.SaveState(out) && ok;
    ok = m_follow.SaveState(out) && ok;
    ok = m_avoidCollision.SaveState(out) && ok;
    ok = m_portal.Save(out) && ok;
    ok = out.WriteInt32(m_finished) && ok;
    return out.WriteInt32(m_step) && ok;
}

bool LeadToPortal::LoadState(StreamIn& in)
{
    if (!ReadSeparator(in) || !m_level.LoadState(in) || !m_follow.LoadState(in) || !m_avoidCollision.LoadState(in) ||
        !m_portal.Load(in) || !in.ReadInt32(m_finished))
        return false;
    return ReadStep(in, kAvoiding, m_step);
}
