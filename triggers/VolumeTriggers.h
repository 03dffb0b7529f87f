#pragma once
// The six world triggers that watch a sphere: fixed in space or carried by an
// owner carcass (its centre follows the owner on every poll), entered by one
// carcass, by a ship of a flight or by a ship of a side. The inside flag turns
// the test around: 1 = "inside", 0 = "not inside".

#include "triggers/Trigger.h"

// A carcass inside a fixed sphere (edge rule, event 6). A gone carcass keeps it waiting.
class TriggerInsideVolume final : public TriggerClass<TriggerInsideVolume, 59>
{
public:
    void SetObject(GameObject* carcass) { m_object.Assign(carcass); }
    void SetVolume(const Vector3& centre, float radius, int32_t inside);
    const BoundingSphere& GetSphere() const { return m_sphere; }
    int32_t GetInside() const { return m_inside; }
    GameObject* GetTargetObject() override { return m_object.Get(); }

    bool Reset() override;
    int32_t UpdateTriggerState(float dt) override;
    void MoveToTrash() override;

protected:
    bool TransferFields(TriggerRecord& record) override;

private:
    GameObjectRef m_object;
    BoundingSphere m_sphere;
    int32_t m_inside = 1;
};

// A carcass inside the sphere an owner carries (edge rule, event 7); either one gone makes it
// passive.
class TriggerInsideObjectVolume final : public TriggerClass<TriggerInsideObjectVolume, 63>
{
public:
    void SetObjects(GameObject* object, GameObject* owner, float radius);
    void SetVolume(float radius, int32_t inside);
    const BoundingSphere& GetSphere() const { return m_sphere; }
    GameObject* GetOwner() { return m_owner.Get(); }
    GameObject* GetTargetObject() override { return m_object.Get(); }

    bool Reset() override;
    int32_t UpdateTriggerState(float dt) override;
    void MoveToTrash() override;

protected:
    bool TransferFields(TriggerRecord& record) override;

private:
    GameObjectRef m_object;
    GameObjectRef m_owner;
    BoundingSphere m_sphere;
    int32_t m_inside = 1;
};

// A ship of a side inside the sphere an owner carries (edge rule on the first ship whose result
// differs, event 10); the owner never counts.
class TriggerSideInsideObjectVolume final : public TriggerClass<TriggerSideInsideObjectVolume, 66>
{
public:
    void SetSide(const HashString& side) { m_side = side; }
    void SetObject(GameObject* owner, float radius);
    void SetRadius(float radius) { m_sphere.radius = radius; }
    const BoundingSphere& GetSphere() const { return m_sphere; }
    GameObject* GetOwner() { return m_owner.Get(); }

    bool Reset() override;
    int32_t UpdateTriggerState(float dt) override;
    void MoveToTrash() override;

protected:
    bool TransferFields(TriggerRecord& record) override;

private:
    HashString m_side;
    GameObjectRef m_owner;
    BoundingSphere m_sphere;
};

// A ship of a side inside a fixed sphere, or (inside flag 0) none of them (event 11); the ship
// that entered is remembered.
class TriggerSideInsideVolume final : public TriggerClass<TriggerSideInsideVolume, 69>
{
public:
    void SetSide(const HashString& side) { m_side = side; }
    void SetVolume(const Vector3& centre, float radius, int32_t inside);
    const BoundingSphere& GetSphere() const { return m_sphere; }
    // The ship that made the trigger fire; null when none did or it is gone.
    ShipCarcass* GetEntrant();

    bool Reset() override;
    int32_t UpdateTriggerState(float dt) override;

protected:
    bool TransferFields(TriggerRecord& record) override;

private:
    HashString m_side;
    GameObjectRef m_entrant;
    BoundingSphere m_sphere;
    int32_t m_inside = 1;
};

// A ship of a flight inside a fixed sphere (edge rule, event 12).
class TriggerFlightInsideVolume final : public TriggerClass<TriggerFlightInsideVolume, 70>
{
public:
    void SetFlight(GameObject* flight) { m_flight.Assign(flight); }
    void SetVolume(const Vector3& centre, float radius, int32_t inside);
    const BoundingSphere& GetSphere() const { return m_sphere; }
    GameObject* GetTargetObject() override { return m_flight.Get(); }

    bool Reset() override;
    int32_t UpdateTriggerState(float dt) override;
    void MoveToTrash() override;

protected:
    bool TransferFields(TriggerRecord& record) override;

private:
    GameObjectRef m_flight;
    BoundingSphere m_sphere;
    int32_t m_inside = 1;
};

// A ship of a flight inside the sphere an owner carries (level rule, event 13: raised on every
// poll with a ship inside until a script trigger fires).
class TriggerFlightInsideObjectVolume final : public TriggerClass<TriggerFlightInsideObjectVolume, 71>
{
public:
    void SetObjects(GameObject* flight, GameObject* owner, float radius);
    const BoundingSphere& GetSphere() const { return m_sphere; }
    GameObject* GetOwner() { return m_owner.Get(); }
    GameObject* GetTargetObject() override { return m_flight.Get(); }

    bool Reset() override;
    int32_t UpdateTriggerState(float dt) override;
    void MoveToTrash() override;

protected:
    bool TransferFields(TriggerRecord& record) override;

private:
    GameObjectRef m_flight;
    GameObjectRef m_owner;
    BoundingSphere m_sphere;
};
