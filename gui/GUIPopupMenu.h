#pragma once
// The context menu: a framed list of items shown at a point that closes itself
// when an item is chosen, when Escape is released or when a button goes down
// outside it. Items are commands, check boxes, radio buttons, value items
// ("value/maximum"), submenus that open on hover, or separators. The items are
// owned by the pop-up in a list of their own; submenus are child pop-ups, value
// texts children of their items.

#include "gui/GUIButton.h"
#include "gui/GUIPanel.h"

#include <cstdint>
#include <memory>
#include <vector>

class GUIPopupMenu;
class GUIText;

// The close-submenus message, broadcast to every window when the mouse enters
// an item of a root pop-up.
inline constexpr int32_t kGUIMessageCloseSubmenus = 0x6008;

// The kind of an item's "Item%d_Style": NONE 0, CHECKBOX 1, RADIOBUTTON 2, ENUM
// 3, SUBMENU 4; 0 when none is named.
int32_t ParseItemKind(const char* text);

class GUIPopupMenuItem : public GUIButton
{
public:
    static constexpr int32_t kNone = 0;
    static constexpr int32_t kCheckBox = 1;
    static constexpr int32_t kRadioButton = 2;
    static constexpr int32_t kEnum = 3;
    static constexpr int32_t kSubmenu = 4;
    static constexpr int32_t kSeparator = 5;

    explicit GUIPopupMenuItem(const String& name);
    ~GUIPopupMenuItem() override;

    GUIComponent* Clone(const String& name) const override;
    // Keys as a button's without consuming the bound key's release; the pop-up's
    // own mouse and hover handling (submenus open on hover).
    int32_t HandleMessage(const GUIMessage* message) override;
    bool IsKindOf(int32_t classId) const override;
    // The click callback, then by kind: flips a check, checks the one radio item,
    // opens a submenu; commands, checks, radios and values close the whole menu.
    void Click() override;

    int32_t GetKind() const { return m_kind; }
    void SetKind(int32_t kind) { m_kind = kind; }
    bool IsItemChecked() const { return m_itemChecked != 0; }
    void SetItemChecked(bool checked) { m_itemChecked = checked ? 1 : 0; }
    GUIPopupMenu* GetSubmenu() const { return m_submenu; }
    void SetSubmenu(GUIPopupMenu* submenu) { m_submenu = submenu; }
    GUIPopupMenu* GetPopup() const { return m_popup; }
    void SetPopup(GUIPopupMenu* popup) { m_popup = popup; }
    int32_t GetItemValue() const { return m_itemValue; }
    int32_t GetMaxValue() const { return m_maxValue; }
    void SetItemValue(int32_t value, int32_t maximum)
    {
        m_itemValue = value;
        m_maxValue = maximum;
    }
    GUIText* GetValueText() const { return m_valueText; }
    void SetValueText(GUIText* text) { m_valueText = text; }
    GUITextureRect* GetItemImage() const { return m_itemImage.get(); }
    void SetItemImage(std::unique_ptr<GUITextureRect> image);
    void SetStretch(bool on) { m_stretch = on ? 1 : 0; }

private:
    int32_t HandleItemMouse(const GUIMessage* message);
    int32_t HandleItemHover(int32_t entering);

    GUIPopupMenu* m_submenu = nullptr; // a child of the item's pop-up
    GUIPopupMenu* m_popup = nullptr;
    int32_t m_kind = kNone;
    int32_t m_itemChecked = 0;
    int32_t m_itemValue = 0;
    int32_t m_maxValue = 0;
    GUIText* m_valueText = nullptr; // a child of the item
    std::unique_ptr<GUITextureRect> m_itemImage;
};

class GUIPopupMenu : public GUIPanel
{
public:
    // Submenus nest at most this deep: a section naming itself as its own submenu
    // builds no more.
    static constexpr int32_t kMaxSubmenuDepth = 16;

    explicit GUIPopupMenu(const String& name);
    ~GUIPopupMenu() override;

    // The frame, the layout keys and the indicator pictures; unless noInitChild,
    // the items. The panel's result, or a negative result of an item's reader.
    int32_t Init(const INIFile* ini, const char* section, int32_t noInitChild) override;
    GUIComponent* Clone(const String& name) const override;
    int32_t HandleMessage(const GUIMessage* message) override;
    bool IsKindOf(int32_t classId) const override;
    // The visual owner setter, then every item.
    void SetOwner(void* owner) override;
    // The frame, the caption, the items with their indicators.
    void Draw() override;
    // The panel's update, then each item's with the widths; the size follows the
    // items.
    void Update(float step) override;

    // Places the pop-up at the point (a root one by its hot point) inside the
    // screen, shows it and gives it the mouse.
    void Popup(int32_t x, int32_t y);
    // Hides the pop-up and gives the mouse back to its parent pop-up or to the
    // focus.
    void ClosePopup();
    // Opens the item's submenu beside it, or over this pop-up's left edge without
    // room at the right.
    void OpenSubmenu(GUIPopupMenuItem* item);
    // Closes every open submenu of this pop-up; 0.
    int32_t CloseSubmenus();
    // Clears the check of every radio item.
    void UncheckRadios();
    // Colours the image of every item that has one.
    void SetItemsImageColor(const Color& color);
    // The pop-up without a parent pop-up at the top of this one's chain.
    GUIPopupMenu* GetRootPopup();

    int32_t GetItemCount() const { return static_cast<int32_t>(m_items.size()); }
    GUIPopupMenuItem* GetItem(int32_t i) const { return m_items[static_cast<size_t>(i)].get(); }
    GUIPopupMenu* GetParentPopup() const { return m_parentPopup; }
    bool IsSubmenuOpen() const { return m_submenuOpen != 0; }
    int32_t GetItemHeight() const { return m_itemHeight; }
    int32_t GetBorderTop() const { return m_border.top; }
    int32_t GetHotPoint() const { return m_hotPoint; }
    int32_t GetImageWidth() const { return m_imageWidth; }
    int32_t GetWidest() const { return m_widest; }

private:
    struct Border
    {
        int32_t left = 10;
        int32_t top = 10;
        int32_t right = 10;
        int32_t bottom = 10;
    };

    // Builds item i of the section; a negative result of its reader.
    int32_t BuildItem(const INIFile& ini, const char* section, int32_t i, int32_t textAlign);
    // Makes the value text of an ENUM item and the submenu of a SUBMENU item.
    void BuildValueText(const INIFile& ini, const char* section, GUIPopupMenuItem& item, int32_t i);
    void BuildSubmenu(const INIFile& ini, const char* section, GUIPopupMenuItem& item, int32_t i);
    // Loads a named picture into the slot when the slot is empty; logs a name
    // that loads nothing.
    void LoadPicture(const INIFile& ini, const char* section, const char* key, const char* shortName,
                     std::unique_ptr<GUITextureRect>& picture);
    // How many pop-ups this one is nested in.
    int32_t Depth() const;
    // Height of n items with borders and caption room.
    int32_t HeightFor(int32_t n) const;
    // Draws the picture at the point when it exists.
    static void DrawPicture(GUITextureRect* picture, int32_t x, int32_t y);

    GUIPopupMenu* m_parentPopup = nullptr;
    int32_t m_submenuOpen = 0;
    Border m_border;
    int32_t m_hotPoint = ALH_LEFT | ALV_TOP;
    std::vector<std::unique_ptr<GUIPopupMenuItem>> m_items;
    int32_t m_itemHeight = 30;
    int32_t m_itemSpacing = 5;
    int32_t m_itemWSpace = 20;
    int32_t m_imageWidth = 0;
    int32_t m_widest = 10;
    std::unique_ptr<GUITextureRect> m_texRect;
    std::unique_ptr<GUITextureRect> m_texCheck;
    std::unique_ptr<GUITextureRect> m_texRadio;
    std::unique_ptr<GUITextureRect> m_texArrow;
    std::unique_ptr<GUITextureRect> m_texSeparator;
    int32_t m_captionHeight = 0;
    int32_t m_captionDown = 0;
    int32_t m_itemMirrorHoriz = 0;
};
