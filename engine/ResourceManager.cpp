/*
 * Keeps one kind of resource in a layer, marks those without holders for deletion and finds the
 * oldest link.
 */
#include "engine/ResourceManager.h"

#include "engine/LayerManager.h"
#include "engine/Resource.h"
#include "game/Root.h"

ResourceManager::ResourceManager(int32_t layerId) : Layer(layerId, Root::GetLayerManager(), nullptr, nullptr)
{
    SetUpdateEnabled(false);
}

void ResourceManager::ReleaseUnused()
{
    FindResource(
        [](Resource& resource)
        {
            if (resource.GetRefCount() == 0)
                resource.SetDeleteFlag(1);
            // False for every resource, so none counts as found and the search goes on.
            return false;
        });
}

const LayerLink* ResourceManager::GetOldestLink() const
{
    // The layer links new items at the head, so the oldest is the last link.
    const LayerLink* link = GetFirstLink();
    // An empty layer gives null.
    while (link != nullptr && link->next != nullptr)
        link = link->next;
    return link;
}

Resource* ResourceManager::ResourceOf(const LayerLink& link)
{
    // Null when the item is not a Resource.
    return dynamic_cast<Resource*>(link.item);
}
