#pragma once
// A vertical list of buttons described in one ".scr" section: the section gives
// the number of items, their height and spacing, and per item its caption,
// hint, action, key, enabled and checked state; the look of every item comes
// from the same section's button keys. The items are owned by the menu, not its
// children: the menu places, sizes and draws them and passes them its other
// messages. The animated menu shows itself after a delay and reveals its items
// one by one, or all at once.

#include "gui/GUIFX.h"
#include "gui/GUIPanel.h"

#include <cstdint>
#include <memory>
#include <vector>

class GUIButton;

// The most items a menu or a pop-up builds: each is a button, so a damaged
// count is capped.
inline constexpr int32_t kMaxMenuItems = 1024;

// "Item_Count" of a menu's or pop-up's section, logged and capped at
// kMaxMenuItems.
int32_t ReadMenuItemCount(const INIFile& ini, const char* section, const GUIComponent& menu);

// The key of item i: the format with the index ("Item%d_Caption").
String MenuItemKey(const char* format, int32_t i);

// How an animated menu's items appear: NONE 0 (one by one), SHOWUPDOWN 1 (all
// at once); 0 when none is named.
int32_t ParseMenuEffect(const char* text);

class GUIMenu : public GUIPanel
{
public:
    explicit GUIMenu(const String& name);
    ~GUIMenu() override;

    // Builds the items from the section, then reads the panel part; the menu
    // keeps no picture of its own ("Texture" describes the items). 1, or a
    // negative result of a reader.
    int32_t Init(const INIFile* ini, const char* section, int32_t noInitChild) override;
    GUIComponent* Clone(const String& name) const override;
    // Draw: the menu and its children; other kinds (but hover) reach the items
    // first.
    int32_t HandleMessage(const GUIMessage* message) override;
    bool IsKindOf(int32_t classId) const override;
    // The owner of the menu's tree and of every item.
    void SetOwner(void* owner) override;
    // The top-most item under the point, else the menu itself.
    GUIVisual* HitTest(const IntPoint& point) override;
    // The caption, then the items one below the other.
    void Draw() override;
    // The height follows the items.
    void Update(float step) override;

    int32_t GetItemCount() const { return m_itemCount; }
    GUIButton* GetItem(int32_t i) const { return m_items[static_cast<size_t>(i)].get(); }
    int32_t GetItemHeight() const { return m_itemHeight; }
    int32_t GetItemSpacing() const { return m_itemSpacing; }

protected:
    std::vector<std::unique_ptr<GUIButton>> m_items;
    int32_t m_itemHeight = 10;
    int32_t m_itemSpacing = 5;
    int32_t m_itemCount = 0;
};

class GUIAnimatedMenu : public GUIMenu
{
public:
    static constexpr int32_t kRevealOneByOne = 0;
    static constexpr int32_t kRevealAll = 1;

    explicit GUIAnimatedMenu(const String& name);

    // The menu's keys, then "FXEffect" and "ShowDelay"; hides the items until
    // Show. 0, or the menu's negative result.
    int32_t Init(const INIFile* ini, const char* section, int32_t noInitChild) override;
    GUIComponent* Clone(const String& name) const override;
    bool IsKindOf(int32_t classId) const override;
    // Starts the delay (the first time, with a delay) or shows the menu and
    // begins the reveal.
    int32_t Show() override;
    // Hides the items and stops the reveal.
    int32_t Hide() override;
    // The delay, the menu's update, then one item revealed per due step.
    void Update(float step) override;

    int32_t GetEffect() const { return m_effect; }
    float GetShowDelay() const { return m_showDelay; }
    float GetDelayTimer() const { return m_delayTimer; }
    const GUIFX& GetRevealTimer() const { return m_reveal; }

private:
    // Makes the item visible with its state's look and begins its caption's
    // effects.
    void Reveal(GUIButton& item);

    float m_showDelay = 0.0f;
    int32_t m_effect = kRevealOneByOne;
    GUIFX m_reveal;
    int32_t m_revealIndex = 0;
    int32_t m_revealStep = 1;
    int32_t m_revealEnd = 0;
    float m_delayTimer = 0.0f;
};
