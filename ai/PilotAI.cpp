/*
 * Flies one pilot's ship by running one of a fixed set of strategies. Commands arrive through
 * OnCommand, which switches the strategy, keeps a copy in the queue for it, or updates the tables
 * of attackers and chasers. Update then lets the current strategy work, falls back to standing
 * when it is over, empties the queue and turns the gathered steering into engine power. All
 * strategies are made once and live as long as the AI, so m_current only points into that set. The
 * AIs are also linked in order of creation, which serves the prefetching alone.
 */
#include "ai/PilotAI.h"

#include "ai/AttackStrategies.h"
#include "ai/CommandKinds.h"
#include "ai/EscortStrategy.h"
#include "ai/HangarStrategies.h"
#include "ai/StandMovePatrol.h"
#include "ai/SupportStrategies.h"
#include "ai/Task.h"
#include "ai/WingmanStrategies.h"
#include "core/ClassFactory.h"
#include "core/ClassRegistry.h"
#include "core/Log.h"
#include "core/Prefetch.h"
#include "core/Stream.h"
#include "forces/DiplomacyManager.h"
#include "forces/ShipFlight.h"
#include "forces/ShipGroup.h"
#include "game/DebugKeys.h"
#include "game/Game.h"
#include "game/Root.h"
#include "pilots/GamePilot.h"
#include "pilots/PilotManager.h"
#include "ships/hulls/BigCarcass.h"
#include "ships/hulls/ShipCarcass.h"
#include "ships/physics/KinematicCarcass.h"

#include <cmath>

namespace
{
const ClassRegistrar kPilotAIRow(56, "PilotAI", -1);
const ClassID CLSID_PilotAI(56);
const ClassFactoryRegistrar kPilotAICreator(CLSID_PilotAI, &CreateNew<PilotAI>);

// The pilot's ship carries this much more mass while its AI flies it.
constexpr float kAIMass = 0.1f;
// The debug line's font and colour.
constexpr const char* kStateFont = "int01b";
constexpr uint32_t kStateColor = 0xFFFFFF00;
// A throttle change smaller than this is not passed to the ship.
constexpr float kThrottleStep = 0.1f;
} // namespace

PilotAI::PilotAI()
{
    m_strategies[kStand] = std::make_unique<Stand>();
    m_strategies[kDestruction] = std::make_unique<Destruction>();
    m_strategies[kMove] = std::make_unique<Move>();
    m_strategies[kActLikeMe] = std::make_unique<ActLikeMe>();
    m_strategies[kCloaking] = std::make_unique<Cloaking>();
    m_strategies[kMissileDefence] = std::make_unique<MissileDefence>();
    m_strategies[kRepair] = std::make_unique<Repair>();
    m_strategies[kDefend] = std::make_unique<Defend>();
    m_strategies[kEscort] = std::make_unique<Escort>();
    m_strategies[kPatrol] = std::make_unique<Patrol>();
    m_strategies[kComeToHangar] = std::make_unique<ComeToHangar>();
    m_strategies[kDockWingman] = std::make_unique<DockWingman>();
    m_strategies[kLongRangeAttack] = std::make_unique<LongRangeAttack>();
    m_strategies[kComeToPortal] = std::make_unique<ComeToPortal>();
    // Every strategy gets its services before the first one is started below, since a start may
    // already call on them.
    for (const std::unique_ptr<Strategy>& strategy : m_strategies)
        strategy->Attach(this);
    StandAgain(1);
    Set(kAcceptedCommands);
    // These four values are saved and loaded together through m_variables, ahead of the rest of
    // the record.
    m_variables.AddVariable(m_collided, "");
    m_variables.AddVariable(m_time, "");
    m_variables.AddVariable(m_steering, "");
    m_variables.AddVariable(m_throttle, "");
    // The new AI becomes the newest end of the list that links the AIs in order of creation.
    m_previousMade = s_lastMade;
    if (s_lastMade != nullptr)
        s_lastMade->m_nextMade = this;
    s_lastMade = this;
}

PilotAI::~PilotAI()
{
    // Unlinks this AI by joining its neighbours; when it was the newest, the one before becomes
    // the newest.
    if (m_previousMade != nullptr)
        m_previousMade->m_nextMade = m_nextMade;
    if (m_nextMade != nullptr)
        m_nextMade->m_previousMade = m_previousMade;
    else
        s_lastMade = m_previousMade;
    // FetchNextAhead compares against this pointer, so it must not go on naming a destroyed AI.
    if (s_lastUpdated == this)
        s_lastUpdated = nullptr;
}

const ClassID& PilotAI::GetStaticClassID()
{
    return CLSID_PilotAI;
}

bool PilotAI::IsKindOf(const ClassID& id) const
{
    return id == CLSID_PilotAI;
}

GamePilot* PilotAI::GetPilot()
{
    return m_pilot.Get();
}

ShipCarcass* PilotAI::GetShip()
{
    GamePilot* pilot = GetPilot();
    return pilot != nullptr ? pilot->GetShip() : nullptr;
}

void PilotAI::OnAttach(GamePilot* pilot)
{
    if (pilot == nullptr)
    {
        LogError("PilotAI::OnAttach: parentPilot == NULL!!!\n");
        return;
    }
    ShipCarcass* ship = pilot->GetShip();
    if (ship == nullptr)
    {
        LogError("PilotAI::OnAttach: parentPilot->GetPilotShip() == NULL!!!\n");
        return;
    }
    // Has to be read before the assignment below, after which the reference is no longer empty.
    const bool first = m_pilot.PeekObject() == nullptr;
    m_pilot.Assign(pilot);
    // Standing began at creation, before there was a body to keep still: it begins again on the
    // first ship.
    if (first && m_current == GetStrategy(kStand))
        StandAgain(1);
    // The body carries the AI's mass; the ship's own value stays, so saves do not keep it.
    ship->GetBody().SetMass(ship->GetMassValue() + kAIMass);
}

void PilotAI::OnDetach()
{
    GamePilot* pilot = GetPilot();
    if (pilot == nullptr)
        return;
    // Puts the body back to the ship's own mass, undoing what OnAttach added. Both set the mass
    // from the ship's value instead of adding to the body's, so repeated calls do not pile up.
    if (ShipCarcass* ship = pilot->GetShip())
        ship->GetBody().SetMass(ship->GetMassValue());
}

int32_t PilotAI::GetStrategyClassID() const
{
    return m_current != nullptr ? m_current->GetClassID().GetID() : -1;
}

bool PilotAI::IsSelfDirected()
{
    if (m_current == nullptr)
        return false;
    // A wingman counts as self-directed only while it acts like its leader; a flight leader does
    // so under any strategy.
    return GetStrategyClassID() == kStrategyClassIDs[kActLikeMe] || IsFlightLeader();
}

void PilotAI::QueueCopy(const Command& command)
{
    // The queue holds its own clone, because the sender's command may live on the stack, as the
    // one made for an attack notice does.
    m_queue.Push(command.Clone());
}

// Queues the report for the strategy, then carries it into diplomacy: groups of different names
// that are not yet at war are set to war, and the place of the attack is reported. The copy is
// queued first, so the strategy learns of the attack even when the shooter can no longer be found.
void PilotAI::ReportAttack(Command* command, UniqID attacker)
{
    QueueCopy(*command);
    GamePilot* pilot = GetPilot();
    GamePilot* shooter = PilotManager::FindPilotByUID(attacker);
    DiplomacyManager* diplomacy = Root::GetDiplomacyManager();
    if (pilot == nullptr || pilot->IsDead() || shooter == nullptr || diplomacy == nullptr)
        return;
    ShipGroup* own = pilot->GetGroup();
    ShipGroup* theirs = shooter->GetGroup();
    const HashString ownName = own != nullptr ? own->GetName() : HashString();
    const HashString theirName = theirs != nullptr ? theirs->GetName() : HashString();
    bool changed = false;
    // Fire between pilots whose groups share a name changes no relation, so a stray shot does not
    // set a group at war with itself.
    if (!(ownName == theirName) && diplomacy->GetRelation(ownName, theirName) != kRelationWar)
    {
        const int32_t war = kRelationWar;
        diplomacy->SetRelation(ownName, theirName, &war, true);
        changed = true;
    }
    ShipCarcass* ship = pilot->GetShip();
    if (ship != nullptr && theirs != nullptr)
        diplomacy->ReportAggression(ship->GetPosition(), ownName, theirName);
    else if (!changed)
        return;
    // Reached when the aggression was reported or the relation changed; otherwise the groups have
    // nothing to refresh. Either group may be null.
    for (ShipGroup* group : {own, theirs})
    {
        if (group != nullptr)
            group->UpdatePlayerRelation();
    }
}

template <class Kind, class StartFn> void PilotAI::SwitchStrategy(StrategySlot slot, StartFn start)
{
    // A slot whose strategy is not of the expected kind leaves the current one running.
    if (Kind* next = RTTI_cast<Kind>(m_strategies[slot].get()))
        SwitchTask(m_current, *next, start);
}

void PilotAI::StandAgain(int32_t engage)
{
    SwitchStrategy<Stand>(kStand, [engage](Stand& stand) { stand.Start(engage); });
}

// Answers 1 for each command type it knows, even when the command has no effect, and 0 for the
// others. A null command counts as handled. The casts rest on the type number alone, so a number
// must always come with its class.
int PilotAI::OnCommand(Command* command)
{
    if (command == nullptr)
        return 1;
    const int type = command->GetCommandType();
    switch (type)
    {
    case 0x1:
    {
        const auto* maneuver = static_cast<CommandManeuver*>(command);
        SwitchStrategy<Move>(kMove, [maneuver](Move& move)
                             { move.Start(maneuver->GetPosition(), maneuver->GetEngage()); });
        return 1;
    }
    case 0x40:
        StandAgain(static_cast<CommandStop*>(command)->GetEngage());
        return 1;
    case 0x80:
    {
        const auto* patrol = static_cast<CommandRoundPatrol*>(command);
        const DynamicArray<Vector3>& points = patrol->GetPoints();
        // The points are copied into a vector for the strategy, as the command belongs to the
        // sender.
        const std::vector<Vector3> route(points.GetData(), points.GetData() + points.GetSize());
        SwitchStrategy<Patrol>(kPatrol, [&](Patrol& strategy)
                               { strategy.Start(route, patrol->GetLoop(), patrol->GetEngage()); });
        return 1;
    }
    case 0x10000:
        // Task 1 stands, 2 acts like the leader, 3 defends the flight, 5 cloaks the flight, 6 guards
        // it against missiles, 7 repairs it; any other task changes nothing.
        switch (static_cast<CommandFlightShipTaskSwitch*>(command)->GetTask())
        {
        case 1:
            StandAgain(1);
            break;
        case 2:
            SwitchStrategy<ActLikeMe>(kActLikeMe, [](ActLikeMe& strategy) { strategy.Start(); });
            break;
        case 3:
            SwitchStrategy<Defend>(kDefend, [](Defend& strategy) { strategy.Start(); });
            break;
        case 5:
            SwitchStrategy<Cloaking>(kCloaking, [](Cloaking& strategy) { strategy.Start(); });
            break;
        case 6:
            SwitchStrategy<MissileDefence>(kMissileDefence,
                                           [](MissileDefence& strategy) { strategy.Start(); });
            break;
        case 7:
            SwitchStrategy<Repair>(kRepair, [](Repair& strategy) { strategy.Start(); });
            break;
        default:
            break;
        }
        return 1;
    case 0x8:      // CommandAttack
    case 0x100000: // CommandAttackMissle
    case 0x200000: // CommandSupportAttackMissile: only the copy.
    {
        ShipCarcass* ship = GetShip();
        GameObject* target = static_cast<TargetCommand*>(command)->GetTarget();
        // An attack needs a ship to fly and a target other than that ship; without them the
        // command is dropped, not queued.
        if (ship == nullptr || target == nullptr || target == ship)
            return 1;
        QueueCopy(*command);
        // A target that is no carcass becomes null here, and the strategy is still started with
        // that null.
        BaseCarcass* carcass =
            target->IsKindOf(BaseCarcass::GetStaticClassID()) ? static_cast<BaseCarcass*>(target) : nullptr;
        if (type == 0x8)
            SwitchStrategy<Destruction>(kDestruction,
                                        [carcass](Destruction& strategy) { strategy.Start(carcass); });
        else if (type == 0x100000)
            SwitchStrategy<LongRangeAttack>(kLongRangeAttack, [carcass](LongRangeAttack& strategy)
                                            { strategy.Start(carcass); });
        return 1;
    }
    case 0x4000000: // CommandEscort
        if (GameObject* object = static_cast<CommandEscort*>(command)->GetTarget())
            SwitchStrategy<Escort>(kEscort, [object](Escort& strategy) { strategy.Start(object); });
        return 1;
    case 0x10:
        m_collided.Set(true);
        return 1;
    case 0x200:
        if (GamePilot* pilot = GetPilot())
        {
            // From here on the pilot is reached only through the local pointer.
            m_pilot.Release();
            // The pilot lets go of its AI as it dies: this object is gone after the kill.
            pilot->Kill();
        }
        return 1;
    case 0x800:
    {
        const auto* shot = static_cast<CommandIShootYou*>(command);
        // Set to 1, not counted up, so that one leave notice clears an attacker however often it
        // fired: three shots leave 1, and the first notice erases the entry.
        m_attackers[static_cast<int32_t>(shot->GetPilotID().Get())] = 1;
        ReportAttack(command, shot->GetPilotID());
        return 1;
    }
    case 0x10000000:
        // Handled by a flight leader as an attack report and otherwise handed to the leader.
        if (IsFlightLeader())
            ReportAttack(command, static_cast<CommandIBombardYou*>(command)->GetPilotID());
        else if (ShipFlight* flight = GetFlight())
        {
            if (ShipCarcass* leader = flight->GetLeaderShip())
                leader->OnCommand(command);
        }
        return 1;
    case 0x1000:
    {
        const auto id = static_cast<int32_t>(static_cast<CommandILeaveYou*>(command)->GetPilotID().Get());
        // The count drops within the condition, and an entry at zero is erased, so the table lists
        // only pilots still attacking. A notice from an unknown pilot changes nothing.
        if (const auto found = m_attackers.find(id); found != m_attackers.end() && --found->second <= 0)
            m_attackers.erase(found);
        return 1;
    }
    case 0x8000:
    {
        const auto* chase = static_cast<CommandChaseSwitch*>(command);
        const auto id = static_cast<int32_t>(chase->GetPilotID().Get());
        // Kept like the attackers: switching on twice still leaves 1, and a single switching off
        // removes the chaser.
        if (chase->IsOn())
            m_chasers[id] = 1;
        else if (const auto found = m_chasers.find(id); found != m_chasers.end() && --found->second <= 0)
            m_chasers.erase(found);
        return 1;
    }
    case 0x40000:  // CommandSupportMe
    case 0x400000: // CommandDefend
    case 0x800000: // CommandAmbush
    case 0x80000:  // CommandStopSupport
        QueueCopy(*command);
        return 1;
    case 0x1000000: // CommandStopMissleAttack
        if (GetShip() != nullptr)
            QueueCopy(*command);
        return 1;
    case 0x40000000: // CommandGroupRelationUpdated
        QueueCopy(*command);
        // Targets picked under the old relations may no longer be enemies, so the turrets look
        // again at once instead of waiting for the strategy.
        RecheckTurretTargets();
        return 1;
    case 0x20000:
        // The whole flight, the leader too, is asked to defend against the attacker.
        if (ShipFlight* flight = GetFlight())
        {
            // Each AI that gets this command queues a clone of it, so it may end with this block.
            CommandDefend defend(static_cast<CommandAttackNotify*>(command)->GetPilotID());
            flight->SendCommandToAll(&defend, false);
        }
        return 1;
    case 0x100: // CommandComeToHangar: not to its own ship, and a running approach goes on.
    {
        ShipCarcass* ship = GetShip();
        BaseCarcass* carrier = RTTI_cast<BaseCarcass>(static_cast<CommandComeToHangar*>(command)->GetTarget());
        if (ship == nullptr || carrier == nullptr || carrier == ship || m_current == m_strategies[kComeToHangar].get())
            return 1;
        SwitchStrategy<ComeToHangar>(kComeToHangar, [carrier](ComeToHangar& strategy) { strategy.Start(carrier); });
        return 1;
    }
    case 0x2000000: // CommandDockWingman: a big ship never docks into itself.
    {
        ShipCarcass* ship = GetShip();
        if (ship == nullptr)
            return 1;
        BaseCarcass* carrier = RTTI_cast<BaseCarcass>(static_cast<CommandDockWingman*>(command)->GetTarget());
        if (carrier != nullptr && !(carrier == ship && ship->IsKindOf(BigShip::GetStaticClassID())))
            SwitchStrategy<DockWingman>(kDockWingman, [carrier](DockWingman& strategy) { strategy.Start(carrier); });
        return 1;
    }
    case 0x20000000: // CommandComeToPortal
    {
        BaseCarcass* portal = RTTI_cast<BaseCarcass>(static_cast<CommandComeToPortal*>(command)->GetTarget());
        if (GetShip() != nullptr && portal != nullptr)
            SwitchStrategy<ComeToPortal>(kComeToPortal, [portal](ComeToPortal& strategy) { strategy.Start(portal); });
        return 1;
    }
    default:
        return 0;
    }
}

void PilotAI::ShowState(ShipCarcass& ship)
{
    if (g_AIShowState == 0 || m_current == nullptr)
    {
        // Runs on each tick while the display is off, so a text left from before the switch was
        // turned off goes away.
        ship.RemoveDebugText();
        return;
    }
    const String name = m_current->GetName();
    String text;
    if (GamePilot* pilot = GetPilot())
        text.Format("Pilot: '%s'(%d) exp. %.2f; %s", pilot->GetName().c_str(),
                    static_cast<int>(pilot->GetUniqID().Get()), static_cast<double>(pilot->GetPoints()),
                    name.c_str());
    else
        text.Format("Pilot: <NONE>; %s", name.c_str());
    ship.SetDebugText(text.c_str(), kStateFont, kStateColor);
}

// Derives the engine power from the steering gathered in this tick: the part of it along the
// ship's nose, as a share of what full force gives in the same time. With a full force of 100 and
// dt 0.05 the whole is 5, so a forward part of 2 gives a throttle of 0.4.
void PilotAI::UpdateThrottle(ShipCarcass& ship, float dt)
{
    const float old = m_throttle.Get();
    const Vector3 forward = ship.GetOrientation().GetAxisZ().GetNormalized();
    // Steering sideways adds nothing and steering backwards counts as 0, so the throttle never
    // goes negative.
    const float along = std::fmax(0.0f, m_steering.Get().Dot(forward));
    const float full = GetFullSpeedForce() * dt;
    // Also keeps a NaN out: a NaN sum fails the comparison below and reads 0.
    float throttle = full > 0.01f ? along / full : 0.0f;
    // Steering may ask for more than full force gives, which is cut to 1.
    throttle = throttle > 0.0f ? std::fmin(throttle, 1.0f) : 0.0f;
    m_throttle.Set(throttle);
    // The second test passes on a stop that the step size would hide: going from 0.05 to 0 is a
    // change below 0.1, yet the engine has to go off.
    if (std::fabs(old - throttle) >= kThrottleStep || (throttle == 0.0f && old != 0.0f))
        ship.SetEnginePower(throttle);
}

// Warms the cache for the AI expected to update next. It changes nothing but s_lastUpdated, so a
// wrong guess costs only time.
void PilotAI::FetchNextAhead() const
{
    // The walking direction is read from the last update: if that was the AI made right after this
    // one, the walk runs from newest to oldest, otherwise from oldest to newest. With A, B and C
    // made in that order, updating C and then B makes A the next.
    const bool fromNewest = s_lastUpdated != nullptr && s_lastUpdated == m_nextMade;
    s_lastUpdated = this;
    const auto following = [fromNewest](const PilotAI& ai)
    { return fromNewest ? ai.m_previousMade : ai.m_nextMade; };
    const PilotAI* next = following(*this);
    if (next == nullptr)
        return;
    if (GamePilot* pilot = next->m_pilot.Peek())
    {
        __builtin_prefetch(pilot);
        __builtin_prefetch(&pilot->GetSpecialImplementations());
        __builtin_prefetch(&pilot->GetSpecialActions());
    }
    __builtin_prefetch(&next->m_time.Get());
    __builtin_prefetch(&next->m_steering.Get());
    __builtin_prefetch(&next->m_throttle.Get());
    if (next->m_current != nullptr)
    {
        // The strategy is treated as raw bytes only to count off its cache lines; nothing is read
        // through this pointer.
        const auto* strategy = reinterpret_cast<const char*>(next->m_current);
        PrefetchLines(strategy, strategy + Strategy::kTickLines * kCacheLine);
    }
    // Fetches the links of the AI two steps ahead, so that the next call can follow its own
    // neighbour without waiting.
    if (const PilotAI* after = following(*next))
    {
        __builtin_prefetch(after);
        // Both neighbours' pointers share this line.
        __builtin_prefetch(&after->m_nextMade);
    }
}

void PilotAI::Update(float dt)
{
    // Comes before the early returns, so AIs without an active ship still count in working out the
    // direction.
    FetchNextAhead();
    ShipCarcass* ship = GetShip();
    if (ship == nullptr || !ship->IsActive())
        return;
    m_time.Set(m_time.Get() + dt);
    ShowState(*ship);
    // The halt follows the clock and the debug line, so both go on. Queued commands stay until the
    // AI runs again.
    if (g_DebugSwitches[kDebugHaltAI] != 0)
        return;
    // Starts each tick from zero, so a strategy that does not steer ends with the throttle at 0
    // instead of the last tick's value.
    m_steering.Set(Vector3());
    if (m_current != nullptr)
    {
        m_current->Process(dt);
        // Asked after the step, so a strategy that ends in this tick is replaced by standing at
        // once, and standing takes its first step in the next tick.
        if (m_current->IsOver())
            StandAgain(1);
    }
    // Queued copies last for one step of the strategy; what it needs longer it has to note for
    // itself.
    m_queue.Clear();
    // The strategy may have lost the ship on the way.
    if (ShipCarcass* still = GetShip())
        UpdateThrottle(*still, dt);
}

bool PilotAI::SaveMap(StreamOut& out, const std::map<int32_t, int32_t>& map)
{
    bool ok = out.WriteInt32(static_cast<int32_t>(map.size()));
    for (const auto& [id, count] : map)
    {
        ok = out.WriteInt32(id) && ok;
        ok = out.WriteInt32(count) && ok;
    }
    return ok;
}

bool PilotAI::LoadMap(StreamIn& in, std::map<int32_t, int32_t>& map)
{
    map.clear();
    int32_t count = 0;
    // Each entry takes 8 bytes, two integers, so 80 bytes left allow at most 10 entries. A damaged
    // count is refused here before the loop runs on it.
    if (!in.ReadInt32(count) || count < 0 || count > in.BytesLeft() / 8)
        return false;
    bool ok = true;
    for (int32_t i = 0; i < count; ++i)
    {
        int32_t id = 0;
        int32_t value = 0;
        ok = in.ReadInt32(id) && in.ReadInt32(value) && ok;
        // Should an id occur twice, the later value wins.
        map[id] = value;
    }
    return ok;
}

bool PilotAI::Save(StreamOut& out)
{
    if (!WriteSeparator(out) || !m_variables.Save(out))
        return false;
    bool ok = m_pilot.Save(out);
    ok = m_queue.SaveState(out) && ok;
    ok = SaveMap(out, m_attackers) && ok;
    ok = SaveMap(out, m_chasers) && ok;
    ok = out.WriteInt32(GetStrategyClassID()) && ok;
    // Every strategy is written, not just the running one, in slot order; Load has to read them in
    // the same order.
    for (const std::unique_ptr<Strategy>& strategy : m_strategies)
        ok = strategy->SaveState(out) && ok;
    return ok;
}

bool PilotAI::Load(StreamIn& in)
{
    if (!ReadSeparator(in) || !m_variables.Load(in))
        return false;
    bool ok = m_pilot.Load(in);
    ok = m_queue.LoadState(in) && ok;
    // A bad table ends the load, because the place where the next part begins is then unknown.
    if (!LoadMap(in, m_attackers) || !LoadMap(in, m_chasers))
        return false;
    int32_t current = -1;
    ok = in.ReadInt32(current) && ok;
    // An id of no strategy there is would leave the ship without one for good: it stands.
    m_current = GetStrategy(kStand);
    for (int slot = 0; slot < kStrategyCount; ++slot)
    {
        // The pointer is set directly instead of through SwitchStrategy: a start would begin the
        // strategy afresh, while its progress is about to be read below.
        if (kStrategyClassIDs[slot] == current)
            m_current = m_strategies[slot].get();
    }
    for (const std::unique_ptr<Strategy>& strategy : m_strategies)
        ok = strategy->LoadState(in) && ok;
    return ok;
}
