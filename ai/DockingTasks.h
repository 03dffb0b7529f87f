#pragma once
// The tasks that bring ships home. Dock flies one ship through its carrier's
// hangar corridor and docks it. LeadToHangar is flown by a flight leader: it
// takes a ticket in the carrier's docking queue, waits at the ticket's hold
// point until it may lock the gate, sends its wingmen off as flights of their
// own (each ordered home by itself), flies in and docks. LeadToPortal flies a
// leader to a portal's gate and then into the portal. Both leading tasks detour
// with AvoidCollision around an obstacle on their way that is not their goal.
//
// A carrier is a live big ship whose hangar has its machinery (Hangar); a
// carrier without it counts as gone, and a task whose goal has gone runs
// through its remaining steps, one a tick, and finishes. The final docking into
// the player's mothership goes through DockIntoMothership; any other carrier
// takes the ship into its own hangar. A docking that fails leaves the ship in
// space with its task; only a ship that docked is reported to its flight.
//
// Records (after the separator):
// Dock: FollowDevice, the carrier's UniqID, the done flag (20 bytes).
// LeadToHangar: LevelDevice, FollowDevice, AvoidCollision, the carrier's UniqID,
// the ticket (0 for none), the finished flag, the step.
// LeadToPortal: LevelDevice, FollowDevice, AvoidCollision, the portal's UniqID,
// the finished flag, the step.
// A step outside the task's steps fails the load.

#include "ai/AvoidCollision.h"
#include "ai/SkipperDevices.h"
#include "ai/Task.h"
#include "core/TypedObjectRef.h"
#include "core/UniqID.h"

class BaseCarcass;
class Hangar;
class Portal;

// The hangar machinery of a live carrier; null for none.
Hangar* FindCarrierHangar(BaseCarcass* carrier);
// How FindCarrierHangar finds it; SetHangarFinder puts another in place and answers the one it
// replaced (a test hands its own hangar this way).
using HangarFinder = Hangar* (*)(BaseCarcass* carrier);
HangarFinder SetHangarFinder(HangarFinder finder);

// The hangar corridor of radius r from the mouth X to the inner point E: the point lies closer
// than r to the segment X-E.
bool IsInCorridor(const Vector3& point, const Vector3& mouth, const Vector3& inner, float radius);

class Dock final : public TaskKind<135>
{
public:
    void Attach(PilotServices* services) override;
    // Holds the carrier and takes the ship out of collisions.
    void Start(BaseCarcass* carrier);
    // Flies the corridor at a fifth of the ship's speed over the carrier's own; docks within the
    // inner radius of the inner point.
    void Process(float dt) override;
    bool IsOver() override { return m_done != 0; }
    String GetName() override { return String("Dock"); }
    // Gives the ship its collisions back.
    void Stop() override;
    bool SaveState(StreamOut& out) override;
    bool LoadState(StreamIn& in) override;

private:
    FollowDevice m_follow;
    TypedObjectRef<BaseCarcass> m_carrier;
    int32_t m_done = 0;
};

class LeadToHangar final : public TaskKind<134>
{
public:
    enum Step : int32_t
    {
        kApproaching,
        kWingmenDocking,
        kDocking,
        kFinalizeDocking,
        kAvoiding
    };

    void Attach(PilotServices* services) override;
    bool IsAttached() const override { return Task::IsAttached() && m_avoidCollision.IsAttached(); }
    // Holds the carrier, takes a ticket in its docking queue and approaches.
    void Start(BaseCarcass* carrier);
    void Process(float dt) override;
    bool IsOver() override { return !IsAttached() || m_finished != 0; }
    String GetName() override;
    // Leaves the queue, gives the ship its collisions back and lets go of the carrier.
    void Stop() override;
    // Stops the detour while one runs.
    void StopSubtask();
    bool SaveState(StreamOut& out) override;
    bool LoadState(StreamIn& in) override;

    int32_t GetStep() const { return m_step; }
    UniqID GetTicket() const { return m_ticket; }

private:
    // Each answers 1 while it still runs, 0 when done.
    int Approach(float dt);
    int Avoid(float dt);
    int SendWingmenHome();
    int FlyIn(float dt);
    int FinalizeDocking();
    // The queue is left, so the gate is free for the next flight: a docked ship's AI is not run
    // again until it is launched, and the gate it held would block that launch.
    void LeaveQueue();
    void Finish();
    Vector3 CarrierVelocity();

    int32_t m_step = kApproaching;
    LevelDevice m_level;
    FollowDevice m_follow;
    AvoidCollision m_avoidCollision;
    TypedObjectRef<BaseCarcass> m_carrier;
    UniqID m_ticket;
    int32_t m_finished = 0;
};

class LeadToPortal final : public TaskKind<140>
{
public:
    enum Step : int32_t
    {
        kApproaching,
        kFinalizeDocking,
        kAvoiding
    };

    void Attach(PilotServices* services) override;
    bool IsAttached() const override { return Task::IsAttached() && m_avoidCollision.IsAttached(); }
    // Holds the portal (anything else counts as gone) and approaches its gate.
    void Start(BaseCarcass* portal);
    void Process(float dt) override;
    bool IsOver() override { return !IsAttached() || m_finished != 0; }
    String GetName() override;
    void Stop() override { m_portal.Release(); }
    // Stops the detour while one runs.
    void StopSubtask();
    bool SaveState(StreamOut& out) override;
    bool LoadState(StreamIn& in) override;

    int32_t GetStep() const { return m_step; }

private:
    // Each answers 1 while it still runs, 0 when done.
    int Approach(Portal& portal, float dt);
    int Avoid(Portal& portal, float dt);
    int FlyThrough(Portal& portal, float dt);

    int32_t m_step = kApproaching;
    LevelDevice m_level;
    FollowDevice m_follow;
    AvoidCollision m_avoidCollision;
    TypedObjectRef<Portal> m_portal;
    int32_t m_finished = 0;
};
