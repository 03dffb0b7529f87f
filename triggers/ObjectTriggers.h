#pragma once
// The world triggers that watch no volume: deaths of a carcass or a flight, a
// countdown, the battle camera (turning, nearing or leaving an object, switching
// controller, focusing an object), a carcass's health, a pilot coming home or
// using a special action, and the two item tests of the player's mothership.
// Unless a kind says otherwise it skips its poll while passive, and when it
// fires it sets its state to 1, raises its event, then goes passive.

#include "triggers/Trigger.h"

class GamePilot;

// The common part of the kinds that watch one object (a carcass or a pilot): Reset needs it
// alive, the trash lets go of it, the record is its id.
class ObjectWatchTrigger : public Trigger
{
public:
    void SetObject(GameObject* object) { m_object.Assign(object); }
    GameObject* GetTargetObject() override { return m_object.Get(); }
    bool Reset() override;
    void MoveToTrash() override;

protected:
    const GameObject* PolledObject() const override { return m_object.Peek(); }
    bool TransferFields(TriggerRecord& record) override { return record.Ref(m_object); }

    GameObjectRef m_object;
};

// Raises event 6 on every poll once its carcass is gone (state 2); passive or not.
class TriggerObjectAlive : public TriggerClass<TriggerObjectAlive, 61, ObjectWatchTrigger>
{
public:
    int32_t UpdateTriggerState(float dt) override;
};

// Raises event 8 once when its carcass dies, remembering where the carcass was last seen.
class TriggerObjectDied final : public TriggerClass<TriggerObjectDied, 62, TriggerObjectAlive>
{
public:
    const Vector3& GetLastPosition() const { return m_lastPosition; }
    // Activating needs the carcass alive: a trigger whose carcass is gone stays passive.
    void SetPassive(int32_t passive) override;
    int32_t UpdateTriggerState(float dt) override;

protected:
    bool TransferFields(TriggerRecord& record) override;

private:
    Vector3 m_lastPosition;
};

// Raises event 14 once when its flight is gone, empty, or has ships but no pilot left.
class TriggerFlightDied final : public TriggerClass<TriggerFlightDied, 72>
{
public:
    // Null is ignored.
    virtual void SetFlight(GameObject* flight);
    GameObject* GetTargetObject() override { return m_flight.Get(); }
    // Activating needs the flight alive, as for TriggerObjectDied.
    void SetPassive(int32_t passive) override;
    int32_t UpdateTriggerState(float dt) override;

protected:
    const GameObject* PolledObject() const override { return m_flight.Peek(); }
    bool TransferFields(TriggerRecord& record) override;

private:
    GameObjectRef m_flight;
};

// A countdown by the poll's dt: event 9 when it reaches 0. The flight and the destination are
// only carried for the scripts.
class TriggerOnTime final : public TriggerClass<TriggerOnTime, 68>
{
public:
    void SetTime(float seconds) { m_time = seconds; }
    float GetTime() const { return m_time; }
    void SetObject(GameObject* flight) { m_flight.Assign(flight); }
    GameObject* GetTargetObject() override { return m_flight.Get(); }
    void SetDestination(const Vector3& destination) { m_destination = destination; }
    const Vector3& GetDestination() const { return m_destination; }
    int32_t UpdateTriggerState(float dt) override;

protected:
    bool TransferFields(TriggerRecord& record) override;

private:
    GameObjectRef m_flight;
    Vector3 m_destination;
    float m_time = 0.0f;
};

// Event 15 once the battle camera has turned by the limit in degrees since the parameters were
// set (the turned angle is kept after firing).
class TriggerCameraRotate final : public TriggerClass<TriggerCameraRotate, 73>
{
public:
    // The modes of the direction compared: 1 without its y, 2 without its x, else whole.
    static constexpr int32_t kRotateByY = 1;
    static constexpr int32_t kRotateByZ = 2;

    void SetParams(const Vector3& direction, float limit, int32_t axisMode);
    float GetTurned() const { return m_turned; }
    float GetLimit() const { return m_limit; }
    int32_t GetAxisMode() const { return m_axisMode; }
    // The forward direction of the camera as it is now; zero without a camera.
    static Vector3 CurrentDirection();
    int32_t UpdateTriggerState(float dt) override;

protected:
    bool TransferFields(TriggerRecord& record) override;

private:
    float m_limit = 0.0f;
    float m_turned = 0.0f;
    Vector3 m_lastDirection;
    int32_t m_axisMode = kRotateByY;
};

// Event 16 when the camera comes nearer to a carcass than the distance (nearer flag 0: goes
// farther than it); a gone carcass keeps it waiting.
class TriggerCameraReach final : public TriggerClass<TriggerCameraReach, 74>
{
public:
    void SetParams(GameObject* object, float distance, int32_t nearer);
    GameObject* GetTargetObject() override { return m_object.Get(); }
    float GetDistance() const { return m_distance; }
    int32_t GetNearer() const { return m_nearer; }
    int32_t UpdateTriggerState(float dt) override;

protected:
    bool TransferFields(TriggerRecord& record) override;

private:
    float m_distance = 0.0f;
    GameObjectRef m_object;
    int32_t m_nearer = 1;
};

// Event 19 when the camera's controller is of the type.
class TriggerOnCameraSwitch final : public TriggerClass<TriggerOnCameraSwitch, 77>
{
public:
    void SetCameraType(int32_t type) { m_cameraType = type; }
    int32_t GetCameraType() const { return m_cameraType; }
    int32_t UpdateTriggerState(float dt) override;

protected:
    bool TransferFields(TriggerRecord& record) override { return record.Int(m_cameraType); }

private:
    int32_t m_cameraType = -1;
};

// Event 17 when its carcass is among the battle camera's targets; a gone carcass makes it
// passive (state 2) without an event.
class TriggerOnFocus final : public TriggerClass<TriggerOnFocus, 75, ObjectWatchTrigger>
{
public:
    int32_t UpdateTriggerState(float dt) override;
};

// Event 18 when its carcass's hit points are at most the threshold or it is gone (below flag
// 0: at least the threshold; a gone carcass then makes it passive without an event).
class TriggerOnHealth final : public TriggerClass<TriggerOnHealth, 76, ObjectWatchTrigger>
{
public:
    void SetHealth(float threshold, int32_t below);
    float GetThreshold() const { return m_threshold; }
    int32_t GetBelow() const { return m_below; }
    int32_t UpdateTriggerState(float dt) override;

protected:
    bool TransferFields(TriggerRecord& record) override;

private:
    float m_threshold = 0.0f;
    int32_t m_below = 1;
};

// Raises nothing: its poll only answers whether it is active.
class TriggerOnEscort final : public TriggerClass<TriggerOnEscort, 78, ObjectWatchTrigger>
{
public:
    int32_t UpdateTriggerState(float dt) override;
};

// Event 21 when its pilot is in base.
class TriggerOnPilotIntoBase final : public TriggerClass<TriggerOnPilotIntoBase, 79, ObjectWatchTrigger>
{
public:
    int32_t UpdateTriggerState(float dt) override;
};

// Event 22 on a poll at which some special action of its pilot is recharging.
class TriggerOnUseSpecial final : public TriggerClass<TriggerOnUseSpecial, 80, ObjectWatchTrigger>
{
public:
    int32_t UpdateTriggerState(float dt) override;
};

// The common part of the two item tests: an item name and whether it is to be present.
class ItemTrigger : public Trigger
{
public:
    void SetItem(const HashString& name, int32_t present);
    // Needs an item name.
    bool Reset() override;

protected:
    bool TransferFields(TriggerRecord& record) override;
    // The state a finding gives: 1 when it is what the present flag asks for.
    int32_t Matches(bool found) const;

    HashString m_item;
    int32_t m_present = 0;
};

// Whether the item is in the hold of the player's mothership (no event): the state is 1 when the
// finding matches the present flag (1: to be there; else: to be missing), else 0. Without a hold
// the state stays.
class TriggerItemInInventory final : public TriggerClass<TriggerItemInInventory, 64, ItemTrigger>
{
public:
    int32_t UpdateTriggerState(float dt) override;
};

// Whether a ship of the item's name is docked in the hangar of the player's mothership (no event),
// the state as for the hold. Without a hangar the trigger goes passive.
class TriggerItemInHungar final : public TriggerClass<TriggerItemInHungar, 65, ItemTrigger>
{
public:
    int32_t UpdateTriggerState(float dt) override;
};
