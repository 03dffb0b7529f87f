#include "engine/MouseControlCursor.h"

#include "engine/Input.h"
#include "platform/dinput/DirectInput.h"

namespace
{
constexpr Color kSpriteColor(0.5f, 1.0f, 1.0f, 1.0f);
constexpr float kAdditionOffset = 9.0f;

// The coordinate file given, or the texture's name with ".tuv" in place of its extension.
String CoordinatesFor(const char* texture, const char* coordinates)
{
    if (coordinates)
        return coordinates;
    const String name(texture);
    const int32_t dot = name.FindLastChar('.');
    const int32_t slash = std::max(name.FindLastChar('\\'), name.FindLastChar('/'));
    return (dot > slash ? name.Left(dot) : name) + ".tuv";
}
} // namespace

Color CursorAdditionColor(int32_t cell)
{
    switch (cell)
    {
    case -1:
        return kSpriteColor;
    case 0:
        return {0.5f, 0.5f, 0.5f, 1.0f};
    case 1:
    case 2:
    case 7:
    case 8:
    case 9:
    case 12:
        return {0.0f, 1.0f, 0.0f, 1.0f};
    case 3:
    case 14:
        return {1.0f, 1.0f, 0.0f, 1.0f};
    case 4:
    case 6:
        return {1.0f, 0.0f, 0.0f, 1.0f};
    case 10:
        return {0.1f, 0.1f, 0.7f, 1.0f};
    default:
        return {1.0f, 1.0f, 1.0f, 1.0f};
    }
}

MouseCursor::~MouseCursor()
{
    Hide();
    RemoveScroll();
    RemoveAddition();
}

std::unique_ptr<CursorSymbol> MouseCursor::MakeSymbol(const char* texture, const char* coordinates)
{
    auto symbol = std::make_unique<CursorSymbol>();
    symbol->texture = texture;
    symbol->coordinates = CoordinatesFor(texture, coordinates);
    return symbol;
}

void MouseCursor::SetVisible(CursorSymbol* symbol, bool visible)
{
    if (symbol)
        symbol->visible = visible;
}

bool MouseCursor::Load(float hotSpotX, float hotSpotY, const char* texture, const char* coordinates)
{
    if (m_mode != kNotLoaded)
        return false;
    m_mode = kSprite;
    m_hotSpotX = hotSpotX;
    m_hotSpotY = hotSpotY;
    m_sprite = MakeSymbol(texture, coordinates);
    m_sprite->color = kSpriteColor.ToARGB();
    return true;
}

bool MouseCursor::LoadAdditions(const char* texture, const char* coordinates)
{
    m_additions = MakeSymbol(texture, coordinates);
    return true;
}

bool MouseCursor::LoadScrollArrows(const char* texture, const char* coordinates)
{
    m_scrollArrows = MakeSymbol(texture, coordinates);
    return true;
}

bool MouseCursor::SetSystemCursorMode(bool system)
{
    const bool wasShown = IsShown();
    Hide();
    m_mode = system ? kSystemCursor : kSprite;
    if (wasShown)
        Show();
    return true;
}

bool MouseCursor::Show()
{
    if (m_shown)
        return false;
    m_shown = 1;
    if (m_scroll)
    {
        SetVisible(m_scrollArrows.get(), true);
        SetVisible(m_sprite.get(), false);
        SetVisible(m_additions.get(), false);
        return true;
    }
    if (m_mode == kSystemCursor)
        Platform::ShowCursor(true);
    SetVisible(m_sprite.get(), true);
    if (m_addition)
        SetVisible(m_additions.get(), true);
    return true;
}

bool MouseCursor::Hide()
{
    if (!m_shown)
        return false;
    m_shown = 0;
    // Other programs may have raised the count too; the cursor must really go.
    if (m_mode == kSystemCursor)
        while (Platform::ShowCursor(false) > -1)
        {
        }
    SetVisible(m_sprite.get(), false);
    SetVisible(m_additions.get(), false);
    SetVisible(m_scrollArrows.get(), false);
    return true;
}

bool MouseCursor::SetPosition(const MouseState& mouse)
{
    m_x = mouse.x;
    m_y = mouse.y;
    if (m_mode == kSystemCursor)
        Platform::SetCursorPos(static_cast<int32_t>(m_x - m_hotSpotX),
                               static_cast<int32_t>(m_y - m_hotSpotY));
    if (m_sprite)
    {
        m_sprite->x = m_x - m_hotSpotX;
        m_sprite->y = m_y - m_hotSpotY;
    }
    if (m_scroll && m_scrollArrows)
    {
        m_scrollArrows->x = m_x + m_scroll->offsetX;
        m_scrollArrows->y = m_y + m_scroll->offsetY;
    }
    if (m_addition && m_additions)
    {
        m_additions->x = m_x + m_addition->offsetX;
        m_additions->y = m_y + m_addition->offsetY;
    }
    return true;
}

void MouseCursor::GetSize(int32_t& width, int32_t& height) const
{
    width = 16;
    height = 16;
}

void MouseCursor::SetColor(const Color& color)
{
    const uint32_t argb = color.ToARGB();
    if (m_sprite)
        m_sprite->color = argb;
    if (m_addition && m_additions)
        m_additions->color = argb;
}

void MouseCursor::RemoveAddition()
{
    if (!m_addition)
        return;
    m_addition.reset();
    SetVisible(m_additions.get(), false);
}

void MouseCursor::RemoveScroll()
{
    if (!m_scroll)
        return;
    m_scroll.reset();
    SetVisible(m_scrollArrows.get(), false);
}

void MouseCursor::SetAddition(int32_t cell)
{
    if (m_scroll && m_scroll->cell != -1 && !m_addition)
    {
        RemoveScroll();
        SetVisible(m_sprite.get(), true);
    }
    if (m_addition && m_addition->cell == cell)
        return;
    RemoveAddition();
    if (cell == -1)
        return;
    m_addition = Overlay{cell, kAdditionOffset, kAdditionOffset};
    if (m_additions)
    {
        m_additions->quad = cell;
        m_additions->visible = true;
        m_additions->x = m_x + kAdditionOffset;
        m_additions->y = m_y + kAdditionOffset;
        m_additions->color = CursorAdditionColor(cell).ToARGB();
    }
}

void MouseCursor::SetScrollCursor(int32_t cell)
{
    if (m_addition)
        return;
    if (m_scroll && m_scroll->cell == cell)
        return;
    if (m_scroll)
    {
        RemoveScroll();
        SetVisible(m_sprite.get(), true);
        SetVisible(m_additions.get(), m_addition.has_value());
    }
    if (cell == -1)
        return;
    const float offsetX = cell == 3 ? -32.0f : 0.0f;
    const float offsetY = cell == 1 ? -32.0f : 0.0f;
    m_scroll = Overlay{cell, offsetX, offsetY};
    if (m_scrollArrows)
    {
        m_scrollArrows->quad = cell;
        m_scrollArrows->visible = true;
        m_scrollArrows->x = m_x + offsetX;
        m_scrollArrows->y = m_y + offsetY;
        m_scrollArrows->color = m_sprite ? m_sprite->color : kSpriteColor.ToARGB();
    }
    SetVisible(m_sprite.get(), false);
}
