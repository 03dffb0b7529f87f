#pragma once
// The strategies that bring ships home, each a frame around one docking task.
// ComeToHangar leads the flight into a carrier's hangar (LeadToHangar),
// ComeToPortal leads it through a portal (LeadToPortal), DockWingman docks a
// single ship (Dock). All three are over when their task is. The first two
// keep their goal after Stop; the next Start replaces it. Their helper lines
// towards the goal come with the strategic map: until then none is drawn and
// their records are written unset.
//
// Records (after the separator):
// ComeToHangar: LeadToHangar, the carrier's UniqID, the running task's class id
// (-1 for none; on load any other value resumes LeadToHangar), the two helper
// lines.
// ComeToPortal: LeadToPortal, the portal's UniqID, the running task's class id
// (on load only 140 resumes LeadToPortal), the two helper lines.
// DockWingman: Dock.

#include "ai/DockingTasks.h"
#include "ai/Task.h"
#include "core/GameObjectRef.h"

class BaseCarcass;

// The frame shared by ComeToHangar and ComeToPortal: the lead task towards a goal, which runs
// while the strategy is not over.
template <int32_t Id, class Lead> class LeadStrategy : public TaskKind<Id, Strategy>
{
public:
    void Attach(PilotServices* services) override;
    bool IsAttached() const override { return Task::IsAttached() && m_lead.IsAttached(); }
    // Holds the goal (letting go of the one before), stops the running task and starts the lead
    // task towards the goal.
    void Start(BaseCarcass* goal);
    void Process(float dt) override;
    // Not attached, or no task runs, or the running one is over.
    bool IsOver() override;
    // Stops the running task; the goal stays held.
    void Stop() override;
    bool SaveState(StreamOut& out) override;
    bool LoadState(StreamIn& in) override;

    Lead& GetLead() { return m_lead; }
    Task* GetCurrentTask() const { return m_current; }
    GameObject* GetGoal() { return m_goal.Get(); }

protected:
    // The running task's name after the prefix, or the prefix's fallback.
    String NameWith(const char* prefix, const char* fallback) const
    {
        return m_current != nullptr ? String(prefix) + m_current->GetName() : String(fallback);
    }
    // The running task from a loaded class id.
    virtual bool ResumesLead(int32_t classId) const = 0;

private:
    Task* m_current = nullptr;
    Lead m_lead;
    GameObjectRef m_goal;
};

class ComeToHangar final : public LeadStrategy<119, LeadToHangar>
{
public:
    String GetName() override { return NameWith("ComeToHangar\\", "ComeToHangar\\no subtask selected"); }

private:
    bool ResumesLead(int32_t classId) const override { return classId != -1; }
};

class ComeToPortal final : public LeadStrategy<141, LeadToPortal>
{
public:
    String GetName() override { return NameWith("ComeToPortal\\", "ComeToPortal\\no subtask selected"); }

private:
    bool ResumesLead(int32_t classId) const override { return classId == LeadToPortal::kClassID.GetID(); }
};

class DockWingman final : public TaskKind<120, Strategy>
{
public:
    void Attach(PilotServices* services) override;
    // Docks the ship into the carrier.
    void Start(BaseCarcass* carrier) { m_dock.Start(carrier); }
    // A step of the docking; a step without time does nothing.
    void Process(float dt) override;
    bool IsOver() override { return m_dock.IsOver(); }
    String GetName() override { return String("DockWingman\\Dock"); }
    void Stop() override { m_dock.Stop(); }
    bool SaveState(StreamOut& out) override;
    bool LoadState(StreamIn& in) override;

private:
    Dock m_dock;
};
