#pragma once
// Panels that show a vertical list of their children (the items) through a
// window of the panel's height, with a scroll bar just right of them: in the
// scroll panel every item takes a slot of the same height, in the variable
// panel items keep their own heights. The panels place the items, show the ones
// that fit and hide the rest; the bar is a child too and never counts as an
// item.

#include "gui/GUIPanel.h"

#include <cstdint>
#include <vector>

class GUIScrollBar;

class GUIScrollPanel : public GUIPanel
{
public:
    explicit GUIScrollPanel(const String& name);

    // The panel's keys, "item_height" and "item_spacing", and the scroll bar
    // (made by the first reading with a section, kept by the next); 1, or the
    // panel's negative result.
    int32_t Init(const INIFile* ini, const char* section, int32_t noInitChild) override;
    GUIComponent* Clone(const String& name) const override;
    bool IsKindOf(int32_t classId) const override;
    // Deletes every item, keeping the bar; 0.
    int32_t DeleteChildren() override;
    // The panel's height, then the bar's slider.
    void SetHeight(int32_t height) override;
    void Draw() override { DrawAndRealign(); }
    // Shows the items from the bar's position that fit, one slot each, and hides
    // the others.
    void Update(float step) override;
    // Hides the bar when the items fit and sizes its slider to the share shown.
    void UpdateScrollBar();

    GUIScrollBar* GetScrollBar() const { return m_scrollBar; }
    int32_t GetVisibleCount() const { return m_visibleCount; }

private:
    int32_t m_itemHeight = 20;
    int32_t m_itemSpacing = 5;
    int32_t m_visibleCount = 0;
    GUIScrollBar* m_scrollBar = nullptr; // a child
};

class GUIVariableScrollPanel : public GUIPanel
{
public:
    explicit GUIVariableScrollPanel(const String& name);

    // The panel's keys, "item_spacing" and the scroll bar, whose changes lay the
    // items out; 1, or the panel's negative result.
    int32_t Init(const INIFile* ini, const char* section, int32_t noInitChild) override;
    GUIComponent* Clone(const String& name) const override;
    bool IsKindOf(int32_t classId) const override;
    // Deletes every item, keeping the bar, and starts again at the first; 0.
    int32_t DeleteChildren() override;
    void Draw() override { DrawAndRealign(); }
    // Estimates the bar's range from the average item height and lays the items
    // out.
    void Update(float step) override;
    // Shows the items from the start that fit below each other; once the last
    // item is shown, scrolling further down is refused.
    void Layout(int32_t start);
    void UpdateScrollBar();
    // The items' heights with a spacing each; 0 without items.
    int32_t ContentHeight() const;
    // The bar's change callback: the bar's parent lays out from the bar's
    // position.
    static int32_t OnScroll(GUIScrollBar* bar);

    GUIScrollBar* GetScrollBar() const { return m_scrollBar; }
    int32_t GetFirstIndex() const { return m_firstIndex; }
    int32_t GetLastIndex() const { return m_lastIndex; }

private:
    int32_t m_itemSpacing = 5;
    int32_t m_contentHeight = 0;
    int32_t m_firstIndex = 0;
    int32_t m_lastIndex = -1;
    GUIScrollBar* m_scrollBar = nullptr; // a child
};
