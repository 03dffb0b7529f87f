#include "engine/Layer.h"

#include "core/TimeManager.h"
#include "engine/Engine3D.h"
#include "engine/LayerId.h"
#include "engine/LayerManager.h"
#include "game/Root.h"

#include <algorithm>
#include <bit>

namespace
{
// The last content stamp handed out to any layer.
uint64_t g_lastContentStamp = 0;
// The link store's blocks double from the first size, six times at most (to 1,024 links).
constexpr size_t kFirstLinkBlock = 16;
constexpr size_t kLinkBlockDoublings = 6;
// How many links ahead a walk along the links asks for the item it will visit.
constexpr int kLookAhead = 4;
// How many places ahead the walk of a pass's array asks for the item it will visit: the array gives
// the items without waiting for links, so they can be asked for further ahead.
constexpr size_t kPassLookAhead = 8;

// The link's update passes, asked of its item the first time only.
int32_t PassesOf(LayerLink& link)
{
    if (link.updatePasses == LayerLink::kPassesUnasked)
        link.updatePasses = link.item->GetUpdatePasses();
    return link.updatePasses;
}
} // namespace

Layer::Layer(int32_t id, LayerManager* owner, RenderCallback beginRender, RenderCallback endRender)
    : m_contentStamp(++g_lastContentStamp), m_id(id), m_owner(owner), m_beginRender(beginRender),
      m_endRender(endRender)
{
    if (m_owner != nullptr)
        m_owner->InsertLayer(*this);
}

Layer::~Layer()
{
    if (m_owner != nullptr)
        m_owner->RemoveLayer(*this);
    // An item's destructor may delete further items of this layer, so take the head afresh each time.
    while (m_head != nullptr)
        delete m_head->item;
}

void Layer::SetRenderCallbacks(RenderCallback beginRender, RenderCallback endRender)
{
    m_beginRender = beginRender;
    m_endRender = endRender;
}

float Layer::ItemStep(float step) const
{
    if (!m_useGameTime)
        return step;
    const TimeManager* timeManager = Root::GetTimeManager();
    return timeManager != nullptr ? timeManager->GetTickGameStep() : step;
}

// Reads the next link before the call, so an item may remove or delete itself. The items lie
// scattered through memory and a walk of thousands of them would wait for each in turn, so the walk
// asks for the item a few links ahead before it visits one; after a visit that changed the layer's
// content the look-ahead starts again from the next link, never from a link that may have gone.
template <class Wanted, class Visit> void Layer::ForEachItemFrom(LayerLink* first, Wanted wanted, Visit visit)
{
    LayerLink* ahead = first;
    for (int i = 0; i < kLookAhead && ahead != nullptr; ++i, ahead = ahead->next)
    {
        if (wanted(*ahead))
            __builtin_prefetch(ahead->item);
    }
    for (LayerLink* link = first; link != nullptr;)
    {
        LayerLink* next = link->next;
        const uint64_t stamp = m_contentStamp;
        if (wanted(*link))
            visit(*link->item);
        if (m_contentStamp != stamp)
            ahead = next;
        if (ahead != nullptr)
        {
            if (wanted(*ahead))
                __builtin_prefetch(ahead->item);
            ahead = ahead->next;
        }
        link = next;
    }
}

// Most items do something in one pass only (the second, as a rule): a pass's array holds only its
// own items, by the passes their links keep, so the other passes neither call nor reach into them.
void Layer::RefreshPassLists()
{
    if (m_passListsStamp == m_contentStamp)
        return;
    for (std::vector<PassEntry>& list : m_passLists)
        list.clear();
    for (LayerLink* link = m_head; link != nullptr; link = link->next)
    {
        const int32_t passes = PassesOf(*link);
        for (int32_t pass = 0; pass < kPassCount; ++pass)
        {
            if ((passes & (1 << pass)) != 0)
                m_passLists[static_cast<size_t>(pass)].push_back({link->item, link->next});
        }
    }
    m_passListsStamp = m_contentStamp;
}

// Walks the pass's array while the layer stays as it was made from; after a visit that changed the
// layer's content the rest may name items that left, so the walk goes on along the links from the
// link after the visited item's, which was the next one before the visit.
template <class Visit> void Layer::ForEachItemInPass(int32_t pass, Visit visit)
{
    RefreshPassLists();
    const std::vector<PassEntry>& entries = m_passLists[static_cast<size_t>(std::countr_zero(uint32_t(pass)))];
    const size_t count = entries.size();
    for (size_t i = 0; i < count; ++i)
    {
        if (i + kPassLookAhead < count)
            __builtin_prefetch(entries[i + kPassLookAhead].item);
        const PassEntry entry = entries[i];
        const uint64_t stamp = m_contentStamp;
        visit(*entry.item);
        if (m_contentStamp == stamp)
            continue;
        ForEachItemFrom(entry.next, [pass](LayerLink& link) { return (PassesOf(link) & pass) != 0; }, visit);
        return;
    }
}

LayerLink* Layer::NewLink()
{
    if (m_freeLinks == nullptr)
    {
        const size_t size = kFirstLinkBlock << std::min(m_linkBlocks.size(), kLinkBlockDoublings);
        m_linkBlocks.push_back(std::make_unique<LayerLink[]>(size));
        LayerLink* block = m_linkBlocks.back().get();
        // Threaded backwards, so the block is handed out from its start.
        for (size_t i = size; i-- > 0;)
            FreeLink(&block[i]);
    }
    LayerLink* link = m_freeLinks;
    m_freeLinks = link->next;
    return link;
}

void Layer::FreeLink(LayerLink* link)
{
    *link = LayerLink{nullptr, nullptr, m_freeLinks};
    m_freeLinks = link;
}

void Layer::RenderItem(LayerItem& item, float t)
{
    // What the batches hold is drawn before anything that sets its own states or draws otherwise.
    if (!item.DrawsInBatch())
        FlushBatches();
    item.Render(t);
}

void Layer::FlushBatches()
{
    if (Engine3D* engine = Root::Find<Engine3D>())
        engine->FlushBatches();
}

void Layer::Render(float t)
{
    if (m_count == 0 && !m_drawWhenEmpty)
        return;
    if (m_beginRender != nullptr)
        m_beginRender();
    ForEachItem([t](LayerItem& item) { RenderItem(item, t); });
    FlushBatches();
    if (m_endRender != nullptr)
        m_endRender();
}

void Layer::UpdatePass1(float step)
{
    const float itemStep = ItemStep(step);
    ForEachItemInPass(LayerItem::kUpdatePass1, [itemStep](LayerItem& item) { item.UpdatePass1(itemStep); });
}

void Layer::UpdatePass2(float step)
{
    const float itemStep = ItemStep(step);
    ForEachItemInPass(LayerItem::kUpdatePass2, [itemStep](LayerItem& item) { item.UpdatePass2(itemStep); });
}

void Layer::UpdatePass3(float step)
{
    const float itemStep = ItemStep(step);
    ForEachItemInPass(LayerItem::kUpdatePass3, [itemStep](LayerItem& item) { item.UpdatePass3(itemStep); });
}

void Layer::DeleteFlaggedItems()
{
    if (!m_mayHoldFlagged)
        return;
    // An item flagged during the sweep sets it again, for the next sweep.
    m_mayHoldFlagged = false;
    // Unlink moves the cursor on when the link it points to goes away, so an item
    // whose destructor deletes the next item never leaves the sweep on a freed link.
    m_sweepCursor = m_head;
    while (m_sweepCursor != nullptr)
    {
        LayerItem* item = m_sweepCursor->item;
        m_sweepCursor = m_sweepCursor->next;
        if (item->GetDeleteFlag() != 0)
            delete item;
    }
}

void Layer::ReleaseDeviceObjects()
{
    ForEachItem(
        [](LayerItem& item)
        {
            if (item.GetDeviceObjectsValid() != 0)
                item.ReleaseDeviceObjects();
        });
    DeleteFlaggedItems();
}

void Layer::RestoreDeviceObjects()
{
    ForEachItem(
        [](LayerItem& item)
        {
            if (item.GetDeviceObjectsValid() == 0)
                item.RestoreDeviceObjects();
        });
    DeleteFlaggedItems();
}

void Layer::Link(LayerItem& item)
{
    LayerLink* link = NewLink();
    *link = LayerLink{&item, nullptr, m_head};
    item.m_memberships = new LayerMembership{this, link, item.m_memberships};
    ++m_count;
    m_contentStamp = ++g_lastContentStamp;
    if (item.GetDeleteFlag() != 0)
        m_mayHoldFlagged = true;
    if (m_head != nullptr)
        m_head->previous = link;
    m_head = link;
}

void Layer::Unlink(LayerItem& item)
{
    LayerMembership** slot = &item.m_memberships;
    while (*slot != nullptr && (*slot)->layer != this)
        slot = &(*slot)->next;
    LayerMembership* membership = *slot;
    if (membership == nullptr)
        return;

    LayerLink* link = membership->link;
    if (m_sweepCursor == link)
        m_sweepCursor = link->next;
    if (link->previous != nullptr)
        link->previous->next = link->next;
    else
        m_head = link->next;
    if (link->next != nullptr)
        link->next->previous = link->previous;
    FreeLink(link);
    --m_count;
    m_contentStamp = ++g_lastContentStamp;

    *slot = membership->next;
    delete membership;
}

ParticlesLayer::ParticlesLayer(LayerManager* owner, RenderCallback beginRender, RenderCallback endRender)
    : Layer(LAYER_PARTICLES, owner, beginRender, endRender)
{
    SetUpdateEnabled(true);
    SetUseGameTime(true);
}

void ParticlesLayer::Render(float t)
{
    if (GetCount() == 0 && !GetDrawWhenEmpty())
        return;
    if (GetBeginRender() != nullptr)
        GetBeginRender()();

    const Vector3 viewPoint = m_viewPointSource != nullptr ? m_viewPointSource() : Vector3();
    for (const LayerLink* link = GetFirstLink(); link != nullptr;)
    {
        const LayerLink* next = link->next;
        LayerItem* item = link->item;
        Vector3 position;
        float radius = 0.0f;
        if (item->GetSortPosition(t, position, radius))
            m_sorted.emplace_back((viewPoint - position).LengthSq(), item);
        else
            RenderItem(*item, t);
        link = next;
    }
    // Equal distances keep their list order, so walking backwards draws the later one first.
    std::stable_sort(m_sorted.begin(), m_sorted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto entry = m_sorted.rbegin(); entry != m_sorted.rend(); ++entry)
        RenderItem(*entry->second, t);

    FlushBatches();
    if (GetEndRender() != nullptr)
        GetEndRender()();
    m_sorted.clear();
}
