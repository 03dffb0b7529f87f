#pragma once
// The base of every shared, reference-counted resource (textures, materials,
// mesh geometry). A resource is an item of its kind's resource layer, so the
// layer's deletion sweep deletes it: releasing the last reference never deletes
// it at once, it only marks it when its auto-release flag is set. A resource
// without the flag stays cached at count 0 until its manager's ReleaseUnused.

#include "engine/LayerItem.h"

#include <cstdint>

class Resource : public LayerItem
{
public:
    // A resource with count 0 and priority 2, joined to the layer of that id.
    explicit Resource(int32_t layerId);
    // Logs a warning when still referenced, then leaves its layer.
    ~Resource() override;

    // Count - 1, then OnRefCountChanged; returns the new count. Never deletes the resource.
    virtual int32_t Release();
    // Count + 1, then OnRefCountChanged; returns the new count.
    virtual int32_t AddRef();

    // How many holders lend the resource now.
    int32_t GetRefCount() const { return m_refCount; }
    // 0, 1 or 2: how strongly the detail level scales a texture; unused by other kinds.
    int32_t GetPriority() const { return m_priority; }
    void SetPriority(int32_t priority) { m_priority = priority; }
    // 1 when the resource is marked for deletion whenever its count drops to 0.
    int32_t GetAutoRelease() const { return m_autoRelease; }
    void SetAutoRelease(int32_t autoRelease) { m_autoRelease = autoRelease; }

protected:
    // Marks the resource for deletion when the count reached 0 with auto-release set, else
    // clears the mark (so lending a resource again saves it). Overrides chain to it.
    virtual void OnRefCountChanged(int32_t newCount, bool increased);

private:
    int32_t m_refCount = 0;
    int32_t m_priority = 2;
    int32_t m_autoRelease = 0;
};
