#pragma once
// Holds the layers by id and drives them: three update passes per game tick,
// one render pass per frame, and the device release and restore passes. Every
// pass runs over the layers in ascending id, whatever the order of creation.

#include "engine/Layer.h"
#include "engine/LayerId.h"

#include <cstdint>

class LayerManager
{
public:
    LayerManager();
    LayerManager(const LayerManager&) = delete;
    LayerManager& operator=(const LayerManager&) = delete;
    // Deletes every layer with its items.
    virtual ~LayerManager();

    // The layer of that id with the given callbacks and switches: an existing layer keeps its
    // items and draw-when-empty switch, otherwise a new one is made. Null (logged) for an id
    // outside the slots.
    Layer* CreateLayer(int32_t id, Layer::RenderCallback beginRender, Layer::RenderCallback endRender,
                       bool render, bool update, bool gameTime);
    // Links the item at the head of the layer (made drawn, updated, real time when missing);
    // an item already there moves to the head. Logged and ignored for an id outside the slots.
    void AddToLayer(int32_t id, LayerItem& item);
    // Unlinks the item from the layer without deleting it; nothing when it is not there.
    void RemoveFromLayer(int32_t id, LayerItem& item);
    // The layer of that id; null when there is none.
    Layer* GetLayer(int32_t id) const;

    // The update passes of every layer whose updates are on, in id order.
    void UpdatePass1(float step);
    void UpdatePass2(float step);
    // Pass 3 likewise, then the deletion sweep of every layer.
    void UpdatePass3(float step);
    // Render of every drawn layer, in id order.
    void RenderAll(float t);
    // The device release pass of every layer.
    void ReleaseDeviceObjects();
    // The device restore pass of every layer.
    void RestoreDeviceObjects();
    // Deletes every layer, each with its items.
    void RemoveAllItems();

    // The number of layers.
    int32_t GetLayerCount() const { return m_layerCount; }
    // The layer of lowest id; walk on with GetNextLayer. Null without layers.
    Layer* GetFirstLayer() const { return m_firstLayer; }
    // The layer after this one in id order; null after the last.
    static Layer* GetNextLayer(const Layer& layer) { return layer.m_nextLayer; }

private:
    friend class Layer;

    static bool IsValidId(int32_t id);
    // Gives the layer its slot (deleting the layer there) and links it in id order.
    void InsertLayer(Layer& layer);
    // Clears the layer's slot and unlinks it from the list.
    void RemoveLayer(Layer& layer);
    template <class Visit> void ForEachLayer(Visit visit);

    Layer* m_slots[kMaxLayerCount] = {};
    Layer* m_firstLayer = nullptr;
    int32_t m_layerCount = 0;
};
