/*
 * Keeps the item's side of layer membership, a list of records that Layer::Link and Layer::Unlink
 * change, so that destruction can take the item out of its layers without searching them.
 */
#include "engine/LayerItem.h"

#include "engine/Layer.h"
#include "engine/LayerManager.h"
#include "game/Root.h"

LayerItem::LayerItem(int32_t layerId)
{
    if (layerId == -1)
        return;
    if (LayerManager* manager = Root::GetLayerManager())
        manager->AddToLayer(layerId, *this);
}

LayerItem::~LayerItem()
{
    LeaveAllLayers();
}

void LayerItem::SetDeleteFlag(int32_t value)
{
    m_deleteFlag = value;
    if (value == 0)
        return;
    // Each layer is marked because a sweep skips an unmarked one; clearing the flag leaves the
    // marks, as the sweep tests the item itself.
    for (LayerMembership* membership = m_memberships; membership != nullptr; membership = membership->next)
        membership->layer->m_mayHoldFlagged = true;
}

void LayerItem::LeaveAllLayers()
{
    // Unlink deletes the head record, so the head moves on each time.
    while (m_memberships != nullptr)
        m_memberships->layer->Unlink(*this);
}

bool LayerItem::IsInLayer(const Layer& layer) const
{
    for (const LayerMembership* membership = m_memberships; membership != nullptr;
         membership = membership->next)
    {
        if (membership->layer == &layer)
            return true;
    }
    return false;
}

int32_t LayerItem::GetLayerCount() const
{
    int32_t count = 0;
    for (const LayerMembership* membership = m_memberships; membership != nullptr;
         membership = membership->next)
        ++count;
    return count;
}
