#pragma once
// The mouse cursor: a sprite (or the system cursor) with two sets of small
// overlays: additions beside the cursor that tell what a click would do, and
// scroll arrows shown instead of it. Each is a screen symbol in the mouse layer,
// drawn after everything else; a set has one quad per cell of its texture, and an
// overlay shows only the quad of its cell.

#include "core/Color.h"

#include <cstdint>
#include <memory>
#include <optional>

struct MouseState;

class PlaneSymbol;

class MouseCursor
{
public:
    static constexpr int32_t kNotLoaded = 0;
    static constexpr int32_t kSystemCursor = 1;
    static constexpr int32_t kSprite = 2;

    // Not loaded, hidden, no overlays.
    MouseCursor();
    // Hides the cursor and removes its overlays.
    ~MouseCursor();
    MouseCursor(const MouseCursor&) = delete;
    MouseCursor& operator=(const MouseCursor&) = delete;

    // Loads the sprite; the coordinate file defaults to the texture's name with ".tuv".
    // False when already loaded.
    bool Load(float hotSpotX, float hotSpotY, const char* texture, const char* coordinates);
    // (Re)builds the addition set; true.
    bool LoadAdditions(const char* texture, const char* coordinates);
    // (Re)builds the scroll-arrow set; true.
    bool LoadScrollArrows(const char* texture, const char* coordinates);
    // Switches to the system cursor (true) or the sprite, showing again what was shown; true.
    bool SetSystemCursorMode(bool system);
    // Shows the cursor; false when it is shown already.
    bool Show();
    // Hides the cursor; false when it is hidden already.
    bool Hide();
    // Moves the cursor and its overlays to the mouse state's cursor position; true.
    bool SetPosition(const MouseState& mouse);
    // Moves the drawn sprite and its overlays to the pixel without moving the mouse.
    void SetPosition(float x, float y);
    // The sprite's size; 16 x 16 without a sprite.
    void GetSize(int32_t& width, int32_t& height) const;
    // Tints the sprite and the addition overlay.
    void SetColor(const Color& color);
    // Shows addition cell k beside the cursor, -1 for none.
    void SetAddition(int32_t cell);
    // Shows scroll arrow k instead of the cursor, -1 for none; ignored while an addition shows.
    void SetScrollCursor(int32_t cell);

    // kNotLoaded, kSystemCursor or kSprite; whether the cursor is shown.
    int32_t GetMode() const { return m_mode; }
    bool IsShown() const { return m_shown != 0; }
    // The symbols; null before they are loaded.
    const PlaneSymbol* GetSprite() const { return m_sprite.get(); }
    const PlaneSymbol* GetAdditions() const { return m_additions.get(); }
    const PlaneSymbol* GetScrollArrows() const { return m_scrollArrows.get(); }
    // The cell of an overlay, -1 when there is none.
    int32_t GetAdditionCell() const { return m_addition ? m_addition->cell : -1; }
    int32_t GetScrollCell() const { return m_scroll ? m_scroll->cell : -1; }

private:
    struct Overlay
    {
        int32_t cell = -1;
        float offsetX = 0.0f;
        float offsetY = 0.0f;
    };

    // A hidden symbol in the mouse layer with the symbol texture of that name.
    static std::unique_ptr<PlaneSymbol> MakeSymbol(const char* texture, const char* coordinates);
    // A set of the 16 cells of the texture, one quad each.
    static std::unique_ptr<PlaneSymbol> MakeCellSet(const char* texture, const char* coordinates);
    void RemoveAddition();
    void RemoveScroll();
    static void SetVisible(PlaneSymbol* symbol, bool visible);
    // Colours quad i (-1: all) unless it has the colour already.
    static void Tint(PlaneSymbol& symbol, uint32_t color, int32_t i);
    // Moves quad i of the symbol (-1: the whole symbol) unless it is there already.
    static void Place(PlaneSymbol& symbol, float x, float y, int32_t i);

    int32_t m_mode = kNotLoaded;
    float m_x = 0.0f;
    float m_y = 0.0f;
    float m_hotSpotX = 0.0f;
    float m_hotSpotY = 0.0f;
    int32_t m_shown = 0;
    std::optional<Overlay> m_addition;
    std::optional<Overlay> m_scroll;
    std::unique_ptr<PlaneSymbol> m_sprite;
    std::unique_ptr<PlaneSymbol> m_additions;
    std::unique_ptr<PlaneSymbol> m_scrollArrows;
};

// The tint of an addition cell; -1 gives the sprite's tint.
Color CursorAdditionColor(int32_t cell);
