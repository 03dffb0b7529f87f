#pragma once
// World triggers: game objects that each watch one condition of the world and,
// when it holds, raise a trigger event for the mission scripts. They live in
// LAYER_TRIGGERS, which is neither updated nor drawn; the game polls that layer
// every 3 seconds of game time instead (Game::PollTriggers).
//
// Every trigger's record is the game object's, then the state, the passive flag
// and the associated data (int32 each), then the fields of its kind.

#include "core/ClassFactory.h"
#include "core/ClassRegistry.h"
#include "core/GameObject.h"
#include "core/GameObjectRef.h"
#include "core/Serializable.h"
#include "core/UniqID.h"
#include "engine/SceneObject.h"

#include <cstdint>
#include <functional>
#include <memory>

class BaseCarcass;
class Layer;
struct LayerLink;
class ShipCarcass;
class ShipFlight;
class StreamIn;
class StreamOut;
// A side's or a flight's ships as the walks keep them (triggers/Trigger.cpp).
class TriggerShipList;

// The event numbers the kinds raise.
enum TriggerEventNumber : int32_t
{
    kEventInsideVolume = 6,
    kEventInsideObjectVolume = 7,
    kEventObjectDied = 8,
    kEventTimer = 9,
    kEventSideInsideObjectVolume = 10,
    kEventSideInsideVolume = 11,
    kEventFlightInsideVolume = 12,
    kEventFlightInsideObjectVolume = 13,
    kEventFlightDied = 14,
    kEventCameraRotate = 15,
    kEventCameraReach = 16,
    kEventOnFocus = 17,
    kEventOnHealth = 18,
    kEventOnCameraSwitch = 19,
    kEventOnEscort = 20,
    kEventOnPilotIntoBase = 21,
    kEventOnUseSpecial = 22,
};

// A saved 32-bit number.
class SerializableInt : public Serializable
{
public:
    explicit SerializableInt(int32_t value = 0) : m_value(value) {}
    bool SaveState(StreamOut& out) override;
    bool LoadState(StreamIn& in) override;
    int32_t GetValue() const { return m_value; }

protected:
    int32_t m_value;
};

// What a trigger raises: the event number and the UniqID of the object that raised it.
class TriggerEvent : public SerializableInt
{
public:
    // Event 0 and no object.
    TriggerEvent() = default;
    // The id raises the UniqID counter past it.
    TriggerEvent(int32_t event, uint32_t objectId) : SerializableInt(event), m_object(objectId) {}
    // The event number, then the object's id.
    bool SaveState(StreamOut& out) override;
    // A saved id of 0 keeps the id held.
    bool LoadState(StreamIn& in) override;
    UniqID GetObjectID() const { return m_object; }

private:
    UniqID m_object;
};

// Reads or writes the fields of a trigger's record in one routine, so a kind's save and load
// cannot drift apart. After the first failure every further field fails too.
class TriggerRecord final
{
public:
    explicit TriggerRecord(StreamIn& in) : m_in(&in) {}
    explicit TriggerRecord(StreamOut& out) : m_out(&out) {}

    bool Int(int32_t& value);
    bool Float(float& value);
    bool Vector(Vector3& value);
    // The radius, then the centre.
    bool Sphere(BoundingSphere& sphere);
    // The object's UniqID (0 for none); a loaded one is bound once the whole load is done.
    bool Ref(GameObjectRef& reference);
    // A u32 count of characters, then the characters.
    bool Text(HashString& text);
    // Words no one uses: written 0, read past.
    bool Reserved(int32_t words);

private:
    StreamIn* m_in = nullptr;
    StreamOut* m_out = nullptr;
    bool m_ok = true;
};

class Trigger : public GameObject
{
public:
    // Where raised events go: the script triggers' dispatch installs itself here. With no
    // receiver an event is dropped and answered 0 (no script trigger fired).
    using EventReceiver = std::function<int32_t(std::unique_ptr<TriggerEvent>)>;
    static void SetEventReceiver(EventReceiver receiver);

    // Passive, state 0, in LAYER_TRIGGERS.
    Trigger();

    static const ClassID& GetStaticClassID();
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    bool IsKindOf(const ClassID& id) const override;

    bool SaveState(StreamOut& out) override;
    bool LoadState(StreamIn& in) override;

    // State 0 and a new UniqID; kinds first require what they watch (false, unchanged, without).
    virtual bool Reset();
    // The poll, once per 3 seconds of game time with dt 3.0: 1 when the trigger evaluated, 0
    // when it was skipped.
    virtual int32_t UpdateTriggerState(float dt) = 0;
    virtual void SetPassive(int32_t passive) { m_passive = passive; }
    void SetAssociatedData(int32_t data) { m_associatedData = data; }
    int32_t GetAssociatedData() const { return m_associatedData; }
    int32_t GetState() const { return m_state; }
    int32_t GetPassive() const { return m_passive; }

    // Hands the event to the receiver; its answer (1 when a script trigger fired).
    static int32_t RaiseEvent(std::unique_ptr<TriggerEvent> event);
    // The object the kind watches (carcass, flight or pilot); null when it has none or it is gone.
    virtual GameObject* GetTargetObject() { return nullptr; }
    // Polls the layer's triggers in its order (the game's poll): items that are no trigger are
    // passed over, and each trigger's next link is taken before it is polled, as its poll may
    // take it out of the layer.
    static void PollLayer(const Layer& layer, float dt);

    // While one lives (the game's poll holds one for its walk), a carcass's world sphere is
    // computed once and kept until a mesh moves or is made or deleted, which is looked for as
    // each one starts and after each event; while nothing moves, a poll finds the last one's.
    class PollScope final
    {
    public:
        PollScope();
        ~PollScope();
        PollScope(const PollScope&) = delete;
        PollScope& operator=(const PollScope&) = delete;

    private:
        bool m_before;
    };

protected:
    // The object this trigger's poll reads first, held without a check, so that the walk can
    // fetch it while earlier triggers are polled; null for none.
    virtual const GameObject* PolledObject() const { return nullptr; }
    // Raises the event with this trigger's id; the dispatcher's answer.
    int32_t Raise(int32_t event);
    // The one-shot rule: state 1, the event, then passive, whatever the dispatcher answers.
    void FireOnce(int32_t event);
    // The same with the passive flag set before the event, so a script trigger's action may arm
    // the trigger again.
    void FireQuietFirst(int32_t event);
    // The edge rule: a result equal to the state changes nothing; otherwise the state takes it,
    // and a change to true raises the event, going passive when a script trigger fired.
    void ApplyEdge(int32_t result, int32_t event);
    // The kind's fields after the base record.
    virtual bool TransferFields(TriggerRecord& record) = 0;

    // The carcass's outer sphere in the world; a carcass without a mesh is a point.
    static BoundingSphere SphereOf(BaseCarcass& carcass);
    // Touching spheres overlap.
    static bool Overlaps(const BoundingSphere& a, const BoundingSphere& b);
    // True when some ship of the flight overlaps the sphere (the first hit ends the walk).
    static bool FlightOverlaps(const ShipFlight& flight, const BoundingSphere& sphere);
    // Calls visit(ship) for each live, active ship of the side in LAYER_GAMECARCAS, in list
    // order, until visit answers true; true when one did.
    template <class Visit> static bool ForEachSideShip(const HashString& side, Visit&& visit);
    // The first ship of that walk whose overlap with the sphere (1, else 0) differs from unlike,
    // with that overlap; null when there is none. The ships passed over are looked at no further
    // than their spheres.
    static ShipCarcass* FindSideShip(const HashString& side, const BoundingSphere& sphere, int32_t unlike,
                                     int32_t& overlap);
    // The carcass a reference holds; null when it is gone or holds no carcass.
    static BaseCarcass* CarcassOf(GameObjectRef& reference);

    int32_t m_state = 0;
    int32_t m_passive = 1;
    int32_t m_associatedData = 0;

private:
    // The side walk's place: in the side's kept list, or in the carcass layer when the lists
    // cannot be kept now.
    class SideWalk final
    {
    public:
        explicit SideWalk(const HashString& side);
        // The next live, active ship of the side; null at the end.
        ShipCarcass* Next();
        // The next of them whose overlap with the sphere differs from unlike (FindSideShip).
        ShipCarcass* NextUnlike(const BoundingSphere& sphere, int32_t unlike, int32_t& overlap);

    private:
        const HashString& m_side;
        TriggerShipList* m_kept = nullptr;
        size_t m_next = 0;
        const LayerLink* m_link = nullptr;
    };
};

template <class Visit> bool Trigger::ForEachSideShip(const HashString& side, Visit&& visit)
{
    // A visit that runs a script ends the walk, so the list cannot change under it.
    SideWalk walk(side);
    while (ShipCarcass* ship = walk.Next())
    {
        if (visit(*ship))
            return true;
    }
    return false;
}

// The class information every kind answers with: its id, and the parent's chain.
template <class Kind, int32_t Id, class Parent = Trigger> class TriggerClass : public Parent
{
public:
    static constexpr int32_t kClassId = Id;
    static const ClassID& GetStaticClassID()
    {
        static const ClassID id(Id);
        return id;
    }
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    bool IsKindOf(const ClassID& id) const override { return id == GetStaticClassID() || Parent::IsKindOf(id); }
};

// Enters a kind into the class registry and the factory under its name.
template <class Kind> struct TriggerRegistration
{
    TriggerRegistration(const char* name, int32_t parentId)
        : row(Kind::kClassId, name, parentId), creator(ClassID(Kind::kClassId), &CreateNew<Kind>)
    {
    }
    ClassRegistrar row;
    ClassFactoryRegistrar creator;
};
