#pragma once
// The base of the resource managers: the resource layer of one kind, owned by
// the root's layer manager. Its items are its resources; the managers look them
// up in the order they were added, so the first match is the oldest.

#include "engine/Layer.h"

#include <cstdint>

class Resource;

class ResourceManager : public Layer
{
public:
    // The layer of that id in the root's layer manager, drawn, never updated, no callbacks.
    explicit ResourceManager(int32_t layerId);

    // Marks every resource with count 0 for deletion, whatever its auto-release flag.
    void ReleaseUnused();

protected:
    // Calls visit(resource) for every resource, oldest first, until it returns true; returns
    // that resource or null.
    template <class Visit> Resource* FindResource(Visit visit) const;

private:
    // The oldest resource's link; walk on through link->previous.
    const LayerLink* GetOldestLink() const;
    static Resource* ResourceOf(const LayerLink& link);
};

template <class Visit> Resource* ResourceManager::FindResource(Visit visit) const
{
    for (const LayerLink* link = GetOldestLink(); link != nullptr; link = link->previous)
    {
        if (Resource* resource = ResourceOf(*link); resource != nullptr && visit(*resource))
            return resource;
    }
    return nullptr;
}
