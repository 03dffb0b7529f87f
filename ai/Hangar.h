#pragma once
// What a carrier's hangar offers the ships around it: the docking queue of
// tickets, one per flight waiting to come in, the exclusive lock on the gate
// that one docking flight holds at a time, the gate's points and radii in the
// world, the mission's hold points for waiting flights, and the queue of ships
// waiting to be launched. Points are in world space.

#include "core/Vector3.h"

class ShipCarcass;

class Hangar
{
public:
    virtual ~Hangar() = default;

    // Takes the next UniqID value as a ticket at the back of the docking queue.
    virtual int TakeTicket() = 0;
    // Removes the ticket from the queue, freeing the gate when it held it.
    virtual void LeaveQueue(int ticket) = 0;
    // Where the flight with this ticket waits for its turn.
    virtual Vector3 GetHoldPoint(int ticket) = 0;
    // True, and the ticket holds the gate, only for the ticket at the front of the queue while the
    // gate is free.
    virtual bool TryLockGate(int ticket) = 0;
    // Frees the gate when the ticket holds it; any other release is logged and ignored.
    virtual void ReleaseGate(int ticket) = 0;
    // A ticket holds the gate: the carrier keeps still and launches nothing.
    virtual bool IsGateLocked() = 0;
    virtual bool IsQueueEmpty() = 0;
    // The gate's inner point (where ships dock) and outer point (its mouth).
    virtual Vector3 GetInnerPoint() = 0;
    virtual Vector3 GetOuterPoint() = 0;
    virtual float GetOuterRadius() = 0;
    virtual float GetInnerRadius() = 0;
    virtual float GetDispatcherValue() = 0;
    // Queues a docked ship for launch, once, its pilot then counted as in space.
    virtual void QueueLaunch(ShipCarcass* ship) = 0;
    // Asks the mission's dispatcher for the hangar's functions; false when it cannot.
    virtual bool RunDispatcher() = 0;
};
