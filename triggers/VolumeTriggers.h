#pragma once
// The six world triggers that watch a sphere: fixed in space or carried by an
// owner carcass (its centre follows the owner on every poll), entered by one
// carcass, by a ship of a flight or by a ship of a side. The inside flag turns
// the test around: 1 = "inside", 0 = "not inside".

#include "triggers/Trigger.h"

// The common part of the kinds that watch one object (a carcass or a flight) against a fixed
// sphere by the edge rule: Reset needs a radius, the trash lets go of the object, and a gone
// object keeps the trigger waiting.
class FixedVolumeTrigger : public Trigger
{
public:
    void SetVolume(const Vector3& centre, float radius, int32_t inside);
    const BoundingSphere& GetSphere() const { return m_sphere; }
    int32_t GetInside() const { return m_inside; }
    GameObject* GetTargetObject() override { return m_watched.Get(); }

    bool Reset() override;
    int32_t UpdateTriggerState(float dt) override;
    void MoveToTrash() override;

protected:
    const GameObject* PolledObject() const override { return m_watched.Peek(); }
    // Whether the watched object overlaps the sphere; present is false when it is gone.
    virtual bool Overlapping(bool& present) = 0;
    virtual int32_t GetEvent() const = 0;

    GameObjectRef m_watched;
    BoundingSphere m_sphere;
    int32_t m_inside = 1;
};

// The common part of the kinds that watch one object (a carcass or a flight) against the sphere
// an owner carries: Reset needs both alive, the trash lets go of both, and either one gone makes
// the trigger passive.
class CarriedVolumeTrigger : public Trigger
{
public:
    void SetObjects(GameObject* watched, GameObject* owner, float radius);
    const BoundingSphere& GetSphere() const { return m_sphere; }
    GameObject* GetOwner() { return m_owner.Get(); }
    GameObject* GetTargetObject() override { return m_watched.Get(); }

    bool Reset() override;
    void MoveToTrash() override;

protected:
    const GameObject* PolledObject() const override { return m_watched.Peek(); }
    // The owner with the sphere moved onto it; null (and the trigger passive) when the watched
    // object or the owner is gone.
    BaseCarcass* FollowOwner();

    GameObjectRef m_watched;
    GameObjectRef m_owner;
    BoundingSphere m_sphere;
};

// A carcass inside a fixed sphere (event 6).
class TriggerInsideVolume final : public TriggerClass<TriggerInsideVolume, 59, FixedVolumeTrigger>
{
public:
    void SetObject(GameObject* carcass) { m_watched.Assign(carcass); }

protected:
    bool Overlapping(bool& present) override;
    int32_t GetEvent() const override { return kEventInsideVolume; }
    bool TransferFields(TriggerRecord& record) override;
};

// A carcass inside the sphere an owner carries (edge rule, event 7).
class TriggerInsideObjectVolume final : public TriggerClass<TriggerInsideObjectVolume, 63, CarriedVolumeTrigger>
{
public:
    void SetVolume(float radius, int32_t inside);
    int32_t GetInside() const { return m_inside; }
    int32_t UpdateTriggerState(float dt) override;

protected:
    bool TransferFields(TriggerRecord& record) override;

private:
    int32_t m_inside = 1;
};

// A ship of a side inside the sphere an owner carries (edge rule on the first ship whose result
// differs, event 10); the owner never counts.
class TriggerSideInsideObjectVolume final : public TriggerClass<TriggerSideInsideObjectVolume, 66>
{
public:
    void SetSide(const HashString& side) { m_side = side; }
    const HashString& GetSide() const { return m_side; }
    void SetObject(GameObject* owner, float radius);
    void SetRadius(float radius) { m_sphere.radius = radius; }
    const BoundingSphere& GetSphere() const { return m_sphere; }
    GameObject* GetOwner() { return m_owner.Get(); }

    bool Reset() override;
    int32_t UpdateTriggerState(float dt) override;
    void MoveToTrash() override;

protected:
    const GameObject* PolledObject() const override { return m_owner.Peek(); }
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
    const HashString& GetSide() const { return m_side; }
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

// A ship of a flight inside a fixed sphere (event 12).
class TriggerFlightInsideVolume final : public TriggerClass<TriggerFlightInsideVolume, 70, FixedVolumeTrigger>
{
public:
    void SetFlight(GameObject* flight) { m_watched.Assign(flight); }

protected:
    bool Overlapping(bool& present) override;
    int32_t GetEvent() const override { return kEventFlightInsideVolume; }
    bool TransferFields(TriggerRecord& record) override;
};

// A ship of a flight inside the sphere an owner carries (level rule, event 13: raised on every
// poll with a ship inside until a script trigger fires).
class TriggerFlightInsideObjectVolume final
    : public TriggerClass<TriggerFlightInsideObjectVolume, 71, CarriedVolumeTrigger>
{
public:
    int32_t UpdateTriggerState(float dt) override;

protected:
    bool TransferFields(TriggerRecord& record) override;
};
