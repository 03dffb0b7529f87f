#pragma once
// The two overlays a hull carries in the battle view: the hover label over the
// hull the cursor rests on, and the frame around a selected ship in the colour
// of its flight's relation to the player. Each hangs its screen symbol under
// the hull's mesh and sizes it every frame to the hull's projected radius, with
// a dead band against jitter and limits against too small or too big symbols.
// The hull makes, ticks and deletes them.

#include "core/GameObjectRef.h"
#include "core/Vector3.h"

#include <cstdint>
#include <memory>

class BaseCarcass;
class ObjectFrameMarker;
class ObjectTextLabel;

// A screen rectangle in pixels.
struct ScreenRect
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// The last place and size an overlay used, kept while the new ones differ by little.
struct OverlayPlacement
{
    float lastX = 0.0f;
    float lastY = 0.0f;
    float lastSize = 0.0f;
};

// The projected radius (|edgeX - x|) after the dead bands: the place (x, y) moves only when it
// moved by more than a pixel (the label's band is open, the frame's closed), and the radius only
// when it changed by more than a pixel.
float SettlePlacement(OverlayPlacement& placement, float& x, float& y, float edgeX, bool closedBand);

class ObjectHoverLabel
{
public:
    ObjectHoverLabel();
    ~ObjectHoverLabel();
    ObjectHoverLabel(const ObjectHoverLabel&) = delete;
    ObjectHoverLabel& operator=(const ObjectHoverLabel&) = delete;

    // Shows a new label on the hull; nothing for null or the hull already held.
    void Attach(BaseCarcass* carcass);
    // Follows the live hull; a dead one hides the label.
    void Tick();
    void Hide();
    void Release();

    bool IsActive() const { return m_active != 0; }
    ObjectTextLabel* GetLabel() const { return m_label.get(); }
    const OverlayPlacement& GetPlacement() const { return m_placement; }

private:
    void Update();
    void Drop();

    std::unique_ptr<ObjectTextLabel> m_label;
    OverlayPlacement m_placement;
    GameObjectRef m_object;
    int32_t m_active = 0;
};

class SelectionFrame
{
public:
    // The first frame made reads the smallest frame size from the AI parameters.
    SelectionFrame();
    ~SelectionFrame();
    SelectionFrame(const SelectionFrame&) = delete;
    SelectionFrame& operator=(const SelectionFrame&) = delete;

    // Makes the hidden marker, sized in real pixels; returns it.
    ObjectFrameMarker* CreateMarker();
    // Shows the marker around the hull; nothing for null or the hull already held.
    void Attach(BaseCarcass* carcass);
    void SetAlpha(float alpha) { m_alpha = alpha; }
    float GetAlpha() const { return m_alpha; }
    // The frame's rectangle of the last update.
    ScreenRect GetScreenRect() const;
    // Follows the live hull; a dead one, or one that is no piloted ship in play, hides the marker.
    void Tick();
    void Hide();
    // Lets go of the hull and deletes the marker.
    void Release();

    bool IsActive() const { return m_active != 0; }
    ObjectFrameMarker* GetMarker() const { return m_marker.get(); }
    const OverlayPlacement& GetPlacement() const { return m_placement; }
    float GetSize() const { return m_size; }
    // The smallest frame size of the process; -1 until the first frame is made.
    static float GetMinimumSize() { return s_minimumSize; }

private:
    void Update();
    void Drop();

    std::unique_ptr<ObjectFrameMarker> m_marker;
    OverlayPlacement m_placement;
    int32_t m_attached = 0;
    GameObjectRef m_object;
    int32_t m_active = 0;
    Vector3 m_screen;
    float m_size = 0.0f;
    float m_alpha = 0.0f;

    static float s_minimumSize;
};
