#pragma once
// The interface of everything that is updated every game tick, drawn every
// frame or has to rebuild device objects after the device was created or
// reset. An object takes part by deriving from LayerItem and joining layers;
// deleting the item through this interface deletes the whole object.
//
// Items are never deleted in the middle of a pass over their layers: they set
// their delete flag and the next sweep of a layer that holds them deletes them.

#include "core/Vector3.h"

#include <cstdint>

class Layer;
class LayerItem;
class GameObject;

// An item's place in one layer's list; owned by the layer.
struct LayerLink
{
    // The item's update passes before the layer has asked for them.
    static constexpr int32_t kPassesUnasked = -1;

    LayerItem* item = nullptr;
    LayerLink* previous = nullptr;
    LayerLink* next = nullptr;
    // The item's GetUpdatePasses, kept here so that a pass skips the items it need not call
    // without touching them.
    int32_t updatePasses = kPassesUnasked;
};

// One layer the item is in; owned by the item.
struct LayerMembership
{
    Layer* layer = nullptr;
    LayerLink* link = nullptr;
    LayerMembership* next = nullptr;
};

class LayerItem
{
public:
    // The update passes as bits of GetUpdatePasses.
    static constexpr int32_t kUpdatePass1 = 1;
    static constexpr int32_t kUpdatePass2 = 2;
    static constexpr int32_t kUpdatePass3 = 4;

    // Joins the layer of that id through the root's layer manager; -1 joins none.
    explicit LayerItem(int32_t layerId);
    LayerItem(const LayerItem&) = delete;
    LayerItem& operator=(const LayerItem&) = delete;
    // Leaves every layer.
    virtual ~LayerItem();

    // The item as a game object, or null for the engine's own items; layers of game objects are
    // walked every tick, so this spares a cross-cast per item.
    virtual GameObject* AsGameObject() { return nullptr; }

    // The update passes the layers call the item in: all three, unless its class does nothing in
    // some of them and says so here, declaring those passes final so that no class derived from it
    // can fill one in unseen. Asked once, at the item's first visit by a pass of each layer it is
    // in (an item joins its layers while it is still being built); the answer never changes.
    virtual int32_t GetUpdatePasses() const { return kUpdatePass1 | kUpdatePass2 | kUpdatePass3; }
    // The first update pass of a tick; step in seconds.
    virtual void UpdatePass1(float) {}
    // The main update of a tick.
    virtual void UpdatePass2(float) {}
    // Late work that needs the positions of this tick.
    virtual void UpdatePass3(float) {}
    // Frees the device-dependent objects; an implementation clears the valid flag.
    virtual void ReleaseDeviceObjects() {}
    // Rebuilds the device-dependent objects; an implementation sets the valid flag to its success.
    virtual void RestoreDeviceObjects() {}
    // Draws the item at t, the fraction (0 to below 1) of the next tick already elapsed.
    virtual void Render(float) {}
    // True when the item is to be depth-sorted, with its world position at t (and a radius).
    virtual bool GetSortPosition(float, Vector3&, float&) { return false; }
    // True when the item's Render draws only through the engine's batch records (QuadBatch,
    // SymbolBatch, RibbonBatch), setting its states through the engine; the layers draw the batches before
    // any other item.
    virtual bool DrawsInBatch() const { return false; }

    // Asks the next sweep of a layer holding the item to delete it (non-zero) or not (0).
    void SetDeleteFlag(int32_t value);
    int32_t GetDeleteFlag() const { return m_deleteFlag; }
    // The layers never read it; an item's Render may draw nothing while it is 0.
    int32_t GetVisible() const { return m_visible; }
    void SetVisible(int32_t visible) { m_visible = visible; }
    // 1 while the item holds its device-dependent objects.
    int32_t GetDeviceObjectsValid() const { return m_deviceObjectsValid; }
    void SetDeviceObjectsValid(int32_t valid) { m_deviceObjectsValid = valid; }

    // Leaves every layer the item is in (the item is not deleted).
    void LeaveAllLayers();
    // True when the item is in the layer.
    bool IsInLayer(const Layer& layer) const;
    // The number of layers the item is in.
    int32_t GetLayerCount() const;

private:
    friend class Layer;

    LayerMembership* m_memberships = nullptr;
    int32_t m_visible = 0;
    int32_t m_deviceObjectsValid = 1;
    int32_t m_deleteFlag = 0;
};
