/*
 * Sets up one quad as a progress bar from a section of the loading screen's file and widens it as
 * loading advances. SetProgress only changes the quad; the caller follows it with Redraw to get a
 * frame drawn.
 */
#include "screens/LoadingWindow.h"

#include "core/INIFile.h"
#include "engine/Engine3D.h"
#include "engine/LayerId.h"
#include "game/Root.h"

#include <algorithm>

namespace
{
// From the description's 1024 x 768 units to the bar's 800 x 600.
constexpr float kBarToVirtual = 800.0f / 1024.0f;
} // namespace

LoadingWindow::LoadingWindow(int32_t index)
{
    m_bar.SetScreenScaling(true);
    m_bar.SetSingleQuad();
    // Above everything, the cursor's layer included.
    m_bar.MoveToLayer(LAYER_MOUSE);
    INIFile file;
    if (file.Load("DATA/GUI/Loading.scr"))
    {
        String section;
        // The right and bottom fields hold the width and height here, not edges. The default of
        // 1024 x 768 comes out as 800 x 600.
        section.Format("LoadingWindow%i", index);
        // "left top width height".
        const IntRect rect = file.GetRect(section.c_str(), "BarRect", IntRect{0, 0, 1024, 768});
        m_left = static_cast<float>(rect.left) * kBarToVirtual;
        m_top = static_cast<float>(rect.top) * kBarToVirtual;
        m_width = static_cast<float>(rect.right) * kBarToVirtual;
        m_height = static_cast<float>(rect.bottom) * kBarToVirtual;
        m_color = file.GetIntColor(section.c_str(), "BarColor", Color{1.0f, 1.0f, 1.0f, 1.0f}).ToARGB();
    }
    m_bar.SetPosition(m_left, m_top, 0);
    // The bar starts with no width; m_width keeps the full one for SetProgress.
    m_bar.SetSize(0.0f, m_height, 0);
    m_bar.SetColor(m_color, 0);
}

void LoadingWindow::SetProgress(float p)
{
    // At the default width of 800, 0.25 gives a bar 200 wide, and 1.5 is held to 800.
    m_bar.SetSize(std::clamp(p, 0.0f, 1.0f) * m_width, m_height, 0);
}

void LoadingWindow::Redraw()
{
    if (Engine3D* engine = Root::Find<Engine3D>())
        engine->RenderFrame(0.0f);
}
