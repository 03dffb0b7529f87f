#pragma once
// The strategies of a wingman whose flight has given it a support task: each
// keeps the ship with its leader (FollowLeader) and switches the ship's flight
// modules of its kind on for as long as it is current. Cloaking also raises its
// flight's cloak flag on every tick; Repair in addition joins the most damaged
// ship of the flight within AI.ini "repairDistance" with a beam and adds the
// ship's repair rate to its hit points every tick, choosing again every
// "repairTimeLimit" seconds (every tick while it holds no ship). Each owns an
// UnderAttack task it keeps in its record but never starts. None ends by
// itself.
//
// Records (after the separator): FollowLeader, UnderAttack, the running task's
// class id (-1 for none); Repair adds its timer and the ship it repairs
// (UniqID, 0 for none). The beam and the repair effect are not kept: a loaded
// Repair that holds a ship draws the beam again on its next tick.

#include "ai/EvasionTasks.h"
#include "ai/KeepLevel.h"
#include "ai/Task.h"
#include "core/GameObjectRef.h"
#include "core/TypedObjectRef.h"

#include <memory>

class RayStripFX;
class ShipCarcass;

// What the three share: the two member tasks, their record and the return to the leader.
class SupportStrategy : public Strategy
{
public:
    void Attach(PilotServices* services) override;
    bool IsAttached() const override { return Task::IsAttached() && m_subtasks.AreAttached(); }
    bool IsOver() override { return false; }
    bool SaveState(StreamOut& out) override;
    bool LoadState(StreamIn& in) override;

    Task* GetCurrentTask() const { return m_subtasks.GetCurrent(); }

protected:
    SupportStrategy();

    // The running task's step; once it is over the ship follows its leader again.
    void ProcessTask(float dt);
    // Stops the running task and starts following the leader.
    virtual void FollowLeader();
    Subtasks& GetSubtasks() { return m_subtasks; }
    ::FollowLeader& GetFollowLeader() { return m_followLeader; }

private:
    ::FollowLeader m_followLeader;
    UnderAttack m_underAttack;
    Subtasks m_subtasks;
};

class Cloaking final : public TaskKind<115, SupportStrategy>
{
public:
    // The flight's cloak flag down.
    ~Cloaking() override;

    // Lowers the cloak flag through the services held so far, then through the new ones.
    void Attach(PilotServices* services) override;
    // The flight's cloaking modules on; follows the leader.
    void Start();
    // Raises the flight's cloak flag, then the running task's step.
    void Process(float dt) override;
    String GetName() override { return GetSubtasks().GetName("Cloaking\\", "Cloaking\\no subtask selected"); }
    // The cloak flag down and the cloaking modules off.
    void Stop() override;

private:
    // Lowers the cloak flag around the switch.
    void FollowLeader() override;
    // Sets the ship's flight's cloak flag; lowering it also lowers it on the flight it was raised
    // on, which the ship may have left, or which is out of reach once the ship has gone.
    void SetFlightFlag(int value);

    GameObjectRef m_raisedOn;
};

class MissileDefence final : public TaskKind<116, SupportStrategy>
{
public:
    // The flight's anti-missile modules on; follows the leader.
    void Start();
    void Process(float dt) override;
    String GetName() override
    {
        return GetSubtasks().GetName("MissileDefence\\", "MissileDefence\\no subtask selected");
    }
    // The anti-missile modules off.
    void Stop() override;
};

class Repair final : public TaskKind<117, SupportStrategy>
{
public:
    // The beam's look.
    static constexpr uint32_t kBeamColor = 0xFFFFFF00;
    static constexpr float kBeamWidth = 0.5f;
    static constexpr int32_t kBeamBlendMode = 3;

    // The beam gone and the repair effect this strategy holds let go of.
    ~Repair() override;

    // The flight's repairer modules on; follows the leader.
    void Start();
    // The running task's step, then the choice of the ship to repair (when due) and its repair.
    void Process(float dt) override;
    String GetName() override { return GetSubtasks().GetName("Repair\\", "Repair\\no subtask selected"); }
    // The repairer modules off and the repair ended.
    void Stop() override;
    bool SaveState(StreamOut& out) override;
    bool LoadState(StreamIn& in) override;

    ShipCarcass* GetPatient() { return m_patient.Get(); }
    const RayStripFX* GetBeam() const { return m_beam.get(); }
    float GetTimer() const { return m_timer; }

private:
    // Of the flight's member ships within reach of the position, the first of those with the
    // largest part of their hit points lost; members without hit points to lose are passed over.
    // Null when none has lost any, and without a flight.
    ShipCarcass* ChoosePatient(const Vector3& position, float reach);
    // The beam from the patient to the position, made when there is none.
    void DrawBeam(ShipCarcass& patient, const Vector3& position);
    // Keeps at most one count of one ship's repair effect: the one of the ship given, on or off.
    void SetRepairEffect(ShipCarcass* ship, bool on);
    // The effect off, the beam gone, no patient.
    void EndRepair();

    std::unique_ptr<RayStripFX> m_beam;
    float m_timer = 0.0f;
    TypedObjectRef<ShipCarcass> m_patient;
    int32_t m_effectOn = 0;
    TypedObjectRef<ShipCarcass> m_effectShip;
};
