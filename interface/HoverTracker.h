#pragma once
// The object under the mouse cursor in the battle view: after a short rest
// over it the object shows its hover label, the cursor gets the symbol beside
// it that the modes and the hover want, and a right-click on it becomes an
// order for the selected flights.

#include "core/GameObjectRef.h"

#include <cstdint>

class BaseCarcass;
class ShipSelection;

class HoverTracker
{
public:
    // The rest over an object before its label shows and a right-click gives an order, seconds.
    static constexpr float kHoverDelay = 0.4f;
    // The cursor cell of the attack symbol.
    static constexpr int32_t kAttackCursor = 4;

    // The orders go to this selection.
    explicit HoverTracker(ShipSelection& selection) : m_selection(selection) {}
    HoverTracker(const HoverTracker&) = delete;
    HoverTracker& operator=(const HoverTracker&) = delete;

    // Once per tick while the cursor exists and the game has an active selector: follows the
    // object under the cursor, shows its label after the delay, gives the right-click's order and
    // shows the wanted cursor symbol.
    void Update(float realStep);
    // The symbol this tick wants beside the cursor, -1 for none.
    void SetWantedCursor(int32_t cell) { m_wantedCursor = cell; }
    // Switches the hovered object's label; a dead object is let go instead.
    void SetHighlight(bool on);
    // Switches the label off and lets go of the object.
    void Release();

    BaseCarcass* GetHovered();
    int32_t GetCurrentCursor() const { return m_currentCursor; }
    int32_t GetWantedCursor() const { return m_wantedCursor; }
    float GetHoverTime() const { return m_hoverTime; }
    bool IsHighlighted() const { return m_highlight != 0; }

private:
    // The right-click order for the object, by the modifier keys and the object's side.
    void GiveOrder(BaseCarcass& object, bool alt, bool ctrl);

    ShipSelection& m_selection;
    int32_t m_currentCursor = -1;
    int32_t m_wantedCursor = -1;
    float m_hoverTime = 0.0f;
    int32_t m_highlight = 0;
    GameObjectRef m_hovered;
};
