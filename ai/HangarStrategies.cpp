/*
 * Runs the homeward strategies by handing each call to an embedded docking task. The two lead
 * strategies share one template, which holds the goal and a pointer to the running task; that task
 * is a member of the strategy, so the pointer owns nothing. Services have to be attached before a
 * lead strategy does any work, since an unattached one counts as over. The docking of a single
 * ship goes straight to its one task.
 */
#include "ai/HangarStrategies.h"

#include "ai/TaskConventions.h"
#include "core/ClassFactory.h"
#include "core/Stream.h"
#include "ships/hulls/BaseCarcass.h"

namespace
{
// ComeToHangar and DockWingman are members of the pilot AI only; a ComeToPortal can also be made
// from its id.
const ClassRegistrar kComeToHangarRow(ComeToHangar::kClassID.GetID(), "ComeToHangar", 109);
const ClassRegistrar kDockWingmanRow(DockWingman::kClassID.GetID(), "DockWingman", 109);
const ClassRegistrar kComeToPortalRow(ComeToPortal::kClassID.GetID(), "ComeToPortal", 109);
const ClassFactoryRegistrar kComeToPortalCreator(ComeToPortal::kClassID, &CreateNew<ComeToPortal>);
} // namespace

template <int32_t Id, class Lead> void LeadStrategy<Id, Lead>::Attach(PilotServices* services)
{
    Task::Attach(services);
    m_lead.Attach(services);
}

template <int32_t Id, class Lead> void LeadStrategy<Id, Lead>::Start(BaseCarcass* goal)
{
    m_goal.Assign(goal);
    BaseCarcass* held = RTTI_cast<BaseCarcass>(m_goal.Get());
    // The lead task gets the goal as read back through the reference, so a null goal reaches it as
    // null.
    SwitchTask(m_current, m_lead, [held](Lead& lead) { lead.Start(held); });
}

template <int32_t Id, class Lead> bool LeadStrategy<Id, Lead>::IsOver()
{
    if (!IsAttached())
        return true;
    return m_current == nullptr || m_current->IsOver();
}

template <int32_t Id, class Lead> void LeadStrategy<Id, Lead>::Process(float dt)
{
    if (IsOver())
        return;
    // The helper lines' upkeep comes with the strategic map; the read that lets go of a dead goal,
    // so the trash can take it, stays.
    m_goal.Get();
    m_current->Process(dt);
}

template <int32_t Id, class Lead> void LeadStrategy<Id, Lead>::Stop()
{
    if (m_current != nullptr)
        m_current->Stop();
}

template <int32_t Id, class Lead> bool LeadStrategy<Id, Lead>::SaveState(StreamOut& out)
{
    bool ok = this->WriteSeparator(out);
    ok = m_lead.SaveState(out) && ok;
    ok = m_goal.Save(out) && ok;
    // Without a running task -1 goes out, an id that neither ResumesLead accepts.
    ok = out.WriteInt32(m_current != nullptr ? m_current->GetClassID().GetID() : -1) && ok;
    return SaveUnsetHelperLines(out) && ok;
}

template <int32_t Id, class Lead> bool LeadStrategy<Id, Lead>::LoadState(StreamIn& in)
{
    int32_t current = -1;
    // A failed read returns before m_current changes, though the lead task and the goal may
    // already hold loaded values.
    if (!this->ReadSeparator(in) || !m_lead.LoadState(in) || !m_goal.Load(in) || !in.ReadInt32(current))
        return false;
    // The pointer is rebuilt from the class id without calling Start, which keeps the lead task's
    // loaded progress. For a portal, 140 gives the lead task and 119 gives null, after which
    // IsOver is true.
    m_current = ResumesLead(current) ? &m_lead : nullptr;
    return SkipHelperLines(in);
}

template class LeadStrategy<119, LeadToHangar>;
template class LeadStrategy<141, LeadToPortal>;

void DockWingman::Attach(PilotServices* services)
{
    Task::Attach(services);
    m_dock.Attach(services);
}

void DockWingman::Process(float dt)
{
    if (dt != 0.0f)
        m_dock.Process(dt);
}

bool DockWingman::SaveState(StreamOut& out)
{
    bool ok = WriteSeparator(out);
    return m_dock.SaveState(out) && ok;
}

bool DockWingman::LoadState(StreamIn& in)
{
    return ReadSeparator(in) && m_dock.LoadState(in);
}
