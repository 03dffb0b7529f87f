#pragma once
// A counted reference to a game object, read as one class: null when empty, dead or of another
// class. A reference loaded from a save is bound later by id to an object of any class, so the
// class test stays; but it runs once for each object the reference comes to hold rather than on
// every read, since an object never changes its class. The pilots, the ships and the flights'
// members read their ships, flights and pilots many times a tick.
//
// The kept answer belongs to the object the last read found, told apart by its address. An address
// can come back for another object only once the old one is let go of and freed: a read that finds
// the object dead forgets it by itself, and Release and Load forget it, since the next object (from
// an assignment, or the link resolver binding a load) may be made where the old one was. Assign
// keeps it: the old object is held until the new one is, so the addresses differ or the object is
// the same.

#include "core/GameObject.h"
#include "core/GameObjectRef.h"

template <class T> class TypedObjectRef
{
public:
    TypedObjectRef() = default;
    explicit TypedObjectRef(T* object) : m_ref(object) {}

    // The live object as a T, or null.
    T* Get()
    {
        GameObject* object = m_ref.Get();
        if (object != m_read)
        {
            m_read = object;
            m_readAsT = As(object);
        }
        return m_readAsT;
    }
    // The object held, dead or not, as a T.
    T* Peek() const
    {
        GameObject* object = m_ref.Peek();
        return object == m_read ? m_readAsT : As(object);
    }
    // The object held, dead or not, whatever its class.
    GameObject* PeekObject() const { return m_ref.Peek(); }

    void Assign(T* object) { m_ref.Assign(object); }
    void Release()
    {
        Forget();
        m_ref.Release();
    }

    bool Save(StreamOut& out) const { return m_ref.Save(out); }
    bool Load(StreamIn& in)
    {
        Forget();
        return m_ref.Load(in);
    }

private:
    void Forget()
    {
        m_read = nullptr;
        m_readAsT = nullptr;
    }
    static T* As(GameObject* object)
    {
        return object != nullptr && object->IsKindOf(T::GetStaticClassID()) ? static_cast<T*>(object) : nullptr;
    }

    GameObjectRef m_ref;
    // The object the last read found, and it as a T (null when of another class).
    GameObject* m_read = nullptr;
    T* m_readAsT = nullptr;
};
