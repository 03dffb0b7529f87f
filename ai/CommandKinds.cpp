/*
 * Registers the command kinds with the class registry and the class factory, and holds the stream
 * forms of the kinds that the shared form bases don't cover. When a message is loaded by class id,
 * the create function registered here makes it and its Load then fills it. Nothing in a form names
 * a field, so each Load must read in exactly the order its Save wrote. CommandDefend also resolves
 * its stored pilot id to a pilot or a ship on request.
 */
#include "ai/CommandKinds.h"

#include "core/ClassRegistry.h"
#include "core/Stream.h"
#include "pilots/GamePilot.h"
#include "pilots/PilotManager.h"

namespace
{
// A kind's registration: its name and parent in the registry, then its create function.
template <class Kind> class CommandKindRegistration
{
public:
    // These objects are built during static initialization and read CLSID_Command from another
    // translation unit. That works in any order of the units because ClassID can be built as a
    // constant expression, as kClassID shows, so CLSID_Command has its value before dynamic
    // initialization begins.
    explicit CommandKindRegistration(const char* name)
        : m_registrar(Kind::kClassID.GetID(), name, CLSID_Command.GetID()),
          m_creator(Kind::kClassID, &CreateNew<Kind>)
    {
    }

private:
    ClassRegistrar m_registrar;
    ClassFactoryRegistrar m_creator;
};

// The names are the ones saves and the registry answer for the ids, spelled as registered.
const CommandKindRegistration<CommandAmbush> kAmbushRegistration("CommandAmbush");
const CommandKindRegistration<CommandAttack> kAttackRegistration("CommandAttack");
const CommandKindRegistration<CommandAttackFrontalFail>
    kAttackFrontalFailRegistration("CommandAttackFrontalFail");
const CommandKindRegistration<CommandAttackFrontalWin>
    kAttackFrontalWinRegistration("CommandAttackFrontalWin");
const CommandKindRegistration<CommandSupportAttackMissile>
    kSupportAttackMissileRegistration("CommandSupportAttackMissile");
const CommandKindRegistration<CommandAttackMissle> kAttackMissleRegistration("CommandAttackMissle");
const CommandKindRegistration<CommandStopMissleAttack>
    kStopMissleAttackRegistration("CommandStopMissleAttack");
const CommandKindRegistration<CommandAttackNotify> kAttackNotifyRegistration("CommandAttackNotify");
const CommandKindRegistration<CommandChaseSwitch> kChaseSwitchRegistration("CommandChaseSwitch");
const CommandKindRegistration<CommandCollide> kCollideRegistration("CommandCollide");
const CommandKindRegistration<CommandComeToHangar> kComeToHangarRegistration("CommandComeToHangar");
const CommandKindRegistration<CommandDefend> kDefendRegistration("CommandDefend");
const CommandKindRegistration<CommandDockWingman> kDockWingmanRegistration("CommandDockWingman");
const CommandKindRegistration<CommandEscort> kEscortRegistration("CommandEscort");
const CommandKindRegistration<CommandFlightShipTaskSwitch>
    kFlightShipTaskSwitchRegistration("CommandFlightShipTaskSwitch");
const CommandKindRegistration<CommandILeaveYou> kILeaveYouRegistration("CommandILeaveYou");
const CommandKindRegistration<CommandIShootYou> kIShootYouRegistration("CommandIShootYou");
const CommandKindRegistration<CommandManeuver> kManeuverRegistration("CommandManeuver");
const CommandKindRegistration<CommandRoundPatrol> kRoundPatrolRegistration("CommandRoundPatrol");
const CommandKindRegistration<CommandStop> kStopRegistration("CommandStop");
const CommandKindRegistration<CommandStopSupport> kStopSupportRegistration("CommandStopSupport");
const CommandKindRegistration<CommandSupportMe> kSupportMeRegistration("CommandSupportMe");
const CommandKindRegistration<CommandPlaceToHangarNotification>
    kPlaceToHangarNotificationRegistration("CommandPlaceToHangarNotification");
const CommandKindRegistration<CommandIBombardYou> kIBombardYouRegistration("CommandIBombardYou");
const CommandKindRegistration<CommandComeToPortal> kComeToPortalRegistration("CommandComeToPortal");
const CommandKindRegistration<CommandGroupRelationUpdated>
    kGroupRelationUpdatedRegistration("CommandGroupRelationUpdated");

// The size of a point in a patrol's stream form.
constexpr int64_t kPatrolPointBytes = 12;
} // namespace

// The forms that try every step accumulate their result with "step() && ok", so that a failed
// step never keeps the later ones from running.

bool CommandManeuver::Save(StreamOut& out)
{
    bool ok = WriteSeparator(out);
    ok = out.WriteVector3(m_position) && ok;
    return out.WriteInt32(m_engage) && ok;
}

bool CommandManeuver::Load(StreamIn& in)
{
    bool ok = ReadSeparator(in);
    ok = in.ReadVector3(m_position) && ok;
    return in.ReadInt32(m_engage) && ok;
}

bool CommandCollide::Save(StreamOut& out)
{
    // The && chain ends the form at a failed separator, so no position is written after it.
    return WriteSeparator(out) && out.WriteVector3(m_position);
}

bool CommandCollide::Load(StreamIn& in)
{
    return ReadSeparator(in) && in.ReadVector3(m_position);
}

bool CommandStop::Save(StreamOut& out)
{
    const bool ok = WriteSeparator(out);
    return out.WriteInt32(m_engage) && ok;
}

bool CommandStop::Load(StreamIn& in)
{
    const bool ok = ReadSeparator(in);
    return in.ReadInt32(m_engage) && ok;
}

bool CommandRoundPatrol::Save(StreamOut& out)
{
    bool ok = WriteSeparator(out);
    // The last index is stored, not the count: three points give 2 and an empty patrol gives -1.
    // Load adds the one back.
    ok = out.WriteInt32(m_points.GetSize() - 1) && ok;
    for (int i = 0; i < m_points.GetSize(); ++i)
        ok = out.WriteVector3(m_points[i]) && ok;
    // Engage goes before loop, although the constructor takes loop before engage. Both are 32-bit
    // integers, so swapping them on one side only would exchange the flags without any read
    // failing.
    ok = out.WriteInt32(m_engage) && ok;
    return out.WriteInt32(m_loop) && ok;
}

bool CommandRoundPatrol::Load(StreamIn& in)
{
    bool ok = ReadSeparator(in);
    // A saved count is checked against what the stream holds before anything is allocated;
    // after a count that cannot be right the rest of the form means nothing.
    int32_t lastIndex = 0;
    // A last index of 2 needs 3 * 12 = 36 bytes; -1 needs none and passes as an empty patrol. The
    // sum is done in 64 bits because adding one to the largest int32 would overflow. The two flags
    // after the points are not counted here; their own reads report a stream that ends too early.
    if (!in.ReadInt32(lastIndex) || lastIndex < -1 ||
        (int64_t(lastIndex) + 1) * kPatrolPointBytes > in.BytesLeft())
        return false;
    // The index is at least -1 here, so the size can't be negative, and -1 empties a message that
    // held points before.
    m_points.SetSize(lastIndex + 1);
    for (int i = 0; i < m_points.GetSize(); ++i)
        ok = in.ReadVector3(m_points[i]) && ok;
    ok = in.ReadInt32(m_engage) && ok;
    return in.ReadInt32(m_loop) && ok;
}

bool CommandChaseSwitch::Save(StreamOut& out)
{
    bool ok = WriteSeparator(out);
    // The flag precedes the pilot id in the stream, the reverse of the constructor's parameters.
    ok = out.WriteInt32(m_on) && ok;
    return WritePilotID(out, m_pilot) && ok;
}

bool CommandChaseSwitch::Load(StreamIn& in)
{
    bool ok = ReadSeparator(in);
    ok = in.ReadInt32(m_on) && ok;
    return ReadPilotID(in, m_pilot) && ok;
}

bool CommandFlightShipTaskSwitch::Save(StreamOut& out)
{
    return WriteSeparator(out) && out.WriteInt32(m_task);
}

bool CommandFlightShipTaskSwitch::Load(StreamIn& in)
{
    return ReadSeparator(in) && in.ReadInt32(m_task);
}

bool CommandPlaceToHangarNotification::Save(StreamOut& out)
{
    // The separator is still written although there is no data. EmptyCommand writes nothing at
    // all, so using it as the base would change the form.
    return WriteSeparator(out);
}

bool CommandPlaceToHangarNotification::Load(StreamIn& in)
{
    return ReadSeparator(in);
}

bool CommandIBombardYou::Save(StreamOut& out)
{
    return WriteSeparator(out) && WritePilotID(out, m_pilot) && out.WriteVector3(m_position);
}

bool CommandIBombardYou::Load(StreamIn& in)
{
    // The fields are filled one after another, so when the position fails, the message already
    // holds the new pilot id.
    return ReadSeparator(in) && ReadPilotID(in, m_pilot) && in.ReadVector3(m_position);
}

GamePilot* CommandDefend::GetPilot() const
{
    // The message keeps only the id, so each call looks the pilot up afresh and a pilot who has
    // gone since the message was sent gives null, not a stale pointer.
    return PilotManager::FindPilotByUID(GetPilotID());
}

ShipCarcass* CommandDefend::GetPilotShip() const
{
    GamePilot* pilot = GetPilot();
    // Null can come from either step: no pilot for the id, or a pilot without a ship.
    return pilot != nullptr ? pilot->GetShip() : nullptr;
}
