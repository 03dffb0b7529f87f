/*
 * Draws the mouse cursor from up to three screen symbols: the sprite, a set of additions beside it
 * and a set of scroll arrows that replace it. Load comes first and sets the mode, the two sets are
 * loaded after it, and Show makes the right symbols visible. m_addition and m_scroll record which
 * overlay cell is active, and SetPosition, Show and SetColor consult them; an active addition
 * keeps a scroll arrow from appearing. In system-cursor mode Show, Hide and SetPosition also drive
 * the platform's own pointer.
 */
#include "engine/MouseControlCursor.h"

#include "core/String.h"
#include "effects/PlaneSymbol.h"
#include "engine/Input.h"
#include "engine/LayerId.h"
#include "engine/LayerManager.h"
#include "engine/TextureManager.h"
#include "engine/TextureResource.h"
#include "engine/render/RenderTypes.h"
#include "game/Root.h"
#include "platform/dinput/DirectInput.h"

namespace
{
constexpr Color kSpriteColor(0.5f, 1.0f, 1.0f, 1.0f);
// Pixels to the right of and below the mouse position: with the mouse at (100, 50) an addition is
// drawn at (109, 59).
constexpr float kAdditionOffset = 9.0f;
constexpr int32_t kCursorBlendMode = 1;
// The cell sets are texts of one character per cell, "0" to "?".
constexpr char kCellSetText[] = "0123456789:;<=>?";
// The sixteen characters have consecutive codes from 48 to 63, so cell k is the character '0' + k;
// cell 10 is ':'.
constexpr int32_t kCellSetFirstCharacter = '0';

// The coordinate file given, or the texture's name with ".tuv" in place of its extension.
String CoordinatesFor(const char* texture, const char* coordinates)
{
    if (coordinates)
        return coordinates;
    const String name(texture);
    const int32_t dot = name.FindLastChar('.');
    const int32_t slash = std::max(name.FindLastChar('\\'), name.FindLastChar('/'));
    // A dot counts as the start of an extension only after the last slash, so a dot in a folder
    // name does not cut the path: "a.b\cur" becomes "a.b\cur.tuv".
    return (dot > slash ? name.Left(dot) : name) + ".tuv";
}
} // namespace

// Cells without a case of their own (5, 11, 13, 15 and numbers outside the set) get the colour
// whose components are all one.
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

MouseCursor::MouseCursor() = default;

MouseCursor::~MouseCursor()
{
    // Runs while the symbols still exist and the mode is unchanged, so a shown system cursor is
    // taken down as well.
    Hide();
    RemoveScroll();
    RemoveAddition();
}

std::unique_ptr<PlaneSymbol> MouseCursor::MakeSymbol(const char* texture, const char* coordinates)
{
    auto symbol = std::make_unique<PlaneSymbol>();
    const String coordinateFile = CoordinatesFor(texture, coordinates);
    // Without a texture manager the symbol is still made, only untextured; callers use the result
    // without a null test.
    if (TextureManager* textures = Root::Find<TextureManager>())
    {
        SymbolTexture* symbolTexture =
            textures->GetSymbollTextureWithCoords(texture, coordinateFile.c_str(), PIXELFORMAT_ARGB_4444);
        symbol->SetTexture(symbolTexture);
        // The symbol holds its own reference.
        if (symbolTexture)
            symbolTexture->Release();
    }
    // The cursor is drawn after everything else.
    if (LayerManager* layers = Root::Find<LayerManager>())
    {
        // Leaves the ordinary symbol layer before joining the mouse layer, so that it is not in
        // both.
        layers->RemoveFromLayer(LAYER_PLANESYM, *symbol);
        layers->AddToLayer(LAYER_MOUSE, *symbol);
    }
    // Blended, so that the transparent texels around the shapes leave the screen as it is.
    symbol->SetBlendMode(kCursorBlendMode);
    // Stays hidden until Show or an overlay setter turns it on.
    symbol->SetVisible(0);
    return symbol;
}

std::unique_ptr<PlaneSymbol> MouseCursor::MakeCellSet(const char* texture, const char* coordinates)
{
    std::unique_ptr<PlaneSymbol> symbol = MakeSymbol(texture, coordinates);
    symbol->SetText(kCellSetText, kCellSetFirstCharacter);
    return symbol;
}

void MouseCursor::SetVisible(PlaneSymbol* symbol, bool visible)
{
    if (symbol)
        symbol->SetVisible(visible ? 1 : 0);
}

void MouseCursor::Tint(PlaneSymbol& symbol, uint32_t color, int32_t i)
{
    // For -1 only the first corner of quad 0 is compared, which is enough for the sprite with its
    // single quad, the one symbol coloured that way here.
    if (symbol.GetCornerColor(0, i == -1 ? 0 : i) != color)
        symbol.SetColor(color, i);
}

void MouseCursor::Place(PlaneSymbol& symbol, float x, float y, int32_t i)
{
    float currentX = 0.0f;
    float currentY = 0.0f;
    symbol.GetPosition(i == -1 ? 0 : i, currentX, currentY);
    // Exact comparison is enough: an unmoved mouse yields the same floats again, and the symbol is
    // left alone.
    if (currentX != x || currentY != y)
        symbol.SetPosition(x, y, i);
}

bool MouseCursor::Load(float hotSpotX, float hotSpotY, const char* texture, const char* coordinates)
{
    // The mode doubles as the loaded mark, so a second Load changes nothing.
    if (m_mode != kNotLoaded)
        return false;
    m_mode = kSprite;
    m_hotSpotX = hotSpotX;
    m_hotSpotY = hotSpotY;
    m_sprite = MakeSymbol(texture, coordinates);
    // Comes before the tint, which reads the colour of quad 0.
    m_sprite->SetSingleQuad();
    Tint(*m_sprite, kSpriteColor.ToARGB(), -1);
    return true;
}

bool MouseCursor::LoadAdditions(const char* texture, const char* coordinates)
{
    m_additions = MakeCellSet(texture, coordinates);
    return true;
}

bool MouseCursor::LoadScrollArrows(const char* texture, const char* coordinates)
{
    m_scrollArrows = MakeCellSet(texture, coordinates);
    return true;
}

bool MouseCursor::SetSystemCursorMode(bool system)
{
    const bool wasShown = IsShown();
    // Hide has to run under the old mode and Show under the new one, since each touches the
    // platform's cursor count only in system mode. Changing the mode first would leave the system
    // pointer up when switching to the sprite.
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
    // An active arrow stands in for the cursor, so the sprite and the additions stay hidden.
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
    // Moves the real pointer too; the hot spot is subtracted so that this point of the image lies
    // on the mouse position.
    if (m_mode == kSystemCursor)
        Platform::SetCursorPos(static_cast<int32_t>(mouse.x - m_hotSpotX),
                               static_cast<int32_t>(mouse.y - m_hotSpotY));
    SetPosition(mouse.x, mouse.y);
    return true;
}

void MouseCursor::SetPosition(float x, float y)
{
    // Remembered so that an overlay chosen later can be placed at once, without waiting for the
    // next move.
    m_x = x;
    m_y = y;
    if (m_sprite)
        Place(*m_sprite, m_x - m_hotSpotX, m_y - m_hotSpotY, -1);
    // Overlay offsets count from the mouse position itself, not from the sprite's corner.
    if (m_scroll && m_scrollArrows)
        m_scrollArrows->SetPosition(m_x + m_scroll->offsetX, m_y + m_scroll->offsetY, m_scroll->cell);
    if (m_addition && m_additions)
        Place(*m_additions, m_x + m_addition->offsetX, m_y + m_addition->offsetY, m_addition->cell);
}

void MouseCursor::GetSize(int32_t& width, int32_t& height) const
{
    // Gives callers a usable size before the sprite has a quad.
    if (!m_sprite || m_sprite->GetQuadCount() == 0)
    {
        width = 16;
        height = 16;
        return;
    }
    float w = 0.0f;
    float h = 0.0f;
    m_sprite->GetSize(0, w, h);
    width = static_cast<int32_t>(w);
    height = static_cast<int32_t>(h);
}

void MouseCursor::SetColor(const Color& color)
{
    const uint32_t argb = color.ToARGB();
    if (m_sprite)
        Tint(*m_sprite, argb, -1);
    // Replaces the addition's own colour until another cell is chosen. A scroll arrow is not
    // recoloured here; it takes the sprite's colour when it is set.
    if (m_addition && m_additions)
        Tint(*m_additions, argb, m_addition->cell);
}

void MouseCursor::RemoveAddition()
{
    if (!m_addition)
        return;
    // Only the choice is dropped; the loaded set stays for the next addition.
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
    // An addition takes over from a scroll arrow. This runs before -1 is examined, so asking for
    // no addition also ends the arrow and brings the sprite back.
    if (m_scroll && m_scroll->cell != -1 && !m_addition)
    {
        RemoveScroll();
        SetVisible(m_sprite.get(), true);
    }
    // Asking for the same cell again keeps its current tint, including one from SetColor.
    if (m_addition && m_addition->cell == cell)
        return;
    RemoveAddition();
    if (cell == -1)
        return;
    m_addition = Overlay{cell, kAdditionOffset, kAdditionOffset};
    if (m_additions)
    {
        // The set holds all sixteen cells, and the range of one leaves just the chosen quad to be
        // drawn.
        m_additions->ShowRange(cell, 1, true);
        m_additions->SetVisible(1);
        m_additions->SetPosition(m_x + kAdditionOffset, m_y + kAdditionOffset, cell);
        Tint(*m_additions, CursorAdditionColor(cell).ToARGB(), cell);
    }
}

void MouseCursor::SetScrollCursor(int32_t cell)
{
    if (m_addition)
        return;
    if (m_scroll && m_scroll->cell == cell)
        return;
    // The old arrow is removed before -1 is tested, so -1 ends with the sprite visible again.
    if (m_scroll)
    {
        RemoveScroll();
        SetVisible(m_sprite.get(), true);
        SetVisible(m_additions.get(), m_addition.has_value());
    }
    if (cell == -1)
        return;
    // Cell 3 is shifted 32 pixels left and cell 1 32 pixels up: with the mouse at (100, 50) they
    // are drawn at (68, 50) and (100, 18). Other cells start at the mouse position.
    const float offsetX = cell == 3 ? -32.0f : 0.0f;
    const float offsetY = cell == 1 ? -32.0f : 0.0f;
    m_scroll = Overlay{cell, offsetX, offsetY};
    if (m_scrollArrows)
    {
        m_scrollArrows->ShowRange(cell, 1, true);
        m_scrollArrows->SetVisible(1);
        m_scrollArrows->SetPosition(m_x + offsetX, m_y + offsetY, cell);
        // The arrow takes the sprite's present colour, so a tint from SetColor carries over to it.
        Tint(*m_scrollArrows, m_sprite ? m_sprite->GetCornerColor(0, 0) : kSpriteColor.ToARGB(), cell);
    }
    SetVisible(m_sprite.get(), false);
}
