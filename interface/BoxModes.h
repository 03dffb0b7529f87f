#pragma once
// The modes that follow a left-button gesture over the battle view: a press and
// release without moving more than 2 pixels in all is a click on the object
// under the cursor, more draws a rubber-band box. Each mode acts on the click or
// the box when it ends (its destructor), so it also acts when a mode of higher
// priority removes it halfway. The selection box selects the player's flights,
// the camera box points the camera; the order modes built on the same gesture
// are in interface/OrderModes.h.

#include "interface/DragBox.h"
#include "interface/InterfaceMode.h"

#include <cstdint>

class BaseCarcass;
class GameInterface;
class GameObject;
class ObjSelector;
template <class T> class IndexedList;

// The gesture shared by the box modes. A mode started by the press itself ends as soon as the
// button is up; a mode that waits for the press ends only when the button is released, and forgets
// the movement made while it was up.
class BoxMode : public InterfaceMode
{
public:
    ~BoxMode() override;

protected:
    BoxMode(int32_t kind, int32_t boxKind, bool waitsForPress);

    // One tick of the gesture; true when it ended and the mode removed itself (the caller returns
    // at once, without clearing bits).
    bool FollowLeftButton();
    bool IsBoxDrawn() const { return m_dragState != 0; }
    // The objects of the drawn box up to the range (0: the far plane), by the active selector, which
    // forgets the box; the box is hidden.
    void CollectBox(IndexedList<GameObject>& objects, float range);

private:
    // The drag begins at the cursor: the box is shown and handed to the selector.
    void StartBox();

    int32_t m_boxKind;
    bool m_waitsForPress;
    DragBox m_box;
    // The movement since the button went down, pixels.
    float m_movedX = 0.0f;
    float m_movedY = 0.0f;
    // 0 while the gesture is a click, 1 while a box is drawn.
    int32_t m_dragState = 0;
    // Set while the selector holds the box, which must not outlive the mode.
    bool m_boxRegistered = false;
};

// Left button in the battle: a click selects the flight of the ship under the cursor (Shift
// toggles it), a box selects the player's flights inside it.
class SelectBoxMode final : public BoxMode
{
public:
    SelectBoxMode();
    ~SelectBoxMode() override;
    int32_t GetPriority() const override { return 1; }
    void HandleInput(float realStep, PassBits* bits) override;
};

// Alt + left button: a click points the camera at the object under the cursor, a box at the
// warships inside it.
class CameraBoxMode final : public BoxMode
{
public:
    CameraBoxMode();
    ~CameraBoxMode() override;
    int32_t GetPriority() const override { return 1; }
    void HandleInput(float realStep, PassBits* bits) override;
};
