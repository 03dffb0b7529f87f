#pragma once
// Bars that show an integer value between a minimum and a maximum: the plain bar
// fills from the left with the active picture, ends the fill with a short slider
// piece and shows the background for the rest; the step bar shows the value as a
// row of equal steps (copies of the slider picture) over a backdrop. Screens write
// the value directly; it is clamped into the range when the bar is drawn.

#include "gui/GUIPanel.h"

#include <cstdint>
#include <memory>

class GUIProgressBar : public GUIPanel
{
public:
    explicit GUIProgressBar(const String& name);
    ~GUIProgressBar() override;

    // The pictures, their colours and the range, then the panel's keys; the panel's result.
    int32_t Init(const INIFile* ini, const char* section, int32_t noInitChild) override;
    GUIComponent* Clone(const String& name) const override;
    bool IsKindOf(int32_t classId) const override;
    // Active part, slider and background; no panel picture, caption or effect.
    void Draw() override;
    // A bar is neither fitted to its parent nor animated.
    void Update(float) override {}

    GUITextureRect* GetActivePicture() const { return m_active.get(); }
    GUITextureRect* GetSliderPicture() const { return m_slider.get(); }
    GUITextureRect* GetBackgroundPicture() const { return m_background.get(); }

    int32_t value = 0;
    int32_t minvalue = 0;
    int32_t maxvalue = 100;

protected:
    // Clamps the value into the range (written back) and answers the filled share, 0 for an empty range.
    float ClampedShare();
    // Resizes the picture when it exists and draws it; nothing for a missing picture.
    static void DrawPart(GUITextureRect* picture, int32_t x, int32_t y, int32_t w, int32_t h);

    std::unique_ptr<GUITextureRect> m_active;
    std::unique_ptr<GUITextureRect> m_slider;
    std::unique_ptr<GUITextureRect> m_background;

private:
    // Reads one picture key and its colour key; a new picture replaces (and frees) the old one.
    void ReadPicture(const INIFile& ini, const char* section, const char* key, const char* colorKey,
                     std::unique_ptr<GUITextureRect>& picture);
};

class GUIStepProgressBar : public GUIProgressBar
{
public:
    explicit GUIStepProgressBar(const String& name);

    GUIComponent* Clone(const String& name) const override;
    bool IsKindOf(int32_t classId) const override;
    // The backdrop, one slider picture per whole step, then the background up to the right edge.
    void Draw() override;
};
