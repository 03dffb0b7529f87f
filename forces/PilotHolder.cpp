/*
 * Keeps what one flight member is doing and passes task changes on to its ship. The ship is
 * reached only through the pilot, so a member whose pilot is dead or has no ship changes task
 * without a command. Going to base stores the current task and RestoreTask brings it back, while
 * NoteChanged moves the owner's stamp after such a change. The loaders write the task fields
 * directly, with neither a command nor a new stamp.
 */
#include "forces/PilotHolder.h"

#include "ai/CommandKinds.h"
#include "core/LocalizationManager.h"
#include "core/Stream.h"
#include "forces/ShipFlight.h"
#include "game/Root.h"
#include "pilots/GamePilot.h"
#include "pilots/PilotManager.h"
#include "ships/hulls/ShipCarcass.h"

namespace
{
struct TaskTexts
{
    const char* name;
    const char* text;
};

// By task 1 to 7.
constexpr TaskTexts kTaskTexts[] = {
    {"TaskLeader", "#UI_PM_Leader"},     {"TaskAttack", "#UI_PM_Attack"},
    {"TaskDefence", "#UI_PM_Defend"},    {"TaskToBase", "##UI_PM_ToBase"},
    {"TaskStealth", "#UI_PM_Cloacking"}, {"TaskMissileDefence", "#UI_PM_MissleDefence"},
    {"TaskRepair", "#UI_PM_Repair"},
};

const TaskTexts* FindTaskTexts(int32_t task)
{
    // The range test keeps task - 1 within 0 to 6: task 4 finds the fourth row, while 0 or 8 finds
    // none and the callers answer an empty text.
    return task >= 1 && task <= 7 ? &kTaskTexts[task - 1] : nullptr;
}
} // namespace

const char* GetTaskName(int32_t task)
{
    const TaskTexts* texts = FindTaskTexts(task);
    return texts != nullptr ? texts->name : "";
}

String GetTaskText(int32_t task)
{
    const TaskTexts* texts = FindTaskTexts(task);
    if (texts == nullptr)
        return String();
    const LocalizationManager* localization = Root::GetLocalizationManager();
    return localization != nullptr ? localization->GetString(String(texts->text)) : String(texts->text);
}

PilotHolder::PilotHolder(ShipFlight* owner, GamePilot* pilot) : m_owner(owner), m_pilot(pilot) {}

GamePilot* PilotHolder::GetPilot()
{
    return m_pilot.Get();
}

GamePilot* PilotHolder::PeekPilot() const
{
    return m_pilot.Peek();
}

ShipCarcass* PilotHolder::GetShip()
{
    GamePilot* pilot = GetPilot();
    return pilot != nullptr ? pilot->GetShip() : nullptr;
}

void PilotHolder::NoteChanged()
{
    if (m_owner != nullptr)
        m_owner->NoteMembersChanged();
}

void PilotHolder::SendTaskSwitch(int32_t task)
{
    if (ShipCarcass* ship = GetShip())
    {
        CommandFlightShipTaskSwitch command(task);
        ship->OnCommand(&command);
    }
}

int32_t PilotHolder::SetTask(int32_t task)
{
    if (task == kTaskToBase)
    {
        const int32_t former = m_task;
        SetToBase();
        return former;
    }
    // m_task still holds the old task here: a leader's change goes out without a command, while a
    // member moving from 2 to 3 has its ship told before 3 is stored.
    if (m_task != kTaskLeader)
        SendTaskSwitch(task);
    m_task = task;
    NoteChanged();
    return 0;
}

void PilotHolder::SetToBase()
{
    // A second call must not overwrite m_previousTask with 4, or the task to return to would be
    // lost.
    if (m_task == kTaskToBase)
        return;
    m_previousTask = m_task;
    m_task = kTaskToBase;
    NoteChanged();
}

void PilotHolder::RestoreTask()
{
    if (m_task == kTaskToBase)
    {
        m_task = m_previousTask;
        if (m_task != kTaskToBase && m_task != kTaskNone)
            SendTaskSwitch(m_task);
        else
            m_task = kTaskLeader;
    }
    if (m_task == kTaskNone)
        m_task = kTaskLeader;
    NoteChanged();
}

bool PilotHolder::Save(StreamOut& out)
{
    bool ok = out.WriteInt32(m_task);
    ok = out.WriteInt32(m_previousTask) && ok;
    return m_pilot.Save(out) && ok;
}

bool PilotHolder::Load(StreamIn& in)
{
    bool ok = in.ReadInt32(m_task);
    ok = in.ReadInt32(m_previousTask) && ok;
    return m_pilot.Load(in) && ok;
}

bool PilotHolder::SaveWithPilot(StreamOut& out)
{
    bool ok = out.WriteInt32(m_task);
    ok = out.WriteInt32(m_previousTask) && ok;
    GamePilot* pilot = GetPilot();
    if (pilot == nullptr)
        return false;
    ok = out.WriteString(pilot->GetName().GetString()) && ok;
    return pilot->MinimalSaveState(out) && ok;
}

bool PilotHolder::LoadWithPilot(StreamIn& in)
{
    bool ok = in.ReadInt32(m_task);
    ok = in.ReadInt32(m_previousTask) && ok;
    String name;
    if (!in.ReadString(name))
        return false;
    PilotManager* pilots = Root::GetPilotManager();
    GamePilot* pilot = pilots != nullptr ? pilots->CreatePilot(name.c_str()) : nullptr;
    if (pilot == nullptr)
        return false;
    // The holder takes its reference before the pilot learns its flight and reads its record, so a
    // pilot whose record fails is still held.
    m_pilot.Assign(pilot);
    pilot->SetFlight(m_owner);
    return pilot->MinimalLoadState(in) && ok;
}
