#pragma once
// A re-entrant lock: the thread that holds it may enter again, and must leave
// as often as it entered.

#include <memory>

namespace Platform
{
class CriticalSection;
}

class CriticalSectionLock final
{
public:
    CriticalSectionLock();
    ~CriticalSectionLock();
    CriticalSectionLock(const CriticalSectionLock&) = delete;
    CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

    // Blocks until no other thread holds the lock.
    void Enter();
    // Releases one Enter of the calling thread.
    void Leave();

private:
    std::unique_ptr<Platform::CriticalSection> m_section;
};

// Holds a lock for the life of one scope.
class CriticalSectionScope final
{
public:
    explicit CriticalSectionScope(CriticalSectionLock& lock) : m_lock(lock) { m_lock.Enter(); }
    ~CriticalSectionScope() { m_lock.Leave(); }
    CriticalSectionScope(const CriticalSectionScope&) = delete;
    CriticalSectionScope& operator=(const CriticalSectionScope&) = delete;

private:
    CriticalSectionLock& m_lock;
};
