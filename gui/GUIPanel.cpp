/*
 * Draws a picture, a caption over it and an optional effect as one component, all described from
 * one section. Init has to run before the caption is used, since it creates it. Update and Draw
 * then drive the caption with messages built on the spot, because the panel owns it outright and
 * dispatching to the children would not reach it.
 */
#include "gui/GUIPanel.h"

#include "gui/GUIMessage.h"
#include "gui/GUIText.h"
#include "gui/GUITextureFX.h"
#include "gui/GUITextureRect.h"

GUIPanel::GUIPanel(const String& name) : GUIVisual(name)
{
    SetClass(kClassGUIPanel, "GUIPanel");
}

GUIPanel::~GUIPanel() = default;

bool GUIPanel::IsKindOf(int32_t classId) const
{
    return classId == kClassGUIPanel || GUIVisual::IsKindOf(classId);
}

GUIComponent* GUIPanel::Clone(const String& name) const
{
    auto* panel = new GUIPanel(name);
    panel->Init(nullptr, "", 0);
    return panel;
}

int32_t GUIPanel::Init(const INIFile* ini, const char* section, int32_t noInitChild)
{
    // Init can run more than once, so the caption is made only the first time and later sections
    // are read into the same one.
    if (!m_caption)
    {
        m_caption = std::make_unique<GUIText>(GetName() + String("_COMPONENT_CAPTION"));
        m_caption->Init(nullptr, "", 0);
    }
    int32_t result = m_caption->Init(ini, section, 1);
    if (result < 0)
        return result;
    result = GUIVisual::Init(ini, section, noInitChild);
    if (result < 0)
        return result;
    if (ini != nullptr && section != nullptr && section[0] != '\0')
    {
        const String effectSection = ini->GetString(section, "TextureFX", String());
        if (!effectSection.IsEmpty())
            // A second description replaces the effect of the first.
            m_effect = LoadTextureFX(ini, effectSection.c_str(), this);
    }
    // The caption has just read the panel's section, whose visibility and alignment are meant for
    // the panel; Draw places the caption itself.
    m_caption->SetVisible(1);
    m_caption->SetAlignFlags(AL_NONE);
    return 1;
}

void GUIPanel::SetWidth(int32_t width)
{
    m_width = width;
    // A pop-up menu sets its size before its first GUIPanel::Init, when there is no caption yet.
    if (m_caption)
        m_caption->SetWidth(width);
}

void GUIPanel::SetHeight(int32_t height)
{
    m_height = height;
    if (m_caption)
        m_caption->SetHeight(height);
}

void GUIPanel::Draw()
{
    const IntPoint position = GetScreenPosition();
    if (m_autosize != 0)
        Autosize();
    if (m_picture)
    {
        if (m_stretch != 0)
            m_picture->SetSize(m_width, m_height);
        m_picture->DrawAt(position.x, position.y);
    }
    if (m_caption)
    {
        m_caption->SetLeft(position.x);
        m_caption->SetTop(position.y);
        m_caption->SetWidth(m_width);
        m_caption->SetHeight(m_height);
        GUIMessage draw;
        draw.kind = kGUIMessageDraw;
        m_caption->HandleMessage(&draw);
    }
    if (m_effect)
        m_effect->Draw(position.x, position.y);
}

void GUIPanel::Update(float step)
{
    GUIVisual::Update(step);
    if (m_caption)
    {
        GUIMessage update;
        update.kind = kGUIMessageUpdate;
        update.parameter.step = step;
        m_caption->HandleMessage(&update);
    }
    if (m_effect)
        m_effect->Update(step);
}

void GUIPanel::DrawAndRealign()
{
    // The panel's own drawing: a derived Draw that realigns calls this.
    GUIPanel::Draw();
    // The call is made for the realigning it does; the position it adds up is dropped.
    IntPoint unused;
    AddScreenPosition(&unused);
}
