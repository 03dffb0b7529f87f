/*
 * Holds the layers in two ways: an array of slots for lookup by id, and a linked list in ascending
 * id order for the passes. InsertLayer and RemoveLayer, called from Layer's constructor and
 * destructor, keep the two in step, so creating or deleting a layer is enough to register or drop
 * it. The update passes visit only layers with updating on, and the third ends with the sweep that
 * deletes flagged items.
 */
#include "engine/LayerManager.h"

#include "core/Log.h"

LayerManager::LayerManager() = default;

LayerManager::~LayerManager()
{
    RemoveAllItems();
}

bool LayerManager::IsValidId(int32_t id)
{
    if (id >= 0 && id < kMaxLayerCount)
        return true;
    LogError("LayerManager: layer id %i is out of range\n", id);
    return false;
}

Layer* LayerManager::CreateLayer(int32_t id, Layer::RenderCallback beginRender,
                                 Layer::RenderCallback endRender, bool render, bool update, bool gameTime)
{
    if (!IsValidId(id))
        return nullptr;
    Layer* layer = m_slots[id];
    // An existing layer is set up anew in place and keeps its items; constructing another with
    // this id would delete it and them.
    if (layer != nullptr)
        layer->SetRenderCallbacks(beginRender, endRender);
    else
        layer = new Layer(id, this, beginRender, endRender);
    layer->SetRenderEnabled(render);
    layer->SetUpdateEnabled(update);
    layer->SetUseGameTime(gameTime);
    return layer;
}

void LayerManager::AddToLayer(int32_t id, LayerItem& item)
{
    if (!IsValidId(id))
        return;
    Layer* layer = m_slots[id];
    if (layer == nullptr)
        layer = CreateLayer(id, nullptr, nullptr, true, true, false);
    // Unlink does nothing for a newcomer; for an item already here it prevents a second link and
    // moves the item to the head.
    layer->Unlink(item);
    layer->Link(item);
}

void LayerManager::RemoveFromLayer(int32_t id, LayerItem& item)
{
    if (!IsValidId(id))
        return;
    if (Layer* layer = m_slots[id])
        layer->Unlink(item);
}

Layer* LayerManager::GetLayer(int32_t id) const
{
    if (id < 0 || id >= kMaxLayerCount)
        return nullptr;
    return m_slots[id];
}

// Reads the next layer before the call, as the layers do with their items.
template <class Visit> void LayerManager::ForEachLayer(Visit visit)
{
    for (Layer* layer = m_firstLayer; layer != nullptr;)
    {
        Layer* next = layer->m_nextLayer;
        visit(*layer);
        layer = next;
    }
}

void LayerManager::UpdatePass1(float step)
{
    ForEachLayer(
        [step](Layer& layer)
        {
            if (layer.GetUpdateEnabled())
                layer.UpdatePass1(step);
        });
}

void LayerManager::UpdatePass2(float step)
{
    ForEachLayer(
        [step](Layer& layer)
        {
            if (layer.GetUpdateEnabled())
                layer.UpdatePass2(step);
        });
}

void LayerManager::UpdatePass3(float step)
{
    ForEachLayer(
        [step](Layer& layer)
        {
            if (layer.GetUpdateEnabled())
                layer.UpdatePass3(step);
        });
    // The sweep waits until the third pass is over in every layer, and it takes in layers with
    // updating off.
    ForEachLayer([](Layer& layer) { layer.DeleteFlaggedItems(); });
}

void LayerManager::RenderAll(float t)
{
    ForEachLayer(
        [t](Layer& layer)
        {
            if (layer.GetRenderEnabled())
                layer.Render(t);
        });
}

void LayerManager::ReleaseDeviceObjects()
{
    ForEachLayer([](Layer& layer) { layer.ReleaseDeviceObjects(); });
}

void LayerManager::RestoreDeviceObjects()
{
    ForEachLayer([](Layer& layer) { layer.RestoreDeviceObjects(); });
}

void LayerManager::RemoveAllItems()
{
    // The layer's destructor calls RemoveLayer, which moves m_firstLayer on, so the loop ends.
    while (m_firstLayer != nullptr)
        delete m_firstLayer;
}

void LayerManager::InsertLayer(Layer& layer)
{
    const int32_t id = layer.m_id;
    // With the owner cleared, the layer's destructor skips RemoveLayer, which would index m_slots
    // with the bad id.
    if (!IsValidId(id))
    {
        // Not a slot of ours: the layer stays outside the manager.
        layer.m_owner = nullptr;
        return;
    }
    // The old layer must go first: its destructor empties the slot and leaves the list, which the
    // linking below relies on.
    delete m_slots[id];
    m_slots[id] = &layer;

    // The nearest lower layer; the new one follows it, or heads the list when there is none.
    Layer* before = nullptr;
    // With layers 3 and 17 present, id 20 steps down to 17 and is linked after it; id 0 skips the
    // loop and becomes the head.
    for (int32_t slot = id - 1; slot >= 0 && before == nullptr; --slot)
        before = m_slots[slot];
    layer.m_previousLayer = before;
    layer.m_nextLayer = before != nullptr ? before->m_nextLayer : m_firstLayer;
    if (layer.m_nextLayer != nullptr)
        layer.m_nextLayer->m_previousLayer = &layer;
    if (before != nullptr)
        before->m_nextLayer = &layer;
    else
        m_firstLayer = &layer;
    ++m_layerCount;
}

void LayerManager::RemoveLayer(Layer& layer)
{
    if (m_slots[layer.m_id] == &layer)
        m_slots[layer.m_id] = nullptr;
    if (layer.m_previousLayer != nullptr)
        layer.m_previousLayer->m_nextLayer = layer.m_nextLayer;
    else
        m_firstLayer = layer.m_nextLayer;
    if (layer.m_nextLayer != nullptr)
        layer.m_nextLayer->m_previousLayer = layer.m_previousLayer;
    layer.m_previousLayer = nullptr;
    layer.m_nextLayer = nullptr;
    --m_layerCount;
}
