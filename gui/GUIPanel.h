#pragma once
// The visual component with a picture, a caption and optionally a picture effect:
// the base of windows, buttons, menus, progress bars and scroll panels, and the
// background or group of other components in screens. The caption is a GUIText
// the panel owns outright (not one of its children); one section describes both.

#include "gui/GUIVisual.h"

#include <memory>

class GUIText;
class GUITextureFX;

class GUIPanel : public GUIVisual
{
public:
    // No caption (the first Init makes it), no effect.
    explicit GUIPanel(const String& name);
    ~GUIPanel() override;

    // The caption's keys, the visual keys, then "TextureFX"; 1, or the readers' negative result.
    int32_t Init(const INIFile* ini, const char* section, int32_t noInitChild) override;
    GUIComponent* Clone(const String& name) const override;
    bool IsKindOf(int32_t classId) const override;
    // The size, passed on to the caption.
    void SetWidth(int32_t width) override;
    void SetHeight(int32_t height) override;
    // The picture (stretched with Stretch), the caption over the panel, then the effect.
    void Draw() override;
    // The visual part, the caption and the effect.
    void Update(float step) override;
    // Draw, then the alignment once more (a client-aligned panel takes its parent's size again).
    void DrawAndRealign();

    GUIText* GetCaption() const { return m_caption.get(); }
    GUITextureFX* GetEffect() const { return m_effect.get(); }

private:
    std::unique_ptr<GUIText> m_caption;
    std::unique_ptr<GUITextureFX> m_effect;
};
