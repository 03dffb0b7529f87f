#pragma once
// The vertical scroll bar: an integer position between a minimum and a maximum,
// shown as a slider on a track between two arrow buttons. The arrows step it
// (repeating while held), the wheel over the bar steps it, a click on the track
// jumps to the clicked place and the slider can be dragged. Its owner hears every
// change through one callback.

#include "gui/GUIVisual.h"

#include <cstdint>
#include <memory>

class GUIButton;
class GUIScrollBar;

// Called on every change of the position; its result is SetPosition's.
using GUIScrollBarCallback = int32_t (*)(GUIScrollBar* bar);

class GUIScrollBar : public GUIVisual
{
public:
    explicit GUIScrollBar(const String& name);
    ~GUIScrollBar() override;

    // The visual keys; the first call makes the pictures and the arrows; then the four value keys.
    int32_t Init(const INIFile* ini, const char* section, int32_t noInitChild) override;
    GUIComponent* Clone(const String& name) const override;
    // Wheel, slider hover and drag, then the visual handling.
    int32_t HandleMessage(const GUIMessage* message) override;
    bool IsKindOf(int32_t classId) const override;
    // The track, the arrows' places and the slider.
    void Draw() override;

    // The position clamped to the range, then the callback (called even without a change).
    int32_t SetPosition(int32_t value);
    // Store a bound and clamp the position, without the callback.
    void SetMin(int32_t value);
    void SetMax(int32_t value);
    void ClampPosition();
    // The bar's height less both arrows.
    int32_t GetTrackLength() const;
    // The slider picture's new height.
    void SetSliderHeight(int32_t height);
    // Jumps to the position of a screen y on the track; nothing outside the track or when the
    // slider fills it.
    void SetPositionFromY(int32_t y);
    // The arrows' click and repeat callbacks (the component is the arrow, whose parent is the bar).
    static void StepUp(void* owner, GUIVisual* arrow);
    static void StepDown(void* owner, GUIVisual* arrow);
    // The bar's own click callback: the track click.
    static void OnTrackClick(void* owner, GUIVisual* bar);

    int32_t GetMin() const { return m_min; }
    int32_t GetMax() const { return m_max; }
    int32_t GetPosition() const { return m_position; }
    int32_t GetStep() const { return m_step; }
    void SetStep(int32_t step) { m_step = step; }
    void SetChangeCallback(GUIScrollBarCallback callback) { m_changeCallback = callback; }
    GUIButton* GetUpArrow() const { return m_upArrow; }
    GUIButton* GetDownArrow() const { return m_downArrow; }
    GUITextureRect* GetSlider() const { return m_slider.get(); }
    bool IsDragging() const { return m_dragging != 0; }
    bool IsOverSlider() const { return m_overSlider != 0; }
    // The slider's offset below the upper arrow.
    int32_t GetSliderOffset();

private:
    // The arrow of that name suffix made as a child with its picture and callbacks.
    GUIButton* MakeArrow(const char* suffix, const char* picture, GUIVisualCallback step);
    // The position moved by delta and clamped, then the callback; nothing while over the slider.
    void StepBy(int32_t delta);
    int32_t SliderHeight() const;
    int32_t ArrowHeight(const GUIButton* arrow) const;

    GUIScrollBarCallback m_changeCallback = nullptr;
    std::unique_ptr<GUITextureRect> m_slider;
    GUIButton* m_upArrow = nullptr;   // a child
    GUIButton* m_downArrow = nullptr; // a child
    int32_t m_min = 0;
    int32_t m_max = 100;
    int32_t m_position = 0;
    int32_t m_step = 1;
    float m_dragRatio = 0.0f;
    int32_t m_dragStartPosition = 0;
    float m_dragStartY = 0.0f;
    int32_t m_dragging = 0;
    int32_t m_overSlider = 0;
    // Whether the first Init has made the pictures and arrows.
    bool m_built = false;
};
