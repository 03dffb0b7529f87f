#pragma once
// One member of a flight: the member's task in the flight, the task to return
// to after "to base", the owning flight and the pilot (a counted reference let
// go of once the pilot is dead). The member's ship is always its pilot's ship.
//
// Tasks: 0 none, 1 leader, 2 attack, 3 defence, 4 to base, 5 stealth,
// 6 missile defence, 7 repair.
//
// Records: Save/Load write task, previous task and the pilot's UniqID (0 for
// none); SaveWithPilot/LoadWithPilot write task, previous task, the pilot's
// name (length, bytes) and the pilot's own minimal record, the pilot being made
// again by name from the pilot database.

#include "core/String.h"
#include "core/TypedObjectRef.h"

#include <cstdint>

class GamePilot;
class ShipCarcass;
class ShipFlight;
class StreamIn;
class StreamOut;

class PilotHolder final
{
public:
    enum Task : int32_t
    {
        kTaskNone = 0,
        kTaskLeader = 1,
        kTaskAttack = 2,
        kTaskDefence = 3,
        kTaskToBase = 4,
        kTaskStealth = 5,
        kTaskMissileDefence = 6,
        kTaskRepair = 7,
    };

    // Task 0 without a pilot.
    explicit PilotHolder(ShipFlight* owner, GamePilot* pilot = nullptr);
    // Releases the pilot.
    ~PilotHolder() = default;
    PilotHolder(const PilotHolder&) = delete;
    PilotHolder& operator=(const PilotHolder&) = delete;

    // Task 4 remembers the current task (unless it is 4 already) and answers it. On the leader
    // any other task is only stored; on another member its ship is told first
    // (CommandFlightShipTaskSwitch). Answers 0 for every task but 4.
    int32_t SetTask(int32_t task);
    // Task 4, remembering the current task, without a command.
    void SetToBase();
    // From "to base" back to the remembered task (its ship told), or to leader when that is 0 or 4;
    // a task of 0 becomes 1.
    void RestoreTask();

    int32_t GetTask() const { return m_task; }
    int32_t GetPreviousTask() const { return m_previousTask; }
    ShipFlight* GetOwner() const { return m_owner; }
    // The live pilot, or null.
    GamePilot* GetPilot();
    // The pilot held, dead or not: for telling it that it leaves the flight.
    GamePilot* PeekPilot() const;
    // The pilot's live ship, or null.
    ShipCarcass* GetShip();

    bool Save(StreamOut& out);
    bool Load(StreamIn& in);
    // Fails for a holder without a pilot, after writing the two tasks.
    bool SaveWithPilot(StreamOut& out);
    // True only when the pilot was made and its record read.
    bool LoadWithPilot(StreamIn& in);

private:
    // Tells the member's live ship its new task.
    void SendTaskSwitch(int32_t task);
    // Tells the owner that what its members show changed.
    void NoteChanged();

    int32_t m_task = kTaskNone;
    int32_t m_previousTask = kTaskNone;
    ShipFlight* m_owner;
    TypedObjectRef<GamePilot> m_pilot;
};

// "TaskLeader" … "TaskRepair" for 1 to 7; empty for any other number.
const char* GetTaskName(int32_t task);
// The localised interface text ("#UI_PM_Leader" …) for 1 to 7; empty for any other number.
String GetTaskText(int32_t task);
