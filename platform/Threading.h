#pragma once
// A lock that the thread holding it may take again, as the game's two shared
// objects (the screen log and the music manager) expect.

#include <mutex>

namespace Platform
{
class CriticalSection final
{
public:
    CriticalSection() = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    // Blocks until the lock is free or already held by this thread; every Enter needs one Leave.
    void Enter() { m_mutex.lock(); }
    // Releases one Enter of the holding thread.
    void Leave() { m_mutex.unlock(); }

private:
    std::recursive_mutex m_mutex;
};
} // namespace Platform
