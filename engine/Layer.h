#pragma once
// A numbered list of layer items with its own switches: drawn or not, updated
// or not, stepped by game time (which stops while paused) or by real time. A
// layer visits its items newest first and owns them: deleting the layer
// deletes the items still in it.

#include "core/Vector3.h"
#include "engine/LayerItem.h"

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class LayerManager;

class Layer
{
public:
    // Sets the render states a layer's items need; called around the items' Render.
    using RenderCallback = void (*)();

    // An empty layer, drawn, not updated, real time. With an owner it replaces (deletes) the
    // owner's layer of the same id and joins the owner's list in id order.
    Layer(int32_t id, LayerManager* owner, RenderCallback beginRender, RenderCallback endRender);
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;
    // Leaves the owner, then deletes every item still in the layer.
    virtual ~Layer();

    // Draws the items in list order between the callbacks; nothing for an empty layer unless
    // it draws when empty.
    virtual void Render(float t);
    // Pass 1 of every item with the step (the tick's game step when the layer uses game time).
    virtual void UpdatePass1(float step);
    // Pass 2 likewise.
    virtual void UpdatePass2(float step);
    // Pass 3 likewise.
    void UpdatePass3(float step);
    // Deletes every item whose delete flag is set.
    void DeleteFlaggedItems();
    // ReleaseDeviceObjects of every item holding device objects, then the sweep.
    void ReleaseDeviceObjects();
    // RestoreDeviceObjects of every item without device objects, then the sweep.
    void RestoreDeviceObjects();

    int32_t GetId() const { return m_id; }
    int32_t GetCount() const { return m_count; }
    LayerManager* GetOwner() const { return m_owner; }
    // The newest item's link; walk on through link->next. Null for an empty layer.
    const LayerLink* GetFirstLink() const { return m_head; }
    // True when the item is in this layer.
    bool Contains(const LayerItem& item) const { return item.IsInLayer(*this); }
    // Changes whenever an item joins or leaves the layer, and differs between any two layers, so a
    // list built from a layer's items stays right while the layer's stamp is the one it was built at.
    uint64_t GetContentStamp() const { return m_contentStamp; }

    bool GetRenderEnabled() const { return m_renderEnabled; }
    void SetRenderEnabled(bool enabled) { m_renderEnabled = enabled; }
    bool GetUpdateEnabled() const { return m_updateEnabled; }
    void SetUpdateEnabled(bool enabled) { m_updateEnabled = enabled; }
    bool GetUseGameTime() const { return m_useGameTime; }
    void SetUseGameTime(bool useGameTime) { m_useGameTime = useGameTime; }
    bool GetDrawWhenEmpty() const { return m_drawWhenEmpty; }
    void SetDrawWhenEmpty(bool drawWhenEmpty) { m_drawWhenEmpty = drawWhenEmpty; }
    RenderCallback GetBeginRender() const { return m_beginRender; }
    RenderCallback GetEndRender() const { return m_endRender; }
    void SetRenderCallbacks(RenderCallback beginRender, RenderCallback endRender);

protected:
    // The step the items receive: the tick's game step for a game-time layer.
    float ItemStep(float step) const;
    // Draws the item, drawing the quads the engine's batches hold first unless the item draws only
    // through them.
    static void RenderItem(LayerItem& item, float t);
    // Draws the quads the engine's batches hold, so they do not outlive the layer's render states.
    static void FlushBatches();

private:
    friend class LayerItem;
    friend class LayerManager;

    // Links the item at the head and records the membership in the item.
    void Link(LayerItem& item);
    // Unlinks the item and frees its link and membership; nothing when it is not in the layer.
    void Unlink(LayerItem& item);
    // A link from the layer's own store, which hands out the links of a block one after another, so
    // a layer filled in one go keeps its links side by side for the walks.
    LayerLink* NewLink();
    void FreeLink(LayerLink* link);

    // Visits the items of the links the test lets through, in list order from the link on.
    template <class Wanted, class Visit> void ForEachItemFrom(LayerLink* first, Wanted wanted, Visit visit);
    // Visits every item.
    template <class Visit> void ForEachItem(Visit visit)
    {
        ForEachItemFrom(m_head, [](LayerLink&) { return true; }, visit);
    }
    // Visits the items that take part in the update pass (one of LayerItem's pass bits).
    template <class Visit> void ForEachItemInPass(int32_t pass, Visit visit);
    // Makes the lists of the update passes again when the layer's content changed since they were made.
    void RefreshPassLists();

    // An item of an update pass, with the link after its own in the layer's list. The lists are by
    // the pass bit's place: the first pass's at 0.
    struct PassEntry
    {
        LayerItem* item;
        LayerLink* next;
    };
    static constexpr int32_t kPassCount = 3;

    int32_t m_count = 0;
    uint64_t m_contentStamp;
    // The items of each update pass in list order, kept while the content stamp is the one they were
    // made at: a pass walks its array instead of every link of the layer, one after another through
    // memory, and asks for the items it will visit further ahead.
    std::array<std::vector<PassEntry>, kPassCount> m_passLists;
    uint64_t m_passListsStamp = 0;
    LayerLink* m_head = nullptr;
    std::vector<std::unique_ptr<LayerLink[]>> m_linkBlocks;
    LayerLink* m_freeLinks = nullptr;
    LayerLink* m_sweepCursor = nullptr;
    // Set when an item of the layer may carry the delete flag, so a sweep of a layer without one
    // need not walk it: most layers hold thousands of items and none to delete.
    bool m_mayHoldFlagged = false;
    // The layer's place in its owner's list.
    Layer* m_previousLayer = nullptr;
    Layer* m_nextLayer = nullptr;
    bool m_renderEnabled = true;
    bool m_updateEnabled = false;
    bool m_useGameTime = false;
    int32_t m_id;
    bool m_drawWhenEmpty = false;
    LayerManager* m_owner;
    RenderCallback m_beginRender;
    RenderCallback m_endRender;
};

// A list made from a layer's items, kept while the layer's content stamp stands and made again from
// its links when the stamp moves: for the walks that would otherwise ask every item its class each
// time, over layers whose items join and leave seldom. As the stamps of two layers differ, a list kept
// for one layer is never taken for another's.
template <class Entry> class KeptLayerList
{
public:
    // The list of the layer as it is now (of no layer, an empty one): add puts the entries of a link,
    // if any, at the end of the list it is given, in the layer's order.
    template <class Add> std::vector<Entry>& Of(const Layer* layer, Add add)
    {
        // Stamps start at 1, so the list of no layer is the empty one it starts as.
        const uint64_t stamp = layer != nullptr ? layer->GetContentStamp() : 0;
        if (stamp == m_stamp)
            return m_entries;
        m_entries.clear();
        for (const LayerLink* link = layer != nullptr ? layer->GetFirstLink() : nullptr; link != nullptr;
             link = link->next)
            add(*link, m_entries);
        m_stamp = stamp;
        return m_entries;
    }
    // The content stamp the list was made at.
    uint64_t GetStamp() const { return m_stamp; }

private:
    std::vector<Entry> m_entries;
    uint64_t m_stamp = 0;
};

// The particles layer: items that give a sort position are drawn farthest from the
// viewer first, after the unsortable ones, so transparent effects blend in order.
class ParticlesLayer final : public Layer
{
public:
    // Where the distances are measured from; the current camera's world position.
    using ViewPointSource = Vector3 (*)();

    // Layer LAYER_PARTICLES of the owner, drawn and updated by game time.
    ParticlesLayer(LayerManager* owner, RenderCallback beginRender, RenderCallback endRender);

    // Draws the unsortable items in list order, then the sorted ones farthest first.
    void Render(float t) override;
    // Sets where distances are measured from; without a source the origin.
    void SetViewPointSource(ViewPointSource source) { m_viewPointSource = source; }

private:
    // The sortable items of a frame with their squared distances, in list order until sorted; kept
    // between frames so a frame allocates nothing.
    std::vector<std::pair<float, LayerItem*>> m_sorted;
    ViewPointSource m_viewPointSource = nullptr;
};
