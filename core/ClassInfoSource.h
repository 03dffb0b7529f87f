#pragma once
// How an object tells its class: the interface every registered object carries
// beside its save and load operations.

#include "core/ClassID.h"

class ClassInfoSource
{
public:
    virtual ~ClassInfoSource() = default;

    // The class's own id.
    virtual const ClassID& GetClassID() const = 0;
    // True when id is the class's own id or that of one of its ancestors. Each class answers
    // for its own id and otherwise calls its parent's IsKindOf directly (Parent::IsKindOf),
    // so the answer never depends on the registry.
    virtual bool IsKindOf(const ClassID& id) const = 0;
};

// The T that p belongs to when p's class is a kind of T (T::GetStaticClassID() gives T's id);
// null for a null p or another class. The class test already proves the object is a T, so the
// cast is a static one: these casts run many times a tick over whole layers.
template <class T> T* RTTI_cast(ClassInfoSource* p)
{
    if (p == nullptr || !p->IsKindOf(T::GetStaticClassID()))
        return nullptr;
    return static_cast<T*>(p);
}

template <class T> const T* RTTI_cast(const ClassInfoSource* p)
{
    if (p == nullptr || !p->IsKindOf(T::GetStaticClassID()))
        return nullptr;
    return static_cast<const T*>(p);
}
