#pragma once
// The part of an object that decides when it may be deleted: a reference count
// and a dead flag. Releasing never deletes anything; whoever owns such objects
// deletes the dead ones that nothing refers to any more.

#include <cstdint>

class RefCounted
{
public:
    // No references, alive.
    RefCounted() = default;
    // Alive with the given number of references (usually the creator's one).
    explicit RefCounted(int32_t referenceCount) : m_referenceCount(referenceCount) {}
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;
    virtual ~RefCounted() = default;

    // Hands the dead object to whoever deletes it; nothing in the base.
    virtual void MoveToTrash() {}

    // Adds a reference; returns the new count.
    int32_t AddRef() { return ++m_referenceCount; }
    // Drops a reference; returns the new count. Never deletes.
    int32_t Release() { return --m_referenceCount; }
    // Sets the dead flag, drops one reference and moves the object to the trash; false (and
    // nothing done) for an object that is already dead.
    bool Kill();

    bool IsDead() const { return m_dead; }
    int32_t GetRefCount() const { return m_referenceCount; }

private:
    bool m_dead = false;
    int32_t m_referenceCount = 0;
};
