/*
 * Counts the holders of a shared resource and updates its deletion mark on each change.
 */
#include "engine/Resource.h"

#include "core/Log.h"

Resource::Resource(int32_t layerId) : LayerItem(layerId) {}

Resource::~Resource()
{
    if (m_refCount != 0)
        LogWarn("Delete resource (%p) with RefCount=%i\n", static_cast<void*>(this), m_refCount);
}

int32_t Resource::Release()
{
    --m_refCount;
    OnRefCountChanged(m_refCount, false);
    return m_refCount;
}

int32_t Resource::AddRef()
{
    ++m_refCount;
    OnRefCountChanged(m_refCount, true);
    return m_refCount;
}

void Resource::OnRefCountChanged(int32_t newCount, bool)
{
    // Without auto-release a drop to 0 writes 0 too, clearing any earlier mark.
    SetDeleteFlag(newCount == 0 && m_autoRelease != 0 ? 1 : 0);
}
