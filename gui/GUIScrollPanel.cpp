/*
 * Stacks child components in a panel and scrolls them by whole items with a bar that is itself a
 * child. Both panels gather the items from the children anew on each pass, so an index means a
 * place in child order with the bar left out. GUIScrollPanel reads the bar's position in Update,
 * so a scroll shows at the next one; GUIVariableScrollPanel also lays out at once through the
 * bar's change callback. The bar is made only by an Init that reads a section, and the other
 * methods allow for its absence.
 */
#include "gui/GUIScrollPanel.h"

#include "core/INIFile.h"
#include "gui/GUIKeywords.h"
#include "gui/GUIScrollBar.h"

#include <cmath>

namespace
{
// The children that are items: all but the bar, in child order.
std::vector<GUIVisual*> ItemsOf(const GUIComponent& panel, const GUIScrollBar* bar)
{
    std::vector<GUIVisual*> items;
    for (int32_t i = 0; i < panel.GetChildCount(); ++i)
    {
        GUIComponent* child = panel.GetChild(i);
        if (child != bar && child->IsKindOf(kClassGUIVisual))
            items.push_back(static_cast<GUIVisual*>(child));
    }
    return items;
}

// The panel's bar, made on the first reading with a section and placed just
// right of the panel.
GUIScrollBar* PlaceScrollBar(GUIPanel& panel, GUIScrollBar* bar)
{
    if (bar == nullptr)
    {
        GUIComponent* created =
            panel.CreateComponent(panel.GetName() + String("SCROLL_BAR"), kClassGUIScrollBar);
        if (created == nullptr || !created->IsKindOf(kClassGUIScrollBar))
            return nullptr;
        bar = static_cast<GUIScrollBar*>(created);
    }
    bar->SetLeft(panel.GetWidth());
    bar->SetTop(0);
    bar->SetHeight(panel.GetHeight());
    bar->SetMin(0);
    bar->SetMax(0);
    // SetPosition runs the change callback, so a second reading of a variable panel's section lays
    // its items out from the first one here; on the first reading the callback is not yet set.
    bar->SetPosition(0);
    bar->SetStep(1);
    return bar;
}

// Hides the bar when the content fits and sizes the slider to the share of the
// content shown.
void FitScrollBar(GUIScrollBar& bar, int32_t panelHeight, int32_t content, bool hasItems)
{
    bar.SetVisible(content < panelHeight ? 0 : 1);
    const int32_t track = bar.GetTrackLength();
    // Multiplies before dividing to keep the fraction: panel 200, track 160 and content 400 give a
    // slider of 80. Without items or content height the slider fills the track, and the division
    // by zero is avoided.
    bar.SetSliderHeight(hasItems && content > 0 ? panelHeight * track / content : track);
}

// Deletes every item, last to first.
void DeleteItems(GUIComponent& panel, const GUIScrollBar* bar)
{
    // Backwards, so that a removal does not shift the indices still to be visited. Children that
    // are not visuals go too, though ItemsOf leaves them out.
    for (int32_t i = panel.GetChildCount() - 1; i >= 0; --i)
    {
        GUIComponent* child = panel.GetChild(i);
        if (child != bar)
            GUIComponent::DeleteComponent(child);
    }
}
} // namespace

GUIScrollPanel::GUIScrollPanel(const String& name) : GUIPanel(name)
{
    SetClass(kClassGUIScrollPanel, "GUIScrollPanel");
}

bool GUIScrollPanel::IsKindOf(int32_t classId) const
{
    return classId == kClassGUIScrollPanel || GUIPanel::IsKindOf(classId);
}

GUIComponent* GUIScrollPanel::Clone(const String& name) const
{
    auto* panel = new GUIScrollPanel(name);
    // Init without a section makes no bar, so the copy gets one only from a later Init that reads
    // a section.
    panel->Init(nullptr, "", 0);
    return panel;
}

int32_t GUIScrollPanel::Init(const INIFile* ini, const char* section, int32_t noInitChild)
{
    const int32_t result = GUIPanel::Init(ini, section, noInitChild);
    if (result < 0)
        return result;
    if (!ReadsSection(ini, section))
        return 1;
    m_itemHeight = ini->GetInt(section, "item_height", m_itemHeight);
    m_itemSpacing = ini->GetInt(section, "item_spacing", m_itemSpacing);
    // A second reading keeps the bar of the first.
    m_scrollBar = PlaceScrollBar(*this, m_scrollBar);
    UpdateScrollBar();
    return 1;
}

int32_t GUIScrollPanel::DeleteChildren()
{
    DeleteItems(*this, m_scrollBar);
    return 0;
}

void GUIScrollPanel::SetHeight(int32_t height)
{
    GUIPanel::SetHeight(height);
    UpdateScrollBar();
}

void GUIScrollPanel::Update(float step)
{
    GUIPanel::Update(step);
    const std::vector<GUIVisual*> items = ItemsOf(*this, m_scrollBar);
    if (m_scrollBar != nullptr)
    {
        m_scrollBar->SetHeight(m_height);
        // The bar counts as a child, so two children mean at least one besides it. With the bar
        // alone the maximum drops to 0, which takes the position back to 0 as well.
        m_scrollBar->SetVisible(GetChildCount() >= 2 ? 1 : 0);
        if (GetChildCount() < 2)
        {
            m_scrollBar->SetMax(0);
            return;
        }
    }
    const auto count = static_cast<int32_t>(items.size());
    // Every slot includes the spacing, the last one too: height 20 and spacing 5 make 25, so a
    // panel of 200 shows 8 items. With 20 items the bar then runs from 0 to 12, where items 12 to
    // 19 show.
    const int32_t slot = m_itemHeight + m_itemSpacing;
    // Slots without height show every item.
    m_visibleCount = slot > 0 ? m_height / slot : count;
    // The bar clamps its position to the new maximum: a list that shrank is laid out from there.
    if (m_scrollBar != nullptr)
        m_scrollBar->SetMax(count - m_visibleCount > 0 ? count - m_visibleCount : 0);
    const int32_t position = m_scrollBar != nullptr ? m_scrollBar->GetPosition() : 0;
    int32_t y = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        if (i < position || i >= position + m_visibleCount)
        {
            items[static_cast<size_t>(i)]->SetVisible(0);
            continue;
        }
        items[static_cast<size_t>(i)]->SetLeft(0);
        items[static_cast<size_t>(i)]->SetTop(y);
        items[static_cast<size_t>(i)]->SetVisible(1);
        y += slot;
    }
    // Has the last word on the bar's visibility: it hides the bar when the items fit, whatever was
    // set above.
    UpdateScrollBar();
}

void GUIScrollPanel::UpdateScrollBar()
{
    if (m_scrollBar == nullptr)
        return;
    const auto count = static_cast<int32_t>(ItemsOf(*this, m_scrollBar).size());
    FitScrollBar(*m_scrollBar, m_height, count * (m_itemHeight + m_itemSpacing), count > 0);
}

GUIVariableScrollPanel::GUIVariableScrollPanel(const String& name) : GUIPanel(name)
{
    SetClass(kClassGUIVariableScrollPanel, "GUIVariableScrollPanel");
}

bool GUIVariableScrollPanel::IsKindOf(int32_t classId) const
{
    return classId == kClassGUIVariableScrollPanel || GUIPanel::IsKindOf(classId);
}

GUIComponent* GUIVariableScrollPanel::Clone(const String& name) const
{
    auto* panel = new GUIVariableScrollPanel(name);
    panel->Init(nullptr, "", 0);
    return panel;
}

int32_t GUIVariableScrollPanel::Init(const INIFile* ini, const char* section, int32_t noInitChild)
{
    const int32_t result = GUIPanel::Init(ini, section, noInitChild);
    if (result < 0)
        return result;
    if (!ReadsSection(ini, section))
        return 1;
    m_itemSpacing = ini->GetInt(section, "item_spacing", m_itemSpacing);
    m_scrollBar = PlaceScrollBar(*this, m_scrollBar);
    if (m_scrollBar != nullptr)
        m_scrollBar->SetChangeCallback(&GUIVariableScrollPanel::OnScroll);
    return 1;
}

int32_t GUIVariableScrollPanel::DeleteChildren()
{
    DeleteItems(*this, m_scrollBar);
    m_firstIndex = 0;
    return 0;
}

int32_t GUIVariableScrollPanel::ContentHeight() const
{
    const std::vector<GUIVisual*> items = ItemsOf(*this, m_scrollBar);
    // The spacing is counted after the last item as well: items of 30 and 50 with a spacing of 5
    // make 90.
    int32_t content = 0;
    for (const GUIVisual* item : items)
        content += m_itemSpacing + item->GetHeight();
    return content;
}

void GUIVariableScrollPanel::Update(float step)
{
    GUIPanel::Update(step);
    const int32_t children = GetChildCount();
    if (m_scrollBar != nullptr)
    {
        m_scrollBar->SetHeight(m_height);
        m_scrollBar->SetVisible(children >= 2 ? 1 : 0);
        if (children < 2)
        {
            m_scrollBar->SetMax(0);
            m_scrollBar->SetVisible(0);
            return;
        }
    }
    const auto items = static_cast<int32_t>(ItemsOf(*this, m_scrollBar).size());
    const int32_t content = ContentHeight();
    if (m_scrollBar != nullptr)
    {
        // An estimate from the average item height; items without height give no
        // range.
        int32_t maximum = 0;
        // Height / content * items is how many average items fit, and the maximum comes to the
        // item count less that number: 10 items, content 500 and height 220 give trunc(4.4) = 4,
        // then 11 - 5 = 6. A panel taller than its content gives 0 or less, taken as 0.
        if (content > 0)
            maximum = items + 1 -
                      (static_cast<int32_t>(std::trunc(static_cast<double>(m_height) / content * items)) + 1);
        m_scrollBar->SetMax(maximum > 0 ? maximum : 0);
    }
    int32_t start = m_firstIndex;
    // A changed sum is taken as a changed list, laid out from the bar's position, which SetMax has
    // just clamped; otherwise the layout repeats from m_firstIndex.
    if (content != m_contentHeight)
    {
        m_contentHeight = content;
        start = m_scrollBar != nullptr ? m_scrollBar->GetPosition() : 0;
    }
    Layout(start);
    UpdateScrollBar();
}

void GUIVariableScrollPanel::Layout(int32_t start)
{
    const std::vector<GUIVisual*> items = ItemsOf(*this, m_scrollBar);
    if (items.empty())
        return;
    const auto last = static_cast<int32_t>(items.size()) - 1;
    if (m_lastIndex == last && start > m_firstIndex)
    {
        // The last item shows already: scrolling further down is refused.
        if (m_scrollBar != nullptr && m_scrollBar->GetPosition() != m_firstIndex)
        {
            // Runs OnScroll, which enters Layout again with the restored position and places the
            // items, so this call has nothing left to do.
            m_scrollBar->SetPosition(m_firstIndex);
            return;
        }
        start = m_firstIndex;
    }
    else
    {
        m_firstIndex = start;
    }
    for (int32_t i = 0; i < m_firstIndex && i <= last; ++i)
        items[static_cast<size_t>(i)]->SetVisible(0);
    if (m_scrollBar != nullptr)
        m_scrollBar->SetVisible(1);
    int32_t y = 0;
    for (int32_t i = std::max(m_firstIndex, 0); i <= last; ++i)
    {
        GUIVisual& item = *items[static_cast<size_t>(i)];
        // An item must end before the panel's lower edge: with height 170, items of 50 and spacing
        // 5, the third ends at 160 and shows, while the fourth starts at 165 and is hidden. Hidden
        // items move y on too, so with no negative spacing a shorter item cannot slip in after one
        // that did not fit, and m_lastIndex closes an unbroken run.
        if (y + item.GetHeight() < m_height)
        {
            item.SetLeft(0);
            item.SetTop(y);
            item.SetVisible(1);
            m_lastIndex = i;
        }
        else
        {
            item.SetVisible(0);
        }
        y += m_itemSpacing + item.GetHeight();
    }
}

void GUIVariableScrollPanel::UpdateScrollBar()
{
    if (m_scrollBar == nullptr)
        return;
    const int32_t content = ContentHeight();
    FitScrollBar(*m_scrollBar, m_height, content, content > 0);
}

int32_t GUIVariableScrollPanel::OnScroll(GUIScrollBar* bar)
{
    // The callback is a plain function that receives only the bar, so the panel is found as the
    // bar's parent and its class checked before the cast.
    if (bar != nullptr && bar->GetParent() != nullptr &&
        bar->GetParent()->IsKindOf(kClassGUIVariableScrollPanel))
        static_cast<GUIVariableScrollPanel*>(bar->GetParent())->Layout(bar->GetPosition());
    return 1;
}
