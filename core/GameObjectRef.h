#pragma once
// A counted reference to a game object. Holding one keeps the object from being
// deleted; a reference that meets its object dead lets go of it, so a dead
// object is never handed out. In a stream a reference is the object's UniqID;
// reading one queues the reference with the link resolver, which binds it once
// every object of the load exists.
//
// The count holds off only the trash's deletion: at shut-down the
// layers delete every object they hold without regard to references, so a
// holder whose object may be deleted first lets go of it before. Objects that
// hold each other tell each other when either goes; whoever ends a world with
// engaged weapons clears their targets first, and one with piloted ships kills
// the pilots first, whose AI lets go of its targets with them.

#include "core/GameObject.h"
#include "core/UniqID.h"

class StreamIn;
class StreamOut;

class GameObjectRef
{
public:
    GameObjectRef() = default;
    // Refers to the object (counting it); null gives an empty reference.
    explicit GameObjectRef(GameObject* object) { Assign(object); }
    GameObjectRef(const GameObjectRef& other) : GameObjectRef(other.m_object) {}
    GameObjectRef& operator=(const GameObjectRef& other);
    // Releases the object and leaves the link resolver's queue.
    ~GameObjectRef();

    // Counts the new object (null counts nothing), releases the old one and holds the new.
    void Assign(GameObject* object);
    // The object; null when empty or when the object is dead (the reference then lets go). Inline:
    // the forces and the AI ask it for every ship they look at.
    GameObject* Get()
    {
        if (m_object != nullptr && m_object->IsDead())
            Release();
        return m_object;
    }
    // Releases the object and empties the reference.
    void Release();
    // The object held, dead or not, without letting go of it: for the holders that must tell the
    // object they let go of it even after it died.
    GameObject* Peek() const { return m_object; }
    // Kills a still-live object, then releases it.
    void KillAndRelease();

    // Writes the object's UniqID (0 for none) as a 32-bit integer; the result of the write.
    bool Save(StreamOut& out) const;
    // Reads a UniqID: 0 empties the reference, the id of the object held keeps it, any other
    // empties it and queues it for binding. False when the id cannot be read.
    bool Load(StreamIn& in);

private:
    friend class ObjectLinkResolver;

    GameObject* m_object = nullptr;
    // Set while the reference waits in the link resolver's queue.
    bool m_queued = false;
};
