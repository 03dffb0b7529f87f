/*
 * Builds a vertical list of buttons from one section and runs it, with an animated form that can
 * appear after a delay. Init makes the buttons, Update keeps the height in step with their number,
 * and Draw places each one just before drawing it. The buttons are not children of the menu, so
 * HandleMessage, HitTest and SetOwner pass their work on to them by hand. In the animated form
 * Show either arms the delay or starts the reveal, and Update counts the delay down and then
 * uncovers one button per due step.
 */
#include "gui/GUIMenu.h"

#include "core/INIFile.h"
#include "core/Log.h"
#include "engine/Input.h"
#include "game/Root.h"
#include "gui/GUIApplication.h"
#include "gui/GUIButton.h"
#include "gui/GUIKeywords.h"
#include "gui/GUIMessage.h"
#include "gui/GUIText.h"
#include "gui/GUITextFX.h"
#include "gui/GUITextureRect.h"

namespace
{
// The keywords have to be upper case, as the text is upper-cased before the search.
constexpr GUIKeyword kMenuEffectKeywords[] = {
    {"NONE", GUIAnimatedMenu::kRevealOneByOne},
    {"SHOWUPDOWN", GUIAnimatedMenu::kRevealAll},
};
constexpr float kRevealStepDelay = 0.1f;
} // namespace

int32_t ReadMenuItemCount(const INIFile& ini, const char* section, const GUIComponent& menu)
{
    // A missing key gives 0, and a zero or negative count passes through unchanged: the loops that
    // build the items then do not run.
    const int32_t count = ini.GetInt(section, "Item_Count", 0);
    if (count <= kMaxMenuItems)
        return count;
    LogError("%s(class='%s' name='%s')::Init: Item_Count %d is more than %d, %d "
             "items are built\n",
             menu.GetClassName().c_str(), menu.GetClassName().c_str(), menu.GetName().c_str(), count,
             kMaxMenuItems, kMaxMenuItems);
    return kMaxMenuItems;
}

String MenuItemKey(const char* format, int32_t i)
{
    String key;
    key.Format(format, i);
    return key;
}

int32_t ParseMenuEffect(const char* text)
{
    return ParseGUIChoice(text, kMenuEffectKeywords, GUIAnimatedMenu::kRevealOneByOne);
}

GUIMenu::GUIMenu(const String& name) : GUIPanel(name)
{
    SetClass(kClassGUIMenu, "GUIMenu");
}

GUIMenu::~GUIMenu() = default;

bool GUIMenu::IsKindOf(int32_t classId) const
{
    return classId == kClassGUIMenu || GUIPanel::IsKindOf(classId);
}

GUIComponent* GUIMenu::Clone(const String& name) const
{
    auto* menu = new GUIMenu(name);
    menu->Init(nullptr, "", 0);
    return menu;
}

int32_t GUIMenu::Init(const INIFile* ini, const char* section, int32_t noInitChild)
{
    if (ReadsSection(ini, section))
    {
        // A second description replaces the items of the first; a call without a section, as Clone
        // makes, does not get here.
        m_items.clear();
        const int32_t count = ReadMenuItemCount(*ini, section, *this);
        m_itemHeight = ini->GetInt(section, "Item_Height", m_itemHeight);
        m_itemSpacing = ini->GetInt(section, "Item_Spacing", m_itemSpacing);
        const int32_t textAlign = ParseAlign(ini->GetString(section, "Item_Aligment", String()).c_str());
        const GUIApplication* gui = Root::Find<GUIApplication>();
        for (int32_t i = 0; i < count; ++i)
        {
            String name;
            name.Format("%s_MenuItem%d", GetName().c_str(), i);
            auto item = std::make_unique<GUIButton>(name);
            item->SetOwner(GetOwner());
            // The button reads the menu's own section for its look, so the caption, hint,
            // alignment and the rest are set from the item's keys after this call, not before,
            // where it could overwrite them.
            const int32_t result = item->Init(ini, section, 1);
            if (result < 0)
                return result;
            item->GetCaption()->SetCaption(
                ini->GetString(section, MenuItemKey("Item%d_Caption", i).c_str(), String()));
            // Draw gives the item its position, so an alignment read from the menu's section must
            // not move it.
            item->SetAlignFlags(AL_NONE);
            item->GetCaption()->SetTextAlign(textAlign);
            item->SetHint(ini->GetString(section, MenuItemKey("Item%d_Hint", i).c_str(), String()));
            if (!ini->GetBool(section, MenuItemKey("Item%d_Enabled", i).c_str(), true))
                item->SetInputEnabled(0);
            const String action = ini->GetString(section, MenuItemKey("Item%d_Action", i).c_str(), String());
            // An unknown action name, or no application, leaves the click callback as it was.
            if (const NamedAction* named = gui != nullptr ? gui->FindAction(action.c_str()) : nullptr)
                item->GetCallbacks().click = named->callback;
            item->SetKeyCode(
                KeyNameToCode(ini->GetString(section, MenuItemKey("Item%d_Key", i).c_str(), String())));
            item->SetChecked(ini->GetBool(section, MenuItemKey("Item%d_Checked", i).c_str(), false));
            m_items.push_back(std::move(item));
        }
    }
    // Taken outside the branch, so the count also matches the items held after an Init without a
    // section.
    m_itemCount = static_cast<int32_t>(m_items.size());
    const int32_t result = GUIPanel::Init(ini, section, noInitChild);
    if (result < 0)
        return result;
    // "Texture" is the items' normal picture; the menu draws none of its own.
    SetTexture(std::unique_ptr<GUITextureRect>());
    return 1;
}

void GUIMenu::SetOwner(void* owner)
{
    GUIComponent::SetOwner(owner);
    for (const auto& item : m_items)
        item->SetOwner(owner);
}

GUIVisual* GUIMenu::HitTest(const IntPoint& point)
{
    // From last to first, since later items are drawn over earlier ones.
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it)
    {
        if (GUIVisual* hit = (*it)->HitTest(point))
            return hit;
    }
    return GUIVisual::HitTest(point);
}

void GUIMenu::Update(float step)
{
    const auto n = static_cast<int32_t>(m_items.size());
    // Spacing lies only between items: three items of height 10 with spacing 5 give 3 * 10 + 2 * 5
    // = 40. The test for zero keeps an empty menu from getting a height of -5.
    m_height = n > 0 ? n * m_itemHeight + (n - 1) * m_itemSpacing : 0;
    GUIPanel::Update(step);
}

void GUIMenu::Draw()
{
    const IntPoint position = GetScreenPosition();
    int32_t moveDown = 0;
    GUIText* caption = GetCaption();
    if (caption != nullptr && !caption->GetCaption().IsEmpty())
    {
        caption->SetLeft(position.x);
        caption->SetTop(position.y);
        caption->SetWidth(m_width);
        caption->SetHeight(m_height);
        GUIMessage draw;
        draw.kind = kGUIMessageDraw;
        caption->HandleMessage(&draw);
        // With a caption line of 12 and a spacing of 5 the items move down by 22, so item 2 of
        // height 10 lands at position.y + 2 * 15 + 22, that is position.y + 52.
        moveDown = caption->GetLineHeight() + 2 * m_itemSpacing;
    }
    GUIMessage draw;
    draw.kind = kGUIMessageDraw;
    for (int32_t i = 0; i < m_itemCount && i < static_cast<int32_t>(m_items.size()); ++i)
    {
        GUIButton& item = *m_items[static_cast<size_t>(i)];
        // Placed anew at each draw, in screen coordinates, so the items follow a menu that has
        // moved.
        item.SetLeft(position.x);
        item.SetTop(position.y + (m_itemHeight + m_itemSpacing) * i + moveDown);
        item.SetWidth(m_width);
        item.SetHeight(m_itemHeight);
        item.HandleMessage(&draw);
    }
}

int32_t GUIMenu::HandleMessage(const GUIMessage* message)
{
    if (message == nullptr)
        return 0;
    if (message->kind == kGUIMessageDraw)
    {
        if (IsShown())
        {
            Draw();
            DispatchToChildren(message);
        }
        return 0;
    }
    // A hover message speaks of its receiver alone; passed on, it would tell all the items at once
    // that they were entered or left.
    if (IsShown() && message->kind != kGUIMessageHover)
    {
        for (const auto& item : m_items)
            item->HandleMessage(message);
    }
    return GUIVisual::HandleMessage(message);
}

GUIAnimatedMenu::GUIAnimatedMenu(const String& name) : GUIMenu(name)
{
    SetClass(kClassGUIAnimatedMenu, "GUIAnimatedMenu");
}

bool GUIAnimatedMenu::IsKindOf(int32_t classId) const
{
    // Not a plain menu's kind: screens looking for menus do not take it for one.
    return classId == kClassGUIAnimatedMenu || GUIPanel::IsKindOf(classId);
}

GUIComponent* GUIAnimatedMenu::Clone(const String& name) const
{
    auto* menu = new GUIAnimatedMenu(name);
    menu->Init(nullptr, "", 0);
    return menu;
}

int32_t GUIAnimatedMenu::Init(const INIFile* ini, const char* section, int32_t)
{
    // The caller's noInitChild is not used: the menu is read with 0 whatever was passed.
    const int32_t result = GUIMenu::Init(ini, section, 0);
    if (result < 0)
        return result;
    if (!ReadsSection(ini, section))
        return 0;
    m_effect = ParseMenuEffect(ini->GetString(section, "FXEffect", String()).c_str());
    m_reveal.SetStepDelay(kRevealStepDelay);
    m_reveal.SetRepeat(GUIFX::kRepeatNone, 0.0f, 0.0f);
    m_showDelay = ini->GetFloat(section, "ShowDelay", m_showDelay);
    // A menu described visible waits its delay before it shows; either way the
    // items stay hidden until Show.
    if (m_visible != 0)
    {
        m_delayTimer = m_showDelay;
        m_visible = 0;
    }
    for (const auto& item : m_items)
        item->SetVisible(0);
    // Without a delay the menu itself counts as visible from here on, even if the section
    // described it hidden; only its items wait for Show.
    if (m_showDelay == 0.0f)
        m_visible = 1;
    return 0;
}

int32_t GUIAnimatedMenu::Show()
{
    // A hidden menu with a delay and no countdown running only arms the timer here. A call during
    // the countdown finds the timer above 0 and shows the menu at once.
    if (m_visible == 0 && m_delayTimer == 0.0f && m_showDelay != 0.0f)
    {
        m_delayTimer = m_showDelay;
        return 0;
    }
    m_delayTimer = 0.0f;
    m_visible = 1;
    if (m_effect == kRevealAll)
    {
        for (const auto& item : m_items)
            item->SetVisible(1);
        return 0;
    }
    m_reveal.Reset();
    m_reveal.Start();
    // Update reveals the indices below m_revealEnd and finishes when it reaches that value; an
    // empty menu has 0 for both and finishes at the first due step.
    m_revealIndex = 0;
    m_revealStep = 1;
    m_revealEnd = static_cast<int32_t>(m_items.size());
    return 0;
}

int32_t GUIAnimatedMenu::Hide()
{
    for (const auto& item : m_items)
        item->SetVisible(0);
    m_reveal.Finish();
    m_visible = 0;
    return 0;
}

void GUIAnimatedMenu::Reveal(GUIButton& item)
{
    GUIText* caption = item.GetCaption();
    if (caption != nullptr && caption->GetLineCount() > 0)
    {
        GUITextFX* effect = caption->GetLineEffect(0);
        // The kind is checked first because the cast holds only for a flash effect.
        if (effect != nullptr && effect->GetKind() == GUITextFX::kKindFlash)
            static_cast<GUITextFX_Flash*>(effect)->SetThereAndBack(true);
    }
    item.SetVisible(1);
    item.GetStateTexture();
    if (caption != nullptr)
        caption->BeginEffects();
}

void GUIAnimatedMenu::Update(float step)
{
    if (m_visible == 0)
    {
        if (m_delayTimer > 0.0f)
        {
            m_delayTimer -= step;
            if (m_delayTimer <= 0.0f)
            {
                // Not 0, because Show would take that for a new request and arm the delay again.
                // With a ShowDelay of 1.0 and steps of 0.5, the second step gets here.
                m_delayTimer = -1.0f;
                Show();
            }
        }
        // If the delay has just run out, Show has made the menu visible and the same step goes on
        // to the update below.
        if (m_visible == 0)
            return;
    }
    GUIMenu::Update(step);
    if (!m_reveal.Update(step))
        return;
    // For three items the due steps reveal 0, 1 and 2, and the fourth stops the timer.
    if (m_revealIndex == m_revealEnd)
        m_reveal.Finish();
    else if (m_revealIndex >= 0 && m_revealIndex < static_cast<int32_t>(m_items.size()))
        Reveal(*m_items[static_cast<size_t>(m_revealIndex)]);
    m_revealIndex += m_revealStep;
}
