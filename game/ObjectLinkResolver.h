#pragma once
// Binds the object references read from a stream to the live objects once these
// exist. A load reads references before the objects they name have been made,
// so each reference is queued with its UniqID and bound by the next ResolveAll.
// One resolver exists while a level is loaded; the global pointer reaches it.

#include "core/UniqID.h"
#include "engine/LayerId.h"

#include <cstdint>
#include <vector>

class GameObjectRef;

class ObjectLinkResolver
{
public:
    // Becomes the program's resolver (g_ObjectLinkResolver); searches LAYER_GAMEOBJECT_SEARCH.
    ObjectLinkResolver();
    ObjectLinkResolver(const ObjectLinkResolver&) = delete;
    ObjectLinkResolver& operator=(const ObjectLinkResolver&) = delete;
    // Drops the queue and clears the global pointer.
    virtual ~ObjectLinkResolver();

    // Sets the layer whose objects are searched; true.
    bool SetSearchLayer(int32_t layerId);
    // Queues the reference to be bound to the object of that id (replacing an earlier entry
    // of the same reference); the id counter is raised past the id.
    void Queue(GameObjectRef& reference, UniqID id);
    // Takes the reference out of the queue (it is going away).
    void Forget(GameObjectRef& reference);
    // Binds every queued reference to the first live object of its id in the search layer;
    // a reference without a match is left as it was. Empties the queue.
    void ResolveAll();

    // The number of queued references.
    int32_t GetPendingCount() const { return int32_t(m_pending.size()); }

private:
    struct PendingLink
    {
        GameObjectRef* reference;
        UniqID id;
    };

    std::vector<PendingLink> m_pending;
    int32_t m_searchLayer = LAYER_GAMEOBJECT_SEARCH;
};

// The resolver of the loaded level; null when no level is loaded.
extern ObjectLinkResolver* g_ObjectLinkResolver;
