/*
 * Gives tasks and strategies their registered class ids and does the bookkeeping a composite task
 * needs for its members. An owner adds its members to a Subtasks, attaches them together and
 * switches between them; saving writes just the running member's class id, and loading finds the
 * member again by it. The two duel hooks ask a mission script for a number and fold missing pilots
 * and unusable answers into a plain int.
 */
#include "ai/Task.h"

#include "core/ClassRegistry.h"
#include "core/Stream.h"
#include "script/ScriptParam.h"

#include <cmath>
#include <limits>

namespace
{
// Both are abstract: registered and named, never created from their ids.
const ClassRegistrar kTaskRow(108, "Task", -1);
const ClassRegistrar kStrategyRow(109, "Strategy", 108);
const ClassID CLSID_Task(108);
const ClassID CLSID_Strategy(109);

// The script class of a pilot's handle.
constexpr int kPilotScriptClass = 22;

int CallDuelHook(const char* function, const UniqID& first, const UniqID& second)
{
    // The second id is tested first, so two invalid ids answer 1, not 0.
    if (!second.IsValid())
        return 1;
    if (!first.IsValid())
        return 0;
    ScriptParam call(function, 2, 1);
    call.PushHandle(kPilotScriptClass, first);
    call.PushHandle(kPilotScriptClass, second);
    call.Execute();
    const double answer = call.GetNumber(1);
    // Converting NaN or an out-of-range double to int is undefined; clamp first.
    if (std::isnan(answer))
        return 0;
    // 2.9 gives 2 and -2.9 gives -2, while 1e12 gives 2147483647.
    constexpr double kLowest = std::numeric_limits<int>::min();
    constexpr double kHighest = std::numeric_limits<int>::max();
    return static_cast<int>(std::fmax(kLowest, std::fmin(kHighest, std::trunc(answer))));
}
} // namespace

const ClassID& Task::GetStaticClassID()
{
    return CLSID_Task;
}

bool Task::IsKindOf(const ClassID& id) const
{
    return id == CLSID_Task || SerializableObject::IsKindOf(id);
}

const ClassID& Strategy::GetStaticClassID()
{
    return CLSID_Strategy;
}

bool Strategy::IsKindOf(const ClassID& id) const
{
    return id == CLSID_Strategy || Task::IsKindOf(id);
}

void Subtasks::Attach(PilotServices* services)
{
    for (Task* member : m_members)
        member->Attach(services);
}

bool Subtasks::AreAttached() const
{
    // The count is shared by all tasks, so an attachment anywhere forces a new look at the
    // members; once they are all attached the cached answer holds again.
    if (m_attachedAt == Task::GetAttachmentCount())
        return true;
    for (const Task* member : m_members)
    {
        if (!member->IsAttached())
            return false;
    }
    m_attachedAt = Task::GetAttachmentCount();
    return true;
}

void Subtasks::StopSubtask()
{
    if (m_current != nullptr)
        m_current->Stop();
}

String Subtasks::GetName(const char* prefix, const char* fallback) const
{
    return m_current != nullptr ? String(prefix) + m_current->GetName() : String(fallback);
}

bool Subtasks::SaveCurrent(StreamOut& out) const
{
    return out.WriteInt32(m_current != nullptr ? m_current->GetClassID().GetID() : -1);
}

bool Subtasks::LoadCurrent(StreamIn& in)
{
    int32_t id = 0;
    if (!in.ReadInt32(id))
        return false;
    // Only the pointer is set: the member is not started, and its fields come from its own record.
    m_current = nullptr;
    for (Task* member : m_members)
    {
        if (member->GetClassID().GetID() == id)
        {
            m_current = member;
            break;
        }
    }
    return true;
}

int Case_Attack(const UniqID& first, const UniqID& second)
{
    return CallDuelHook("Case_Attack", first, second);
}

int Case_AttackFrontal(const UniqID& first, const UniqID& second)
{
    return CallDuelHook("Case_AttackFrontal", first, second);
}
