/*
 * References wait in a vector as pointer and id pairs until ResolveAll searches the layer for
 * each. The vector does not own them, so a queued reference must stay at its address until it is
 * resolved or forgotten. Its m_queued flag mirrors its place in the vector and changes with it.
 */
#include "game/ObjectLinkResolver.h"

#include "core/GameObject.h"
#include "core/GameObjectRef.h"
#include "core/Log.h"
#include "engine/Layer.h"
#include "engine/LayerManager.h"
#include "game/Root.h"

#include <algorithm>

ObjectLinkResolver* g_ObjectLinkResolver = nullptr;

ObjectLinkResolver::ObjectLinkResolver()
{
    if (g_ObjectLinkResolver != nullptr)
        LogError("ObjectLinkResolver: a second resolver replaces the first\n");
    g_ObjectLinkResolver = this;
}

ObjectLinkResolver::~ObjectLinkResolver()
{
    for (const PendingLink& link : m_pending)
        link.reference->m_queued = false;
    // A later resolver may have taken over the global pointer, which must then survive this one.
    if (g_ObjectLinkResolver == this)
        g_ObjectLinkResolver = nullptr;
}

bool ObjectLinkResolver::SetSearchLayer(int32_t layerId)
{
    m_searchLayer = layerId;
    return true;
}

void ObjectLinkResolver::Queue(GameObjectRef& reference, UniqID id)
{
    UniqID::RaiseCounter(id.Get());
    // Removing an earlier entry first keeps one entry per reference, so the latest id wins. Forget
    // also clears the flag, hence it is set last.
    Forget(reference);
    m_pending.push_back({&reference, id});
    reference.m_queued = true;
}

void ObjectLinkResolver::Forget(GameObjectRef& reference)
{
    std::erase_if(m_pending, [&reference](const PendingLink& link) { return link.reference == &reference; });
    reference.m_queued = false;
}

void ObjectLinkResolver::ResolveAll()
{
    const LayerManager* layers = Root::GetLayerManager();
    const Layer* layer = layers != nullptr ? layers->GetLayer(m_searchLayer) : nullptr;
    for (const PendingLink& link : m_pending)
    {
        link.reference->m_queued = false;
        for (const LayerLink* item = layer != nullptr ? layer->GetFirstLink() : nullptr; item != nullptr;
             item = item->next)
        {
            GameObject* object = GameObject::FromLayerItem(item->item);
            if (object != nullptr && !object->IsDead() && object->GetUniqID() == link.id)
            {
                link.reference->Assign(object);
                break;
            }
        }
    }
    m_pending.clear();
}
