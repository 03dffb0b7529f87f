#pragma once
// The 26 kinds of AI command messages. Each kind is a registered class (ids 82
// to 107, parent Command) with a create function, so the factory can make any
// of them from its id with the default constructor and Load fills it.
//
// Forms: the kinds without data write nothing; the others begin with the
// separator. Maneuver, chase switch, stop and round patrol try every step even
// after one failed (their result is then false); the others stop at the first
// failure.

#include "ai/Command.h"
#include "core/DynamicArray.h"
#include "core/Vector3.h"

class GamePilot;
class ShipCarcass;

// Move to a point; engage non-zero lets the move strategy fight hostile ships on the way.
class CommandManeuver final : public CommandKind<CommandManeuver, Command, 99, 0x1>
{
public:
    // Position zero, engage 0.
    CommandManeuver() = default;
    CommandManeuver(const Vector3& position, int32_t engage) : m_position(position), m_engage(engage) {}

    const Vector3& GetPosition() const { return m_position; }
    int32_t GetEngage() const { return m_engage; }

    bool Save(StreamOut& out) override;
    bool Load(StreamIn& in) override;

private:
    Vector3 m_position;
    int32_t m_engage = 0;
};

// Attack a target.
class CommandAttack final : public CommandKind<CommandAttack, TargetCommand, 83, 0x8>
{
public:
    using CommandKind::CommandKind;
};

// A carcass's own collision, with the contact point.
class CommandCollide final : public CommandKind<CommandCollide, Command, 91, 0x10>
{
public:
    CommandCollide() = default;
    // The collision at the contact point, in world coordinates.
    explicit CommandCollide(const Vector3& position) : m_position(position) {}
    const Vector3& GetPosition() const { return m_position; }
    bool Save(StreamOut& out) override;
    bool Load(StreamIn& in) override;

private:
    Vector3 m_position;
};

// Stop and stand; engage as for CommandManeuver.
class CommandStop final : public CommandKind<CommandStop, Command, 101, 0x40>
{
public:
    // Engage 1.
    CommandStop() = default;
    explicit CommandStop(int32_t engage) : m_engage(engage) {}

    int32_t GetEngage() const { return m_engage; }

    bool Save(StreamOut& out) override;
    bool Load(StreamIn& in) override;

private:
    int32_t m_engage = 1;
};

// Patrol along points, once or in a loop; engage as for CommandManeuver. The stream form holds
// the last index (point count - 1; -1 for no points), the points, engage, then loop.
class CommandRoundPatrol final : public CommandKind<CommandRoundPatrol, Command, 100, 0x80>
{
public:
    // No points, both flags 0.
    CommandRoundPatrol() = default;
    CommandRoundPatrol(const DynamicArray<Vector3>& points, int32_t loop, int32_t engage)
        : m_points(points), m_engage(engage), m_loop(loop)
    {
    }

    const DynamicArray<Vector3>& GetPoints() const { return m_points; }
    int32_t GetEngage() const { return m_engage; }
    int32_t GetLoop() const { return m_loop; }

    bool Save(StreamOut& out) override;
    // False, with the points untouched, when the last index is below -1 or names more points
    // than the stream holds.
    bool Load(StreamIn& in) override;

private:
    DynamicArray<Vector3> m_points;
    int32_t m_engage = 0;
    int32_t m_loop = 0;
};

// Enter the hangar of a carrier.
class CommandComeToHangar final : public CommandKind<CommandComeToHangar, TargetCommand, 92, 0x100>
{
public:
    using CommandKind::CommandKind;
};

// A pilot opens fire on the receiver.
class CommandIShootYou final : public CommandKind<CommandIShootYou, PilotCommand, 98, 0x800>
{
public:
    using CommandKind::CommandKind;
};

// An attacker leaves the receiver; only ever made by the factory.
class CommandILeaveYou final : public CommandKind<CommandILeaveYou, PilotCommand, 97, 0x1000>
{
};

// A frontal attack on the receiver failed.
class CommandAttackFrontalFail final : public CommandKind<CommandAttackFrontalFail, PilotCommand, 84, 0x2000>
{
public:
    using CommandKind::CommandKind;
};

// A frontal attack on the receiver succeeded.
class CommandAttackFrontalWin final : public CommandKind<CommandAttackFrontalWin, PilotCommand, 85, 0x4000>
{
public:
    using CommandKind::CommandKind;
};

// A pilot begins (on) or ends the chase of the receiver. The stream form holds on, then the pilot.
class CommandChaseSwitch final : public CommandKind<CommandChaseSwitch, Command, 90, 0x8000>
{
public:
    // Off, pilot id 0.
    CommandChaseSwitch() = default;
    CommandChaseSwitch(const UniqID& chaser, int32_t on) : m_on(on), m_pilot(chaser) {}

    bool IsOn() const { return m_on != 0; }
    UniqID GetPilotID() const { return m_pilot; }

    bool Save(StreamOut& out) override;
    bool Load(StreamIn& in) override;

private:
    int32_t m_on = 0;
    UniqID m_pilot;
};

// A flight member's task changed (1 to 7).
class CommandFlightShipTaskSwitch final
    : public CommandKind<CommandFlightShipTaskSwitch, Command, 96, 0x10000>
{
public:
    // Task 0.
    CommandFlightShipTaskSwitch() = default;
    explicit CommandFlightShipTaskSwitch(int32_t task) : m_task(task) {}

    int32_t GetTask() const { return m_task; }

    bool Save(StreamOut& out) override;
    bool Load(StreamIn& in) override;

private:
    int32_t m_task = 0;
};

// A pilot takes the receiver as its target.
class CommandAttackNotify final : public CommandKind<CommandAttackNotify, PilotCommand, 89, 0x20000>
{
public:
    using CommandKind::CommandKind;
};

// The flight leader asks for support against a target.
class CommandSupportMe final : public CommandKind<CommandSupportMe, TargetCommand, 103, 0x40000>
{
public:
    using CommandKind::CommandKind;
};

// The flight leader no longer needs support.
class CommandStopSupport final : public CommandKind<CommandStopSupport, EmptyCommand, 102, 0x80000>
{
};

// Attack a target from long range.
class CommandAttackMissle final : public CommandKind<CommandAttackMissle, TargetCommand, 87, 0x100000>
{
public:
    using CommandKind::CommandKind;
};

// Join the flight leader's long-range attack on a target.
class CommandSupportAttackMissile final
    : public CommandKind<CommandSupportAttackMissile, TargetCommand, 86, 0x200000>
{
public:
    using CommandKind::CommandKind;
};

// Fight off the pilot who attacks the flight.
class CommandDefend final : public CommandKind<CommandDefend, PilotCommand, 93, 0x400000>
{
public:
    using CommandKind::CommandKind;

    // The live pilot of the command's pilot id, or null.
    GamePilot* GetPilot() const;
    // That pilot's live ship, or null.
    ShipCarcass* GetPilotShip() const;
};

// Lie in ambush.
class CommandAmbush final : public CommandKind<CommandAmbush, EmptyCommand, 82, 0x800000>
{
};

// The flight leader's long-range attack is over.
class CommandStopMissleAttack final : public CommandKind<CommandStopMissleAttack, EmptyCommand, 88, 0x1000000>
{
};

// Dock with a ship; only ever made by the factory.
class CommandDockWingman final : public CommandKind<CommandDockWingman, TargetCommand, 94, 0x2000000>
{
};

// Escort an object.
class CommandEscort final : public CommandKind<CommandEscort, TargetCommand, 95, 0x4000000>
{
public:
    using CommandKind::CommandKind;
};

// The receiver was placed into a hangar. Its form is the separator alone.
class CommandPlaceToHangarNotification final
    : public CommandKind<CommandPlaceToHangarNotification, Command, 104, 0x8000000>
{
public:
    bool Save(StreamOut& out) override;
    bool Load(StreamIn& in) override;
};

// A pilot's rocket closes in on the receiver from a point.
class CommandIBombardYou final : public CommandKind<CommandIBombardYou, Command, 105, 0x10000000>
{
public:
    // Pilot id 0, position zero.
    CommandIBombardYou() = default;
    CommandIBombardYou(const UniqID& pilot, const Vector3& position) : m_pilot(pilot), m_position(position) {}

    UniqID GetPilotID() const { return m_pilot; }
    const Vector3& GetPosition() const { return m_position; }

    bool Save(StreamOut& out) override;
    bool Load(StreamIn& in) override;

private:
    UniqID m_pilot;
    Vector3 m_position;
};

// Leave through a portal.
class CommandComeToPortal final : public CommandKind<CommandComeToPortal, TargetCommand, 106, 0x20000000>
{
public:
    using CommandKind::CommandKind;
};

// The relations of the receiver's group changed.
class CommandGroupRelationUpdated final
    : public CommandKind<CommandGroupRelationUpdated, EmptyCommand, 107, 0x40000000>
{
};
