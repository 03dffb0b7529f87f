#pragma once
// The hangar machinery of one carrier, owned by its BigShipHangar. The gate is
// two reference points of the carrier's mesh: the first "HANGARIN" (inside) and
// the first "HANGAROUT" (the mouth), whose parameter "Dispatcher" names the
// mission's Lua function that returns three names: the hold-point function
// (k -> Vector3, the place of the k-th waiting flight), a value function
// (-> number) and the launch-point function (-> Vector3, where a launched ship
// flies); all points are in the carrier's local frame. The points are looked up
// and the dispatcher run on first need, and both stay done. Names from the mesh
// and from records are only ever called by name, never run as code.
//
// Flights waiting to dock hold tickets in arrival order; only the front ticket
// can lock the gate, and while the gate is locked nothing is launched. Queued
// ships leave one per AI.ini "takeOff_time" of game time, the first once the
// initial 1.0 s has run out.
//
// Record (no separator): refs found, dispatcher run, the ticket count and the
// tickets, the launch-queue count and each entry's ship UniqID (0 for a gone
// ship), the launch timer (float), the gate holder, the hold-point function name
// (int32 length and characters), the dispatcher value (float), the launch-point
// function name.

#include "ai/Hangar.h"
#include "core/GameObjectRef.h"
#include "core/Serializable.h"
#include "core/String.h"

#include <cstdint>
#include <list>

class BigShip;
class RefPoint;

class HangarImplementation final : public Hangar, public Serializable
{
public:
    // The carrier may be null; every operation that needs it then logs and answers zero.
    explicit HangarImplementation(BigShip* carrier);
    ~HangarImplementation() override;
    HangarImplementation(const HangarImplementation&) = delete;
    HangarImplementation& operator=(const HangarImplementation&) = delete;

    int TakeTicket() override;
    void LeaveQueue(int ticket) override;
    // The hold-point function's point for the ticket's place in the queue, in the world; the zero
    // vector (logged) for a ticket not queued or a carrier without its mesh.
    Vector3 GetHoldPoint(int ticket) override;
    bool TryLockGate(int ticket) override;
    void ReleaseGate(int ticket) override;
    bool IsGateLocked() override { return m_gateHolder != 0; }
    bool IsQueueEmpty() override { return m_tickets.empty(); }
    // The world positions of the gate's points; the zero vector (logged) without them.
    Vector3 GetInnerPoint() override;
    Vector3 GetOuterPoint() override;
    // Half the x scale of the point; 0 (logged) without it.
    float GetOuterRadius() override;
    float GetInnerRadius() override;
    float GetDispatcherValue() override;
    void QueueLaunch(ShipCarcass* ship) override;
    bool RunDispatcher() override;

    // The launch step of a tick of game time (see above). Entries whose ships have gone are
    // dropped from the front, and the next entry goes on in the same step.
    void Update(float dt);
    // Kills the ships still waiting to leave: they are inside the carrier.
    void KillQueuedShips();

    // False for a damaged record: a count or a name length that the bytes left cannot hold is
    // refused before anything is allocated. Tickets and the gate holder raise the UniqID counter.
    bool SaveState(StreamOut& out) override;
    bool LoadState(StreamIn& in) override;

    int GetTicketCount() const { return static_cast<int>(m_tickets.size()); }
    int GetLaunchQueueLength() const { return static_cast<int>(m_launchQueue.size()); }
    float GetLaunchTimer() const { return m_launchTimer; }
    int32_t GetGateHolder() const { return m_gateHolder; }
    const String& GetHoldFunction() const { return m_holdFunction; }
    const String& GetLaunchFunction() const { return m_launchFunction; }

private:
    // The gate's points of the carrier's mesh when both exist and "HANGAROUT" names a dispatcher;
    // refs found then becomes 1.
    bool FindRefs(const RefPoint*& inner, const RefPoint*& outer);
    // The gate's outer or inner point; null, with the line of a missing carrier or else the
    // missing line given, when it cannot be had.
    const RefPoint* GatePoint(bool outerPoint, const char* missingLine);
    // The world position of the gate point, or its radius; zero without it.
    Vector3 PointPosition(bool outerPoint);
    float PointRadius(bool outerPoint);
    // A point of the carrier's local frame in the world (the carrier's mesh transform).
    Vector3 LocalToWorld(const Vector3& local) const;
    // The vector answered by the Lua function of the name, called with the arguments given.
    static Vector3 CallVectorFunction(const String& name, const float* argument);
    // Puts the ship out through the gate and sends it to the launch point.
    void Launch(ShipCarcass& ship, bool lastInQueue);
    // The live ship of a launch-queue entry; null for a gone one or any other object.
    static ShipCarcass* EntryShip(GameObjectRef& entry);

    int32_t m_refsFound = 0;
    int32_t m_dispatcherRun = 0;
    std::list<int32_t> m_tickets;
    // Nodes never move: a loaded entry waits in the link resolver's queue until bound.
    std::list<GameObjectRef> m_launchQueue;
    float m_launchTimer = 1.0f;
    int32_t m_gateHolder = 0;
    BigShip* m_carrier = nullptr;
    String m_holdFunction;
    float m_dispatcherValue = 0.0f;
    String m_launchFunction;
};
