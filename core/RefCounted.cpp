/*
 * Marks an object dead before releasing and trashing it, so repeated calls do nothing.
 */
#include "core/RefCounted.h"

bool RefCounted::Kill()
{
    if (m_dead)
        return false;
    m_dead = true;
    Release();
    MoveToTrash();
    return true;
}
