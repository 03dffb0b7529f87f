#include "core/UniqID.h"

namespace
{
// Constant-initialised, so ids set by static objects of any source file find it ready.
uint32_t g_nextUniqID = 1;
} // namespace

void UniqID::Set(uint32_t id)
{
    m_id = id;
    RaiseCounter(id);
}

UniqID UniqID::Next()
{
    UniqID id;
    id.m_id = g_nextUniqID++;
    return id;
}

void UniqID::RaiseCounter(uint32_t id)
{
    // An id of 0xFFFFFFFF wraps to 0 here and leaves the counter alone.
    if (g_nextUniqID < id + 1)
        g_nextUniqID = id + 1;
}

uint32_t UniqID::GetCounter()
{
    return g_nextUniqID;
}
