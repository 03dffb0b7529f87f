#pragma once
// The mouse cursor: a sprite (or the system cursor) with two sets of small
// overlays: additions beside the cursor that tell what a click would do, and
// scroll arrows shown instead of it. Each set is a screen symbol with one quad per
// cell of its texture; the cursor keeps which quad of each is shown, where and in
// what colour, and hands that to the symbol that draws it.

#include "core/Color.h"
#include "core/String.h"

#include <cstdint>
#include <memory>
#include <optional>

struct MouseState;

// What one cursor symbol shows: its texture, whether it is visible, the quad that is
// shown, where that quad is and its packed ARGB tint.
struct CursorSymbol
{
    String texture;
    String coordinates;
    bool visible = false;
    int32_t quad = 0;
    float x = 0.0f;
    float y = 0.0f;
    uint32_t color = 0xFFFFFFFF;
};

class MouseCursor
{
public:
    static constexpr int32_t kNotLoaded = 0;
    static constexpr int32_t kSystemCursor = 1;
    static constexpr int32_t kSprite = 2;

    MouseCursor() = default;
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
    // The sprite's size; 16 x 16 until its texture tells otherwise.
    void GetSize(int32_t& width, int32_t& height) const;
    // Tints the sprite and the addition overlay.
    void SetColor(const Color& color);
    // Shows addition cell k beside the cursor, -1 for none.
    void SetAddition(int32_t cell);
    // Shows scroll arrow k instead of the cursor, -1 for none; ignored while an addition shows.
    void SetScrollCursor(int32_t cell);

    int32_t GetMode() const { return m_mode; }
    bool IsShown() const { return m_shown != 0; }
    // The symbols; null before they are loaded.
    const CursorSymbol* GetSprite() const { return m_sprite.get(); }
    const CursorSymbol* GetAdditions() const { return m_additions.get(); }
    const CursorSymbol* GetScrollArrows() const { return m_scrollArrows.get(); }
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

    static std::unique_ptr<CursorSymbol> MakeSymbol(const char* texture, const char* coordinates);
    void RemoveAddition();
    void RemoveScroll();
    static void SetVisible(CursorSymbol* symbol, bool visible);

    int32_t m_mode = kNotLoaded;
    float m_x = 0.0f;
    float m_y = 0.0f;
    float m_hotSpotX = 0.0f;
    float m_hotSpotY = 0.0f;
    int32_t m_shown = 0;
    std::optional<Overlay> m_addition;
    std::optional<Overlay> m_scroll;
    std::unique_ptr<CursorSymbol> m_sprite;
    std::unique_ptr<CursorSymbol> m_additions;
    std::unique_ptr<CursorSymbol> m_scrollArrows;
};

// The tint of an addition cell; -1 gives the sprite's tint.
Color CursorAdditionColor(int32_t cell);
