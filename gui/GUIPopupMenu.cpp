/*
 * Builds and runs pop-up menus whose items act as plain commands, check boxes, radio buttons,
 * values, separators or submenus. Init reads the pictures and measures, then BuildItem makes each
 * item, and a submenu item gets a pop-up of its own that goes through the same Init. Messages
 * enter at the pop-up, while an item's hover or click calls back into it to open a submenu, or to
 * close the chain from the root. m_parentPopup and m_submenuOpen tie the levels together, so
 * opening and closing go through OpenSubmenu and ClosePopup, which keep the flag and the mouse
 * capture in step.
 */
#include "gui/GUIPopupMenu.h"

#include "core/INIFile.h"
#include "core/Log.h"
#include "engine/Input.h"
#include "game/Root.h"
#include "gui/GUIApplication.h"
#include "gui/GUIKeywords.h"
#include "gui/GUIMenu.h"
#include "gui/GUIMessage.h"
#include "gui/GUIText.h"
#include "gui/GUITextureManager.h"
#include "gui/GUITextureRect.h"
#include "gui/GUIWindow.h"
#include "platform/dinput/DirectInputKeys.h"

#include <algorithm>
#include <array>

namespace
{
// The first keyword in this order wins, so a style holding both CHECKBOX and ENUM gives a check
// box. Separators have no keyword: BuildItem recognises them by their caption.
constexpr GUIKeyword kItemKindKeywords[] = {
    {"NONE", GUIPopupMenuItem::kNone},
    {"CHECKBOX", GUIPopupMenuItem::kCheckBox},
    {"RADIOBUTTON", GUIPopupMenuItem::kRadioButton},
    {"ENUM", GUIPopupMenuItem::kEnum},
    {"SUBMENU", GUIPopupMenuItem::kSubmenu},
};

// No picture counts as width 0, so callers can add it to a caption's width without a test.
int32_t PictureWidth(GUITextureRect* picture)
{
    int32_t w = 0;
    int32_t h = 0;
    if (picture != nullptr)
        picture->GetSize(w, h);
    return w;
}

GUIMessage MessageOf(int32_t kind)
{
    GUIMessage message;
    message.kind = kind;
    return message;
}
} // namespace

int32_t ParseItemKind(const char* text)
{
    return ParseGUIChoice(text, kItemKindKeywords, GUIPopupMenuItem::kNone);
}

// The item.

GUIPopupMenuItem::GUIPopupMenuItem(const String& name) : GUIButton(name)
{
    SetClass(kClassGUIPopupMenuItem, "GUIPopupMenuItem");
}

GUIPopupMenuItem::~GUIPopupMenuItem() = default;

bool GUIPopupMenuItem::IsKindOf(int32_t classId) const
{
    return classId == kClassGUIPopupMenuItem || GUIButton::IsKindOf(classId);
}

GUIComponent* GUIPopupMenuItem::Clone(const String& name) const
{
    auto* item = new GUIPopupMenuItem(name);
    item->Init(nullptr, "", 0);
    return item;
}

// Takes ownership of the image; null leaves the item without one, and its width then counts as 0
// in the layout.
void GUIPopupMenuItem::SetItemImage(std::unique_ptr<GUITextureRect> image)
{
    m_itemImage = std::move(image);
}

int32_t GUIPopupMenuItem::HandleMessage(const GUIMessage* message)
{
    if (message == nullptr)
        return 0;
    switch (message->kind)
    {
    case kGUIMessageKeyboard:
    {
        if (message->parameter.keyStates == nullptr)
            return GUIButton::HandleMessage(message);
        // The button consumes its key's release only in the tick's own states: a
        // copy keeps it.
        std::array<int32_t, 256> keys{};
        // Reads 256 states whatever the sender passed, so the array behind the message has to be
        // that long.
        std::copy_n(message->parameter.keyStates, keys.size(), keys.begin());
        GUIMessage copy = *message;
        // The copy lives on this stack frame and is valid only for the duration of the call below.
        copy.parameter.keyStates = keys.data();
        return GUIButton::HandleMessage(&copy);
    }
    case kGUIMessageMouse:
        return HandleItemMouse(message);
    case kGUIMessageHover:
        return HandleItemHover(message->parameter.value);
    default:
        return GUIButton::HandleMessage(message);
    }
}

int32_t GUIPopupMenuItem::HandleItemMouse(const GUIMessage* message)
{
    if (!IsShown())
        return 0;
    // A result of 2 means a child has taken the mouse; it is handed up unchanged so that the
    // pop-up stops there as well.
    if (DispatchToChildren(message) == 2)
        return 2;
    const MouseState* mouse = message->parameter.mouse;
    if (mouse != nullptr && GetState() != kDisabled &&
        PointInRect(static_cast<int32_t>(mouse->x), static_cast<int32_t>(mouse->y)))
    {
        // Sent only from kNormal: HandleItemHover moves the item on to kHighlighted, so a pointer
        // resting on the item does not enter it again at each mouse message.
        if (GetState() == kNormal)
            SendHover(1);
        if (IsKeyStateDown(mouse->buttons[0]))
        {
            SetState(kPressed);
            return GUIVisual::HandleMessage(message);
        }
        // The release alone clicks, with no test that the press began on this item, so a button
        // pressed elsewhere and let go here also chooses it.
        if (mouse->buttons[0] == kKeyWentUp)
        {
            // Set before Click, which may close the pop-up or run a callback that looks at the
            // item.
            SetState(kHighlighted);
            Click();
            return 0;
        }
    }
    return GUIVisual::HandleMessage(message);
}

int32_t GUIPopupMenuItem::HandleItemHover(int32_t entering)
{
    if (entering != 0)
    {
        m_hovered = 1;
        if (m_popup != nullptr)
        {
            // A submenu opened from a neighbouring item is closed first; this also puts the items
            // that are not disabled back to kNormal, so the highlight has to be set after it.
            m_popup->CloseSubmenus();
            // Only a root pop-up tells the others. A broadcast from a submenu that reached its
            // parent would close the very submenu the pointer is in.
            if (m_popup->GetParentPopup() == nullptr)
            {
                if (GUIApplication* gui = Root::Find<GUIApplication>())
                {
                    GUIMessage close = MessageOf(kGUIMessageCloseSubmenus);
                    gui->BroadcastMessage(close);
                }
            }
        }
        if (GetState() != kPressed && GetState() != kDisabled)
            SetState(kHighlighted);
        if (m_callbacks.mouseEnter != nullptr)
            m_callbacks.mouseEnter(GetOwner(), this);
        if (m_kind == kSubmenu)
        {
            // Submenus open on hover.
            if (m_callbacks.click != nullptr)
                m_callbacks.click(GetOwner(), this);
            Click();
        }
        // The hint is shown as the pop-up's own caption, which Draw puts above or below the items.
        // Leaving the item does not clear it, so it stays until another item with a hint is
        // entered.
        if (m_popup != nullptr && !GetHint().IsEmpty() && m_popup->GetCaption() != nullptr)
            m_popup->GetCaption()->SetCaption(GetHint());
        return 0;
    }
    m_hovered = 0;
    // While its submenu is open the item keeps its highlight, so the path to the submenu stays
    // marked after the pointer has moved over to it.
    if (m_kind == kSubmenu && m_submenu != nullptr && m_submenu->IsVisible())
    {
        if (GetState() != kPressed && GetState() != kDisabled)
            SetState(kHighlighted);
    }
    else
    {
        SetState(kNormal);
    }
    if (m_callbacks.mouseLeave != nullptr)
        m_callbacks.mouseLeave(GetOwner(), this);
    return 0;
}

void GUIPopupMenuItem::Click()
{
    // Runs before the switch, so a callback that asks for the check state of a check box or radio
    // button still gets the old one.
    if (m_callbacks.click != nullptr)
        m_callbacks.click(GetOwner(), this);
    switch (m_kind)
    {
    case kCheckBox:
        m_itemChecked = m_itemChecked != 0 ? 0 : 1;
        break;
    case kRadioButton:
        // The others are cleared before this one is set; the other way round would leave none
        // checked, since UncheckRadios clears this item too.
        if (m_popup != nullptr)
            m_popup->UncheckRadios();
        m_itemChecked = 1;
        break;
    case kSubmenu:
        if (m_popup != nullptr && m_submenu != nullptr)
            m_popup->OpenSubmenu(this);
        // Returns instead of breaking, because the chain must stay open for the submenu to be
        // used. Separators leave through the default case in the same way.
        return;
    case kNone:
    case kEnum:
        break;
    default:
        return;
    }
    // Closing starts at the root, whose ClosePopup takes the open submenus with it, so a choice
    // made at a deep level closes all the levels.
    if (m_popup != nullptr)
        m_popup->GetRootPopup()->ClosePopup();
}

// The pop-up.

GUIPopupMenu::GUIPopupMenu(const String& name) : GUIPanel(name)
{
    SetClass(kClassGUIPopupMenu, "GUIPopupMenu");
}

GUIPopupMenu::~GUIPopupMenu() = default;

bool GUIPopupMenu::IsKindOf(int32_t classId) const
{
    return classId == kClassGUIPopupMenu || GUIPanel::IsKindOf(classId);
}

GUIComponent* GUIPopupMenu::Clone(const String& name) const
{
    auto* popup = new GUIPopupMenu(name);
    popup->Init(nullptr, "", 0);
    return popup;
}

void GUIPopupMenu::LoadPicture(const INIFile& ini, const char* section, const char* key,
                               const char* shortName, std::unique_ptr<GUITextureRect>& picture)
{
    const String name = ini.GetString(section, key, String());
    // A picture already held is kept. A submenu is read twice, first from its parent's section, so
    // a picture loaded there stays and its own section only fills in those still absent.
    if (name.IsEmpty() || picture)
        return;
    GUIApplication* gui = Root::Find<GUIApplication>();
    GUITextureManager* textures = gui != nullptr ? gui->GetTextureManager() : nullptr;
    picture = textures != nullptr ? textures->GetTextureRect(name.c_str()) : nullptr;
    if (!picture)
        LogError("GUIPopupMenu(class='%s' name='%s')::Init: cannot load "
                 "texture(%s): '%s'\n",
                 GetClassName().c_str(), GetName().c_str(), shortName, name.c_str());
}

// The number of pop-ups above this one: 0 for a root, 1 for its submenu, and so on.
int32_t GUIPopupMenu::Depth() const
{
    int32_t depth = 0;
    for (const GUIPopupMenu* popup = m_parentPopup; popup != nullptr; popup = popup->m_parentPopup)
        ++depth;
    return depth;
}

// Three items of height 20 with spacing 2, borders of 4 above and below and a caption strip of 16
// give 60 + 4 + 8 + 16 = 88. The strip is counted whether or not a caption is shown.
int32_t GUIPopupMenu::HeightFor(int32_t n) const
{
    return n * m_itemHeight + (n - 1) * m_itemSpacing + m_border.top + m_border.bottom + m_captionHeight;
}

int32_t GUIPopupMenu::Init(const INIFile* ini, const char* section, int32_t noInitChild)
{
    if (ReadsSection(ini, section))
    {
        const String frame = ini->GetString(section, "Menu_Texture", String());
        // The frame is loaded only when there is no picture yet, which is why BuildSubmenu drops
        // it between its two readings.
        if (!frame.IsEmpty() && !m_picture)
        {
            GUIApplication* gui = Root::Find<GUIApplication>();
            GUITextureManager* textures = gui != nullptr ? gui->GetTextureManager() : nullptr;
            std::unique_ptr<GUITextureRect> picture =
                textures != nullptr ? textures->GetTextureRect(frame.c_str()) : nullptr;
            if (!picture)
                LogError("GUIPopupMenu(class='%s' name='%s')::Init: cannot load "
                         "texture(texture): '%s'\n",
                         GetClassName().c_str(), GetName().c_str(), frame.c_str());
            m_picture = std::move(picture);
        }
        if (m_picture && ini->HasKey(section, "Menu_Color"))
            m_picture->SetColor(ini->GetColor(section, "Menu_Color", Color(1.0f, 1.0f, 1.0f, 1.0f)));
        m_items.clear();
        // The present value is the default for the measures here, so a second section changes only
        // the keys it names. This is how a submenu inherits its parent's layout.
        m_itemHeight = ini->GetInt(section, "Item_Height", m_itemHeight);
        m_itemSpacing = ini->GetInt(section, "Item_Spacing", m_itemSpacing);
        m_itemWSpace = ini->GetInt(section, "item_wspace", m_itemWSpace);
        m_imageWidth = ini->GetInt(section, "image_width", m_imageWidth);
        // The rectangle's four numbers are used as the thickness of each edge, in the order left,
        // top, right, bottom, not as a position and size.
        const IntRect border = ini->GetRect(
            section, "Border_Size", IntRect{m_border.left, m_border.top, m_border.right, m_border.bottom});
        m_border = Border{border.left, border.top, border.right, border.bottom};
        m_captionHeight = ini->GetInt(section, "caption_height", m_captionHeight);
        m_captionDown = ini->GetBool(section, "caption_down", m_captionDown != 0) ? 1 : 0;
        m_itemMirrorHoriz = ini->GetBool(section, "item_mirror_horiz", m_itemMirrorHoriz != 0) ? 1 : 0;
        LoadPicture(*ini, section, "Texture_Rect", "tex_rect", m_texRect);
        LoadPicture(*ini, section, "Texture_CB", "tex_cb", m_texCheck);
        LoadPicture(*ini, section, "Texture_RB", "tex_rb", m_texRadio);
        LoadPicture(*ini, section, "Texture_Arrow", "tex_arrow", m_texArrow);
        LoadPicture(*ini, section, "Texture_Separator", "tex_separator", m_texSeparator);
        m_hotPoint = ParseAlign(ini->GetString(section, "Hot_Point", String()).c_str());
        // A submenu's first reading passes 1 here. With 0 it would build its parent's items,
        // including the item that leads to the submenu itself, one level further down each time.
        if (noInitChild == 0)
        {
            const int32_t textAlign = ParseAlign(ini->GetString(section, "Item_Aligment", String()).c_str());
            const int32_t count = ReadMenuItemCount(*ini, section, *this);
            for (int32_t i = 0; i < count; ++i)
            {
                const int32_t result = BuildItem(*ini, section, i, textAlign);
                if (result < 0)
                    return result;
            }
        }
    }
    // Measured after the items are built, or over none at all for a call without a section. Update
    // repeats the measuring and adds the column for marks, m_imageWidth.
    m_widest = 0;
    for (const auto& item : m_items)
        m_widest =
            std::max(m_widest, item->GetCaption()->GetLineWidth(0) + PictureWidth(item->GetItemImage()));
    SetWidth(m_border.left + m_widest + m_border.right + m_itemWSpace);
    SetHeight(HeightFor(GetItemCount()));
    return GUIPanel::Init(ini, section, noInitChild);
}

// Makes item i from the pop-up's section and its own numbered keys and appends it to m_items. A
// negative result of the button's Init is passed up, and the item is then destroyed without having
// been added.
int32_t GUIPopupMenu::BuildItem(const INIFile& ini, const char* section, int32_t i, int32_t textAlign)
{
    String name;
    name.Format("%s_MenuItem%d", GetName().c_str(), i);
    auto item = std::make_unique<GUIPopupMenuItem>(name);
    item->SetOwner(GetOwner());
    // The look comes from the section shared by all the items; the numbered keys below are applied
    // afterwards so that they have the last word.
    const int32_t result = item->GUIButton::Init(&ini, section, 1);
    if (result < 0)
        return result;
    GUIText* caption = item->GetCaption();
    caption->SetCaption(ini.GetString(section, MenuItemKey("Item%d_Caption", i).c_str(), String()));
    caption->UpdateText(false);
    // The pop-up's Draw positions the item, so an alignment taken from the shared section must not
    // act on it.
    item->SetAlignFlags(AL_NONE);
    caption->SetTextAlign(textAlign);
    item->SetVisible(1);
    item->SetStretch(true);
    // A plain pointer back to the pop-up: hover and click use it to open and close submenus, and
    // the pop-up owns the item through m_items.
    item->SetPopup(this);
    if (!ini.GetBool(section, MenuItemKey("Item%d_Enabled", i).c_str(), true))
        item->SetInputEnabled(0);
    const String action = ini.GetString(section, MenuItemKey("Item%d_Action", i).c_str(), String());
    const GUIApplication* gui = Root::Find<GUIApplication>();
    if (const NamedAction* named = gui != nullptr ? gui->FindAction(action.c_str()) : nullptr)
        item->GetCallbacks().click = named->callback;
    item->SetKeyCode(KeyNameToCode(ini.GetString(section, MenuItemKey("Item%d_Key", i).c_str(), String())));
    item->SetHint(ini.GetString(section, MenuItemKey("Item%d_Hint", i).c_str(), String()));
    const String style = ini.GetString(section, MenuItemKey("Item%d_Style", i).c_str(), String());
    // The caption is tested first, so an item captioned with a single dash is a separator whatever
    // its style says.
    item->SetKind(caption->GetCaption() == "-" ? GUIPopupMenuItem::kSeparator : ParseItemKind(style.c_str()));
    const String checkedKey = MenuItemKey("Item%d_Checked", i);
    switch (item->GetKind())
    {
    case GUIPopupMenuItem::kNone:
    {
        const String image = ini.GetString(section, MenuItemKey("Item%d_Texture", i).c_str(), String());
        if (!image.IsEmpty())
        {
            GUITextureManager* textures = gui != nullptr ? gui->GetTextureManager() : nullptr;
            item->SetItemImage(textures != nullptr ? textures->GetTextureRect(image.c_str()) : nullptr);
            if (item->GetItemImage() == nullptr)
                LogError("GUIPopupMenu(class='%s' "
                         "name='%s')::Init::GUIPopupMenuItem(capion='%s') cannot load "
                         "texture: '%s'\n",
                         GetClassName().c_str(), GetName().c_str(), caption->GetCaption().c_str(),
                         image.c_str());
        }
        const String colorKey = MenuItemKey("Item%d_Color", i);
        if (item->GetItemImage() != nullptr && ini.HasKey(section, colorKey.c_str()))
            item->GetItemImage()->SetColor(
                ini.GetColor(section, colorKey.c_str(), Color(1.0f, 1.0f, 1.0f, 1.0f)));
        item->SetItemChecked(ini.GetBool(section, checkedKey.c_str(), item->IsItemChecked()));
        break;
    }
    case GUIPopupMenuItem::kCheckBox:
    case GUIPopupMenuItem::kRadioButton:
        item->SetItemChecked(ini.GetBool(section, checkedKey.c_str(), item->IsItemChecked()));
        break;
    case GUIPopupMenuItem::kEnum:
        // The item's own values are the defaults, so a missing key leaves that number as it was.
        item->SetItemValue(
            ini.GetInt(section, MenuItemKey("Item%d_Value", i).c_str(), item->GetItemValue()),
            ini.GetInt(section, MenuItemKey("Item%d_MaxValue", i).c_str(), item->GetMaxValue()));
        BuildValueText(ini, section, *item, i);
        break;
    case GUIPopupMenuItem::kSubmenu:
        BuildSubmenu(ini, section, *item, i);
        break;
    default:
        // A separator is never clicked: hidden, it draws only the pop-up's
        // separator line.
        item->SetInputEnabled(1);
        item->SetVisible(0);
        break;
    }
    // Only the pointer moves; the item stays at its address, so references to it taken above
    // remain good.
    m_items.push_back(std::move(item));
    return 0;
}

void GUIPopupMenu::BuildValueText(const INIFile& ini, const char* section, GUIPopupMenuItem& item, int32_t i)
{
    // Created as a component of the item, which is why Draw later gives it a position relative to
    // the item's corner.
    GUIComponent* created = item.CreateComponent(MenuItemKey("Item%d_ValueText", i), "GUIText");
    if (created == nullptr || !created->IsKindOf(kClassGUIText))
        return;
    auto* text = static_cast<GUIText*>(created);
    const String style = ini.GetString(section, MenuItemKey("Item%d_Style", i).c_str(), String());
    text->Init(&ini, section, 1);
    // The style text serves twice: it holds ENUM to choose the kind and also names a section for
    // the look of the value. That section is read second, so its keys prevail over those of the
    // pop-up's section.
    text->Init(&ini, style.c_str(), 1);
    text->SetVisible(1);
    // Draw writes the value and its maximum into the caption at each draw, so whatever the
    // sections gave as text is cleared.
    text->SetCaption(String());
    text->SetAlignFlags(AL_NONE);
    text->SetTextAlign(AL_NONE);
    text->SetTextOffset(0, 0);
    item.SetValueText(text);
}

void GUIPopupMenu::BuildSubmenu(const INIFile& ini, const char* section, GUIPopupMenuItem& item, int32_t i)
{
    const String name = ini.GetString(section, MenuItemKey("Item%d_Submenu", i).c_str(), String());
    if (name.IsEmpty())
        return;
    // Depth() + 1 is the level the new pop-up would have. Without the limit, a section that names
    // itself as a submenu would create pop-ups without end.
    if (Depth() + 1 >= kMaxSubmenuDepth)
    {
        LogError("GUIPopupMenu(class='%s' name='%s')::Init: submenu '%s' nested "
                 "deeper than %d\n",
                 GetClassName().c_str(), GetName().c_str(), name.c_str(), kMaxSubmenuDepth);
        return;
    }
    GUIComponent* created = CreateComponent(name, "GUIPopupMenu");
    if (created == nullptr || !created->IsKindOf(kClassGUIPopupMenu))
        return;
    auto* submenu = static_cast<GUIPopupMenu*>(created);
    // The parent is known before the submenu reads its items, so nesting is
    // counted.
    submenu->m_parentPopup = this;
    // The first reading takes over the parent's measures and pictures without building items; the
    // second reads the submenu's own section and builds them.
    submenu->Init(&ini, section, 1);
    // Drops the frame taken from the parent's section; otherwise the second reading would keep it
    // and ignore the submenu's own Menu_Texture.
    submenu->SetTexture(std::unique_ptr<GUITextureRect>());
    submenu->Init(&ini, name.c_str(), 0);
    // Set last, as the section may describe the pop-up as visible; OpenSubmenu shows it through
    // Popup.
    submenu->SetVisible(0);
    item.SetSubmenu(submenu);
}

void GUIPopupMenu::SetOwner(void* owner)
{
    GUIComponent::SetOwner(owner);
    // The items are held in m_items and not in the component tree, so the owner their callbacks
    // receive has to be handed on here.
    for (const auto& item : m_items)
        item->SetOwner(owner);
}

void GUIPopupMenu::Update(float step)
{
    GUIPanel::Update(step);
    m_widest = 0;
    // With a box picture the mark column starts again from its width at each update, and a wider
    // value text then extends it. Without one, the configured width stands and can only grow.
    if (m_texRect)
        m_imageWidth = PictureWidth(m_texRect.get());
    GUIMessage update = MessageOf(kGUIMessageUpdate);
    update.parameter.step = step;
    for (const auto& item : m_items)
    {
        m_widest =
            std::max(m_widest, item->GetCaption()->GetLineWidth(0) + PictureWidth(item->GetItemImage()));
        item->HandleMessage(&update);
        if (item->GetKind() == GUIPopupMenuItem::kEnum && item->GetValueText() != nullptr)
            m_imageWidth = std::max(m_imageWidth, item->GetValueText()->GetLineWidth(0));
    }
    // A mark column of 16, item space of 10, borders of 4 on both sides and a widest caption of 80
    // give 16 + 10 + 4 + 4 + 80 = 114.
    SetWidth(m_imageWidth + m_itemWSpace + m_border.right + m_border.left + m_widest);
    SetHeight(HeightFor(GetItemCount()));
}

void GUIPopupMenu::DrawPicture(GUITextureRect* picture, int32_t x, int32_t y)
{
    if (picture != nullptr)
        picture->DrawAt(x, y);
}

void GUIPopupMenu::Draw()
{
    const IntPoint position = GetScreenPosition();
    if (m_autosize != 0)
        Autosize();
    if (m_picture)
    {
        if (m_stretch != 0)
            m_picture->SetSize(m_width, m_height);
        m_picture->DrawAt(position.x, position.y);
    }
    GUIMessage draw = MessageOf(kGUIMessageDraw);
    if (GUIText* caption = GetCaption(); caption != nullptr && !caption->GetCaption().IsEmpty())
    {
        caption->UpdateText(false);
        // The caption keeps 2 pixels from the edge. Below, the line height is subtracted too: at
        // position.y 100 with height 88 and a line of 12, it is drawn at 174.
        const int32_t y =
            m_captionDown != 0 ? position.y + m_height - caption->GetLineHeight() - 2 : position.y + 2;
        const int32_t x = m_itemMirrorHoriz != 0
                              ? position.x + m_border.left
                              : position.x + m_width - m_border.right - caption->GetLineWidth(0);
        caption->SetLeft(x);
        caption->SetTop(y);
        caption->SetWidth(m_width);
        caption->SetHeight(m_height);
        caption->HandleMessage(&draw);
    }
    // The first item's corner. The caption strip pushes the items down only when the caption is
    // above them: with position.y 100, a top border of 4 and a strip of 16 they start at 120, or
    // at 104 with the caption below.
    IntPoint origin{position.x + 1, position.y + m_border.top + (m_captionDown != 0 ? 0 : m_captionHeight)};
    // Marks stand right of the captions, or at the left edge when mirrored. With origin.x 51, a
    // left border of 4, a widest caption of 80 and item space of 10, mark.x is 146, or 56
    // mirrored.
    IntPoint mark{origin.x + m_border.left + 1 + (m_itemMirrorHoriz != 0 ? 0 : m_widest + m_itemWSpace),
                  origin.y + 4};
    for (const auto& entry : m_items)
    {
        GUIPopupMenuItem& item = *entry;
        // OpenSubmenu reads the item's top again to place a submenu, so it relies on the position
        // given at the last draw.
        item.SetLeft(origin.x);
        item.SetTop(origin.y);
        item.SetWidth(m_width - 2);
        item.SetHeight(m_itemHeight);
        const int32_t imageWidth = PictureWidth(item.GetItemImage());
        IntPoint image = origin;
        GUIText* caption = item.GetCaption();
        if (m_itemMirrorHoriz != 0)
        {
            // Set at each draw, so in a mirrored menu this replaces the alignment read from the
            // section.
            caption->SetTextAlign(ALH_RIGHT | ALV_TOP | ALX_RELATIVE);
            // Counted back from the right edge: a right border of 4 and an image of 16 give 1 - 4
            // - 16 = -19, which leaves room for both.
            caption->SetTextOffset(1 - m_border.right - imageWidth, caption->GetTextDY());
            image.x += m_width - m_border.right + m_itemWSpace - 1;
        }
        else
        {
            // The caption starts after the border, the item space and the image: 4 + 10 + 16 - 1 =
            // 29. Without an image it starts at 13.
            caption->SetTextOffset(m_border.left + m_itemWSpace + imageWidth - 1, caption->GetTextDY());
            image.x += m_border.left;
        }
        item.HandleMessage(&draw);
        DrawPicture(item.GetItemImage(), image.x, image.y);
        switch (item.GetKind())
        {
        case GUIPopupMenuItem::kCheckBox:
        case GUIPopupMenuItem::kRadioButton:
            // The mark is drawn first and the box over it, 2 pixels up and to the left. The box is
            // drawn for unchecked items too.
            if (item.IsItemChecked())
                DrawPicture(item.GetKind() == GUIPopupMenuItem::kCheckBox ? m_texCheck.get()
                                                                          : m_texRadio.get(),
                            mark.x, mark.y);
            DrawPicture(m_texRect.get(), mark.x - 2, mark.y - 2);
            break;
        case GUIPopupMenuItem::kEnum:
            if (GUIText* value = item.GetValueText())
            {
                String text;
                text.Format("%d/%d", item.GetItemValue(), item.GetMaxValue());
                value->SetCaption(text);
                // Taking off origin.x turns the screen position of the mark column into an offset
                // within the item.
                value->SetLeft(mark.x - origin.x);
                value->SetTop(0);
                value->HandleMessage(&draw);
            }
            break;
        case GUIPopupMenuItem::kSubmenu:
            DrawPicture(m_texArrow.get(), mark.x, mark.y);
            break;
        case GUIPopupMenuItem::kSeparator:
            // The separator item itself is hidden, so its line is drawn here, 2 pixels high and
            // starting half-way down the row: 10 below the top for an item height of 20.
            if (m_texSeparator)
            {
                m_texSeparator->SetSize(item.GetWidth() - m_border.right - m_border.left, 2);
                m_texSeparator->DrawAt(origin.x + m_border.left, origin.y + item.GetHeight() / 2);
            }
            break;
        default:
            break;
        }
        origin.y += m_itemHeight + m_itemSpacing;
        mark.y += m_itemHeight + m_itemSpacing;
    }
}

void GUIPopupMenu::Popup(int32_t x, int32_t y)
{
    // The hot point says which point of the pop-up goes to x, y: at x 500 with width 200 the left
    // edge becomes 300 for right and 400 for centre. A submenu skips this, as OpenSubmenu has
    // already worked out its place from the item.
    if (m_parentPopup == nullptr)
    {
        if ((m_hotPoint & ALH_RIGHT) != 0)
            x -= m_width;
        else if ((m_hotPoint & ALH_CENTER) != 0)
            x -= m_width / 2;
        if ((m_hotPoint & ALV_BOTTOM) != 0)
            y -= m_height;
        else if ((m_hotPoint & ALV_CENTER) != 0)
            y -= m_height / 2;
    }
    x = std::max(x, 0);
    y = std::max(y, 0);
    // A root pop-up that would cross the edge moves by its full size, not just by the overlap: on
    // a screen 800 wide, x 700 with width 200 becomes 500.
    if (x + m_width > GUIScreenWidth())
        x -= m_width;
    if (y + m_height > GUIScreenHeight())
        y -= m_height;
    m_left = x;
    m_top = y;
    SetVisible(1);
    // While it is open the pop-up holds the mouse capture; ClosePopup gives it back.
    if (GUIApplication* gui = Root::Find<GUIApplication>())
        gui->SetMouseCapture(this, 0);
}

void GUIPopupMenu::ClosePopup()
{
    // An open submenu goes with its parent, so showing the parent again shows it
    // alone.
    CloseSubmenus();
    SetVisible(0);
    // The press that led to the closing is used up here, so that what lies beneath does not act on
    // it in the same tick.
    if (Input* input = Root::Find<Input>())
        input->ClearMouseButton(0);
    GUIApplication* gui = Root::Find<GUIApplication>();
    if (m_parentPopup != nullptr)
    {
        // The capture goes back one level at a time: a submenu returns it to its parent and clears
        // the parent's flag, and only the root restores the capture from before the menu.
        m_parentPopup->m_submenuOpen = 0;
        if (gui != nullptr)
            gui->SetMouseCapture(m_parentPopup, 0);
    }
    else if (gui != nullptr)
    {
        gui->RestoreMouseCapture();
    }
}

void GUIPopupMenu::OpenSubmenu(GUIPopupMenuItem* item)
{
    if (item == nullptr || item->GetSubmenu() == nullptr)
        return;
    GUIPopupMenu& submenu = *item->GetSubmenu();
    int32_t dx = m_width;
    // The offset is counted from this pop-up's top. For an item at 140 in a pop-up at 100 it is
    // 40; when the submenu fits below, its top border is taken off, so that its first row lines up
    // with the item.
    int32_t dy = item->GetTop() - m_top;
    if (m_left + submenu.m_width + m_width > GUIScreenWidth())
        dx = -submenu.m_width;
    if (submenu.m_height + dy + m_top > GUIScreenHeight())
        dy += m_itemHeight - submenu.m_height;
    else
        dy -= submenu.m_border.top;
    // While this is set, a press outside the parent does not close it; the submenu's ClosePopup
    // clears it again.
    m_submenuOpen = 1;
    submenu.Popup(dx, dy);
}

int32_t GUIPopupMenu::CloseSubmenus()
{
    // The flag also ends the recursion: ClosePopup calls this for each level, and a pop-up with
    // nothing open below it returns here without touching its items.
    if (m_submenuOpen == 0)
        return 0;
    for (const auto& item : m_items)
    {
        if (item->GetState() != GUIButton::kDisabled)
            item->SetState(GUIButton::kNormal);
        if (item->GetKind() == GUIPopupMenuItem::kSubmenu && item->GetSubmenu() != nullptr)
            item->GetSubmenu()->ClosePopup();
    }
    return 0;
}

// The radio buttons of a pop-up form one group, wherever they stand among the other items.
void GUIPopupMenu::UncheckRadios()
{
    for (const auto& item : m_items)
    {
        if (item->GetKind() == GUIPopupMenuItem::kRadioButton)
            item->SetItemChecked(false);
    }
}

void GUIPopupMenu::SetItemsImageColor(const Color& color)
{
    for (const auto& item : m_items)
    {
        if (item->GetItemImage() != nullptr)
            item->GetItemImage()->SetColor(color);
    }
}

GUIPopupMenu* GUIPopupMenu::GetRootPopup()
{
    GUIPopupMenu* popup = this;
    while (popup->m_parentPopup != nullptr)
        popup = popup->m_parentPopup;
    return popup;
}

int32_t GUIPopupMenu::HandleMessage(const GUIMessage* message)
{
    if (message == nullptr)
        return 0;
    const bool shown = IsShown();
    switch (message->kind)
    {
    case kGUIMessageDraw:
        if (shown)
        {
            Draw();
            DispatchToChildren(message);
        }
        return 0;
    case kGUIMessageKeyboard:
    {
        if (!shown)
            return 0;
        const int32_t* keys = message->parameter.keyStates;
        if (m_keyInputEnabled != 0 && m_callbacks.key != nullptr)
            m_callbacks.key(GetOwner(), this, keys);
        // Children come first, so an open submenu sees the key before its parent does.
        DispatchToChildren(message);
        if (m_keyInputEnabled != 0 && keys != nullptr && keys[Platform::DIK_ESCAPE] == kKeyWentUp)
        {
            // Clearing the key in the live states hides it from the parent, which looks at the
            // same array afterwards: one press of Escape closes one level. A copied array is not
            // the input's own, and the key is then left alone.
            if (Input* input = Root::Find<Input>(); input != nullptr && input->GetKeyStates() == keys)
                input->ClearKey(Platform::DIK_ESCAPE);
            ClosePopup();
        }
        return 0;
    }
    case kGUIMessageMouse:
    {
        // Submenus get the mouse before this pop-up's own items, and a result of 2 from them ends
        // the handling here.
        if (DispatchToChildren(message) == 2)
            return 2;
        const MouseState* mouse = message->parameter.mouse;
        // A press of any button closes the pop-up when the pointer is not over it. With a submenu
        // open the press is left alone, since it may belong to that submenu.
        if (shown && mouse != nullptr && m_hovered == 0 && m_submenuOpen == 0 &&
            std::any_of(std::begin(mouse->buttons), std::end(mouse->buttons),
                        [](int32_t state) { return IsKeyStateDown(state); }))
            ClosePopup();
        break;
    }
    case kGUIMessageCloseSubmenus:
        CloseSubmenus();
        return 0;
    default:
        break;
    }
    // Hover is kept from the items, as it concerns the pop-up as a whole; each item raises its own
    // from the mouse position in HandleItemMouse.
    if (shown && message->kind != kGUIMessageHover)
    {
        for (const auto& item : m_items)
            item->HandleMessage(message);
    }
    return GUIVisual::HandleMessage(message);
}
